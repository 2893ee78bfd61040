#include "util/real_path.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace zavlin {

Expected<std::filesystem::path, IoError> real_path(const std::filesystem::path& path) {
    // A NUL byte would silently cut the path short.
    if (path.native().find('\0') != std::string::npos) return IoError::from_errno(EINVAL);
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) return IoError::from_errno(errno);
    return std::filesystem::path(resolved.get());
}

}  // namespace zavlin
