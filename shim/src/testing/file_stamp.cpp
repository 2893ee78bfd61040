/*
 * Reads a file's modification time, in nanoseconds, and its size through stat, which follows
 * links.
 */
#include "testing/file_stamp.hpp"

#include <sys/stat.h>

namespace zavlin::shim::fixture {

ShimStamp stamp_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {path, 0, 0};
    // For example, 2 s and 5 ns give 2000000005.
    const auto nanos = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000u +
                       static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    return {path, nanos, static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace zavlin::shim::fixture
