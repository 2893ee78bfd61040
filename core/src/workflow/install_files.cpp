#include "workflow/install_files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "util/path_compare.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

bool is_regular_following_links(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::optional<fs::path> locate_install_binary(const fs::path& own_path, std::string_view file_name,
                                              const char* env_var) {
    // An explicit choice wins, when it names something usable.
    if (const char* chosen = std::getenv(env_var); chosen != nullptr && *chosen != '\0') {
        if (is_regular_following_links(chosen)) return fs::path(chosen);
    }

    // Beside the real program, so that a link to it on PATH still finds its companions.
    std::error_code ec;
    fs::path real = fs::canonical(own_path, ec);
    if (ec) real = own_path;
    if (real.empty() || !real.has_relative_path()) return std::nullopt;
    const fs::path folder = real.parent_path();

    // Beside it, then in the app bundle's resources.
    for (fs::path candidate : {folder / file_name, folder / "../Resources/bin" / file_name}) {
        if (is_regular_following_links(candidate)) return candidate;
    }
    return std::nullopt;
}

bool same_real_path(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const fs::path real_a = fs::canonical(a, ec);
    if (ec) return false;
    const fs::path real_b = fs::canonical(b, ec);
    if (ec) return false;
    return same_path(real_a, real_b);
}

Result<void> copy_file_creating_parents(const fs::path& src, const fs::path& dst) {
    std::error_code ec;
    if (const fs::path parent = dst.parent_path(); !parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return io_error_at(parent, IoError{ec, {}});
    }
    // Removing first replaces only this name: other hard links to the old file keep it.
    fs::remove(dst, ec);
    if (!fs::copy_file(src, dst, fs::copy_options::none, ec) || ec) {
        return io_error_at(dst, IoError{ec, {}});
    }
    return {};
}

Result<void> make_executable(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return io_error_at_errno(path);
    if (::chmod(path.c_str(), 0755) != 0) return io_error_at_errno(path);
    return {};
}

}  // namespace zavlin
