/*
 * Finds the folder a command works on: current_directory reports the working directory, and
 * resolve_target_dir takes the given folder, or that one, and turns it into its real, absolute
 * path. Failures become a CliError whose context names what failed and whose cause is the system's
 * message.
 */
#include "cmd/projects/target_dir.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>

#include "ui/quoting.hpp"
#include "util/io_error.hpp"

namespace zavlin {
namespace fs = std::filesystem;

Expected<fs::path, CliError> current_directory() {
    std::error_code ec;
    fs::path dir = fs::current_path(ec);
    if (ec)
        return CliError(IoError{ec, {}}.message()).context("could not read the current directory");
    return dir;
}

Expected<fs::path, CliError> resolve_target_dir(const std::optional<fs::path>& dir) {
    fs::path folder;
    if (dir) {
        folder = *dir;
    } else {
        auto cwd = current_directory();
        if (!cwd) return std::move(cwd).error();
        folder = std::move(*cwd);
    }
    const auto no_such_directory = [&](int error) {
        return CliError(IoError::from_errno(error).message())
            .context(fmt::format("no such directory: {}", display_path(folder)));
    };
    // A path holding a NUL byte cannot reach the system at all.
    if (folder.native().find('\0') != std::string::npos) return no_such_directory(EINVAL);
    // realpath with a null buffer allocates its result, which is copied into a path and then
    // freed; the call fails when any part of the path is missing.
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) return no_such_directory(errno);
    fs::path resolved(real);
    std::free(real);
    return resolved;
}

}  // namespace zavlin
