#include "util/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>

#include "util/file_descriptor.hpp"
#include "util/path_text.hpp"
#include "util/write_all.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view k_name_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A fast per-thread generator; each atomic write seeds its own from it.
std::uint64_t next_thread_seed() {
    thread_local std::mt19937_64 thread_rng{std::random_device{}()};
    return thread_rng();
}

std::string temp_name(std::mt19937_64& rng) {
    std::uniform_int_distribution<std::size_t> pick(0, k_name_chars.size() - 1);
    std::string name = ".tmp";
    for (int i = 0; i < 6; ++i) name += k_name_chars[pick(rng)];
    return name;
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

    // Exclusive creation of a fresh name; a symbolic link of that name is never followed, it
    // only makes the name taken.
    fs::path temp;
    FileDescriptor fd;
    for (unsigned attempt = 0; attempt < k_atomic_write_attempts; ++attempt) {
        temp = folder / names(attempt);
        fd = FileDescriptor(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   static_cast<mode_t>(create_mode)));
        if (fd.valid()) break;
        if (errno != EEXIST && errno != EADDRINUSE)
            return failure(parent, IoError::from_errno_at(errno, temp));
    }
    if (!fd.valid()) {
        return failure(parent, IoError{std::make_error_code(std::errc::file_exists),
                                       "too many temporary files exist at path \"" +
                                           path_to_text(folder) + "\""});
    }

    // Write and rename; any failure removes the temporary file.
    if (const int err = write_all(fd.get(), bytes); err != 0) {
        fd.reset();
        ::unlink(temp.c_str());
        return failure(target, IoError::from_errno_at(err, temp));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        fd.reset();
        ::unlink(temp.c_str());
        return failure(target, IoError::from_errno(err));
    }
    return {};
}

}  // namespace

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
