#include "login_shell/rc_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "error/try.hpp"
#include "util/atomic_file.hpp"
#include "util/path_text.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// The same bound the kernel puts on a chain of links.
constexpr int k_max_link_hops = 40;

CoreError errno_at(const fs::path& path, int err) {
    return io_error_at(path, IoError::from_errno(err));
}

}  // namespace

Result<fs::path> rc_write_target(const fs::path& rc) {
    fs::path current = rc;
    for (int hop = 0; hop <= k_max_link_hops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            // A missing rc file is simply created; a link to nothing is refused, since writing
            // would create the target and every missing folder on its way.
            if (hop == 0 || errno != ENOENT) return current;
            return io_error_at(rc,
                               IoError{std::make_error_code(std::errc::no_such_file_or_directory),
                                       "a symbolic link to " + path_to_text(current) +
                                           ", which does not exist; nothing was written"});
        }
        if (!S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) return io_error_at(rc, IoError{ec, {}});
        // A relative target counts from the folder holding the link; it is joined, not
        // simplified, so ".." still means what the kernel takes it to mean.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return errno_at(rc, ELOOP);
}

Result<void> write_rc_text(const fs::path& rc, std::string_view text) {
    auto target = rc_write_target(rc);
    if (!target) return std::move(target).error();

    std::optional<mode_t> old_mode;
    struct stat st {};
    if (::stat(target->c_str(), &st) == 0 && S_ISREG(st.st_mode)) old_mode = st.st_mode & 07777;

    ZV_TRY(write_file_atomically(*target, text));
    // The atomic routine leaves 0600; the user's own bits come back (a moment of fewer
    // permissions, never more).
    if (old_mode && *old_mode != 0600 && ::chmod(target->c_str(), *old_mode) != 0) {
        return errno_at(*target, errno);
    }
    return {};
}

}  // namespace zavlin
