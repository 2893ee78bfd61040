#include "util/atomic_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>

#include "util/dir_handle.hpp"
#include "util/file_descriptor.hpp"
#include "util/interrupt_scope.hpp"
#include "util/path_text.hpp"
#include "util/write_all.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// How a temporary file of a write under way is told from one a killed write left behind: its
// writer holds an exclusive flock on it from just after creating it until it has renamed or
// removed it, and the kernel lets go of that lock when the writer ends, however it ends. A sweep
// removes only temporaries that it can lock without waiting, and only while the name still leads
// to the file it locked. A sweep may lock and remove a fresh temporary in the moment between its
// creation and its writer's lock: the writer then finds the lock taken, or its name gone or
// leading to another file, and draws another name.

constexpr std::string_view k_temp_prefix = ".tmp";
constexpr std::size_t k_temp_letters = 6;
constexpr std::string_view k_name_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A fast per-thread generator; each atomic write seeds its own from it.
std::uint64_t next_thread_seed() {
    thread_local std::mt19937_64 thread_rng{std::random_device{}()};
    return thread_rng();
}

std::string temp_name(std::mt19937_64& rng) {
    std::uniform_int_distribution<std::size_t> pick(0, k_name_chars.size() - 1);
    std::string name(k_temp_prefix);
    for (std::size_t i = 0; i < k_temp_letters; ++i) name += k_name_chars[pick(rng)];
    return name;
}

bool is_temp_name(std::string_view name) {
    return name.size() == k_temp_prefix.size() + k_temp_letters &&
           name.starts_with(k_temp_prefix) &&
           name.find_first_not_of(k_name_chars, k_temp_prefix.size()) == std::string_view::npos;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates the temporary `temp` exclusively and takes its lock. Returns 0 with `fd` open when the
// file is this write's, 0 with `fd` closed when the name is taken (by anything: a link there is
// never followed) or was lost to a sweep, else the error.
int create_locked(const fs::path& temp, unsigned create_mode, FileDescriptor& fd) {
    fd = FileDescriptor(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               static_cast<mode_t>(create_mode)));
    if (!fd.valid()) return errno == EEXIST || errno == EADDRINUSE ? 0 : errno;
    // A file system without locks makes no temporary a sweep could lock either.
    const bool locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno != EWOULDBLOCK) return 0;
    // Held or removed by a sweep, which removes it: it is left alone.
    if (!locked || !name_leads_to(AT_FDCWD, temp.c_str(), fd.get())) fd.reset();
    return 0;
}

// Removes `name` below `folder` when it is a regular file of one name that no writer holds.
void remove_if_abandoned(int folder, const char* name) {
    // Looked at first, so that no link, pipe or device is ever opened.
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return;
    const FileDescriptor fd(
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !same_file(opened, named) ||
        opened.st_nlink != 1 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // Since it was opened, it may have been renamed into place and its name drawn again.
    if (name_leads_to(folder, name, fd.get())) ::unlinkat(folder, name, 0);
}

PathIoError failure(const fs::path& at, IoError source) {
    return PathIoError{at, std::move(source)};
}

constexpr unsigned k_private_mode = 0600;

Expected<void, PathIoError> write_atomically(const fs::path& target, std::string_view bytes,
                                             const TempNameSource& names, unsigned create_mode);

Expected<void, PathIoError> write_with_random_names(const fs::path& target, std::string_view bytes,
                                                    unsigned create_mode) {
    // Each write draws from its own generator, seeded from the thread's; system randomness
    // reseeds it before the fourth try.
    std::mt19937_64 rng{next_thread_seed()};
    const TempNameSource names = [&rng](unsigned attempt) {
        if (attempt == 3) {
            std::uint64_t seed = 0;
            if (::getentropy(&seed, sizeof seed) == 0) rng.seed(seed);
        }
        return temp_name(rng);
    };
    return write_atomically(target, bytes, names, create_mode);
}

Expected<void, PathIoError> write_atomically(const fs::path& target, std::string_view bytes,
                                             const TempNameSource& names, unsigned create_mode) {
    // The folder, created with its parents when missing.
    fs::path parent = target.parent_path();
    if (parent.empty()) parent = ".";
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return failure(parent, IoError{ec, {}});

    // Temporary files are named absolutely so a later chdir cannot misplace them.
    fs::path folder = parent;
    if (!folder.is_absolute()) {
        const fs::path cwd = fs::current_path(ec);
        if (ec) return failure(parent, IoError{ec, {}});
        folder = cwd / folder;
    }

    // From the temporary's creation until it is renamed or removed, a signal that asks the
    // program to end waits: it takes effect once no temporary is left.
    const InterruptScope interrupts;

    // Exclusive creation of a fresh name, locked as a write under way.
    fs::path temp;
    FileDescriptor fd;
    for (unsigned attempt = 0; attempt < k_atomic_write_attempts; ++attempt) {
        temp = folder / names(attempt);
        if (const int err = create_locked(temp, create_mode, fd); err != 0)
            return failure(parent, IoError::from_errno_at(err, temp));
        if (fd.valid()) break;
    }
    if (!fd.valid()) {
        return failure(parent, IoError{std::make_error_code(std::errc::file_exists),
                                       "too many temporary files exist at path \"" +
                                           path_to_text(folder) + "\""});
    }

    // Write and rename; any failure removes the temporary file, before its lock goes.
    if (const int err = write_all(fd.get(), bytes); err != 0) {
        ::unlink(temp.c_str());
        return failure(target, IoError::from_errno_at(err, temp));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return failure(target, IoError::from_errno(err));
    }
    return {};
}

}  // namespace

void sweep_abandoned_temporaries(const fs::path& folder) {
    DirHandle listing = DirHandle::open(folder.empty() ? fs::path(".") : folder);
    if (!listing.valid()) return;
    while (const dirent* entry = listing.next()) {
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && is_temp_name(entry->d_name))
            remove_if_abandoned(listing.fd(), entry->d_name);
    }
}

Expected<void, PathIoError> write_file_atomically(const fs::path& target, std::string_view bytes) {
    return write_with_random_names(target, bytes, k_private_mode);
}

Expected<void, PathIoError> write_file_atomically_with_mode(const fs::path& target,
                                                            std::string_view bytes,
                                                            unsigned create_mode) {
    return write_with_random_names(target, bytes, create_mode);
}

Expected<void, PathIoError> write_file_atomically_with_names(const fs::path& target,
                                                             std::string_view bytes,
                                                             const TempNameSource& names) {
    return write_atomically(target, bytes, names, k_private_mode);
}

}  // namespace zavlin
