/*
 * Builds the one-line notice shown while another zavlin process holds a home-folder lock, naming
 * the lock file via path_to_text.
 */
#include "model/lock_wait_notice.hpp"

#include <fmt/format.h>

#include "util/path_text.hpp"

namespace zavlin {

std::string lock_wait_notice(const std::filesystem::path& lock_file) {
    return fmt::format("Waiting for another zavlin process, which holds {}\u2026",
                       path_to_text(lock_file));
}

}  // namespace zavlin
