#include "install/remove_dir_tree.hpp"

#include <system_error>

namespace zavlin {

Result<void> remove_dir_tree(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return io_error_at(path, IoError{ec, {}});
    return {};
}

}  // namespace zavlin
