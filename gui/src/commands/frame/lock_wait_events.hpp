#pragma once
// LockWaitEvents: how a desktop command's wait for another zavlin process's lock shows. Standard
// error gets the command line's line once; the page gets the event "zavlin://lock-wait", whose
// payload {"lock", "message", "waiting"} names the lock file and the words to show, with
// "waiting" true once the wait has taken a moment and false when it is over. The app calls the
// waits off when it ends, so that a command left waiting changes nothing.

#include <atomic>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "util/file_lock.hpp"

namespace zavlin::gui {

inline constexpr std::string_view k_lock_wait_event = "zavlin://lock-wait";

// Sends `payload` to the page's listeners of `event`, from any thread.
using EventEmitter = std::function<void(std::string_view event, const nlohmann::json& payload)>;

// The sink of the thread that runs one command (util/file_lock.hpp): tells through `emit`, and
// calls the waits off once `abandon` is true. `abandon` must outlive it.
class LockWaitEvents final : public LockWaitSink {
public:
    LockWaitEvents(EventEmitter emit, const std::atomic<bool>& abandon)
        : m_emit(std::move(emit)), m_abandon(abandon) {}

    void waiting(const std::filesystem::path& lock_file) override;
    void wait_over(const std::filesystem::path& lock_file) override;
    bool abandoned() const override { return m_abandon.load(); }

private:
    // A failed emission is ignored: it must not end the wait.
    void tell(const std::filesystem::path& lock_file, bool waiting) noexcept;

    EventEmitter m_emit;
    const std::atomic<bool>& m_abandon;
};

}  // namespace zavlin::gui
