/*
 * Looks up each command name in the table and runs its body either at once on the caller's thread
 * or as a task on the worker pool, turning the body's outcome into a CommandAnswer through
 * run_command. Each worker task installs a LockWaitEvents scope that forwards lock-wait events to
 * the host's emit and watches m_ending. The destructor sets m_ending before the pool, declared
 * last and so destroyed first, joins its threads. The constructor queues a sweep of leftover
 * staging folders as the pool's first task.
 */
#include "commands/command_dispatcher.hpp"

#include <fmt/format.h>

#include <exception>

#include "commands/command_table.hpp"
#include "commands/frame/lock_wait_events.hpp"
#include "install/staging.hpp"
#include "model/home.hpp"
#include "util/json_record.hpp"

namespace zavlin::gui {
namespace {

// Shared by bodies that throw and by a pool that refuses a task, so both failures read the same
// way to the page.
CommandAnswer task_failure(std::string_view reason) {
    return CommandAnswer::error(fmt::format("the task could not be run: {}", reason));
}

}  // namespace

CommandDispatcher::CommandDispatcher(CommandHost& host, std::size_t max_workers)
    : m_host(host), m_workers(max_workers) {
    // What an earlier run left hidden in the runtimes folder when it ended (the staging of an
    // install or an uninstall) goes now, beside the first commands; it stops if this run ends.
    (void)m_workers.submit([] {
        if (const auto home = resolve_home()) remove_abandoned_staging(runtimes_dir(*home));
    });
}

CommandDispatcher::~CommandDispatcher() {
    // The destructor body runs before any member is destroyed, so queued and running commands see
    // the flag before m_workers is torn down.
    m_ending = true;
}

bool CommandDispatcher::dispatch(std::string_view name, nlohmann::json args, CommandReply reply) {
    const CommandEntry* entry = find_command(name);
    if (entry == nullptr) return false;
    if (entry->runs == CommandRuns::on_caller) {
        // Inline commands reply before dispatch returns, on the delivering thread.
        reply(run_command(entry->name, entry->body, args, m_host));
        return true;
    }
    // reply is captured by copy, so the original is still there to answer with when the submission
    // fails and the task never runs.
    auto submitted = m_workers.submit([this, entry, args = std::move(args), reply] {
        LockWaitEvents waits([this](std::string_view event,
                                    const nlohmann::json& payload) { m_host.emit(event, payload); },
                             m_ending);
        // Keeps the wait reporter in effect for the whole body, so lock waits inside it reach the
        // page through this worker's emitter.
        const LockWaitScope told(waits);
        reply(run_command(entry->name, entry->body, args, m_host));
    });
    // A refused submission is still answered, which keeps the exactly-once promise for every name
    // that was found.
    if (!submitted) reply(task_failure(submitted.error()));
    return true;
}

CommandAnswer run_command(std::string_view name, CommandBody body, const nlohmann::json& args,
                          CommandHost& host) noexcept {
    try {
        const CommandOutcome outcome = body(CommandCall{name, args, host});
        // The body's own error text passes through unchanged.
        if (!outcome) return CommandAnswer::error(outcome.error().text);
        auto text = dump_json(*outcome, JsonStyle::compact);
        // A value that cannot be serialized is answered with the serializer's message instead of a
        // value.
        if (!text) return CommandAnswer::error(text.error().message());
        return CommandAnswer::value(std::move(*text));
    } catch (const std::exception& error) {
        // These catches keep the noexcept promise: a std::exception gives its what() text, and
        // anything else gives a fixed text.
        return task_failure(error.what());
    } catch (...) {
        return task_failure("the command ended abnormally");
    }
}

}  // namespace zavlin::gui
