/*
 * Creates uniquely named temporary files and folders with mkostemp and mkdtemp. Each one is
 * removed, with everything inside it, when the owning TempPath is destroyed or assigned over. A
 * moved-from object holds an empty path and removes nothing.
 */
#include "update/temp_path.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

namespace zavlin {
namespace fs = std::filesystem;

Result<TempPath> TempPath::create_file(const fs::path& folder, std::string_view prefix) {
    std::string name = (folder / (std::string(prefix) + "XXXXXX")).native();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    // The error names the parent folder, because the templated name was never created.
    if (fd < 0) return io_error_at_errno(folder);
    ::close(fd);
    return TempPath(fs::path(std::move(name)));
}

Result<TempPath> TempPath::create_folder(const fs::path& folder, std::string_view prefix) {
    std::string name = (folder / (std::string(prefix) + "XXXXXX")).native();
    if (::mkdtemp(name.data()) == nullptr) return io_error_at_errno(folder);
    return TempPath(fs::path(std::move(name)));
}

TempPath::~TempPath() {
    remove();
}

TempPath::TempPath(TempPath&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}

TempPath& TempPath::operator=(TempPath&& other) noexcept {
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

void TempPath::remove() {
    if (m_path.empty()) return;
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
    m_path.clear();
}

}  // namespace zavlin
