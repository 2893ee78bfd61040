/*
 * Reports each lock wait twice, at its start and at its end; both go to the page as one event, and
 * only the start also goes to standard error.
 */
#include "commands/frame/lock_wait_events.hpp"

#include <exception>
#include <string>

#include "console/stderr_writer.hpp"
#include "model/lock_wait_notice.hpp"
#include "util/path_text.hpp"

namespace zavlin::gui {

void LockWaitEvents::waiting(const std::filesystem::path& lock_file) {
    tell(lock_file, true);
}

void LockWaitEvents::wait_over(const std::filesystem::path& lock_file) {
    tell(lock_file, false);
}

// Both calls send the same payload except for "waiting", and any std::exception from building the
// notice or emitting it is swallowed.
void LockWaitEvents::tell(const std::filesystem::path& lock_file, bool waiting) noexcept {
    try {
        const std::string notice = lock_wait_notice(lock_file);
        if (waiting) print_escaped(notice + "\n");
        m_emit(k_lock_wait_event,
               {{"lock", path_to_text(lock_file)}, {"message", notice}, {"waiting", waiting}});
    } catch (const std::exception&) {
        // The page misses the notice; the wait goes on as it would without it.
    }
}

}  // namespace zavlin::gui
