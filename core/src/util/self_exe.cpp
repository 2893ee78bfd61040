#include "util/self_exe.hpp"

#include <system_error>

namespace zavlin {

Expected<std::filesystem::path, IoError> self_exe_path() {
#if defined(__linux__)
    // The kernel keeps the link pointing at the file that was executed, whatever name or
    // symbolic link it was started through.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return IoError{ec, {}};
    return path;
#else
    return IoError{std::make_error_code(std::errc::function_not_supported), {}};
#endif
}

}  // namespace zavlin
