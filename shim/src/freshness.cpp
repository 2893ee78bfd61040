#include "freshness.hpp"

#include <optional>
#include <string>

#include "lexical_path.hpp"
#include "shimdb/layout.hpp"

namespace zavlin::shim {
namespace {

// The names a folder declares its runtimes in, in the order the resolver tries them.
constexpr std::string_view k_version_files[] = {".zavlinrc",    ".nvmrc",         ".node-version",
                                                ".bun-version", ".tool-versions", "package.json"};

}  // namespace

std::uint64_t mtime_nanos(const struct timespec& time) {
    if (time.tv_sec < 0 || time.tv_nsec < 0 || time.tv_nsec >= 1'000'000'000) return 0;
    std::uint64_t nanos = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(time.tv_sec), 1'000'000'000u, &nanos) ||
        __builtin_add_overflow(nanos, static_cast<std::uint64_t>(time.tv_nsec), &nanos))
        return UINT64_MAX;
    return nanos;
}

bool stamp_unchanged(std::string_view path, std::uint64_t mtime_ns, std::uint64_t size) {
    // What the rebuild could not read it cannot vouch for, whatever the file's time and size.
    if (size == k_shim_db_unread_size) return false;
    struct stat st {};
    if (::stat(std::string(path).c_str(), &st) != 0) return mtime_ns == 0 && size == 0;
    return mtime_nanos(st.st_mtim) == mtime_ns && static_cast<std::uint64_t>(st.st_size) == size;
}

bool config_file_between(std::string_view start, const SearchStop& stop) {
    std::optional<std::string> dir{std::string(start)};
    for (; dir; dir = parent_folder(*dir)) {
        const bool at_stop = stop.is(*dir);
        if (at_stop && stop.folder == StopFolder::excluded) return false;
        for (const std::string_view name : k_version_files) {
            struct stat st {};
            if (::stat(join_path(*dir, name).c_str(), &st) == 0) return true;
        }
        if (at_stop) return false;
    }
    return false;
}

}  // namespace zavlin::shim
