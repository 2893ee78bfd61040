#include <sys/auxv.h>
#include <unistd.h>

#include <climits>

#include "executable_path.hpp"

namespace zavlin::shim {

std::optional<std::string> executable_path() {
    // AT_EXECFN is the file name given to execve, exactly as the caller wrote it.
    if (const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN)); name && *name)
        return std::string(name);
    // /proc/self/exe resolves symbolic links; it is only a fallback for kernels without
    // AT_EXECFN.
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace zavlin::shim
