#pragma once
// CommandDispatcher: the desktop command layer's one entry. It takes a command name and the
// page's argument object and answers exactly once through a reply callback: inline commands on
// the caller's thread before dispatch returns, the others from a worker thread later.
//
//     CommandDispatcher dispatcher(host);
//     dispatcher.dispatch("rehash", nlohmann::json::object(), [](CommandAnswer answer) { ... });
//
// A body that throws is answered "the task could not be run: {}" and later commands still run.
// A worker's waits for another zavlin process's lock are told to the page as they happen
// (commands/frame/lock_wait_events.hpp).

#include <atomic>
#include <nlohmann/json.hpp>
#include <string_view>

#include "commands/command_answer.hpp"
#include "commands/command_host.hpp"
#include "commands/frame/command_call.hpp"
#include "commands/frame/worker_pool.hpp"

namespace zavlin::gui {

// How many commands run at the same time at most; more wait for a free worker.
inline constexpr std::size_t k_command_workers = 16;

class CommandDispatcher {
public:
    // `host` must outlive the dispatcher. Sweeps, on a worker, what an earlier run of the
    // program left hidden in the runtimes folder for the next one.
    explicit CommandDispatcher(CommandHost& host, std::size_t max_workers = k_command_workers);
    // Calls off the waits for a lock of the commands still running or queued (they give up and
    // change nothing), then waits until every command already dispatched has answered. A command
    // already past its wait finishes its read-modify-write.
    ~CommandDispatcher();
    CommandDispatcher(const CommandDispatcher&) = delete;
    CommandDispatcher& operator=(const CommandDispatcher&) = delete;

    // False, without calling `reply`, when no command has this exact name; true otherwise, and
    // `reply` receives the answer exactly once.
    bool dispatch(std::string_view name, nlohmann::json args, CommandReply reply);

private:
    CommandHost& m_host;
    std::atomic<bool> m_ending{false};  // the app is ending: lock waits are called off
    WorkerPool m_workers;               // last: its threads use the members above until joined
};

// Runs one command's body on the calling thread and turns its outcome into the answer: the value
// as compact JSON (a value that cannot be serialized answers the serializer's message), the
// body's error text, or "the task could not be run: {}" when the body throws. Never throws.
CommandAnswer run_command(std::string_view name, CommandBody body, const nlohmann::json& args,
                          CommandHost& host) noexcept;

}  // namespace zavlin::gui
