#include "testing/temp_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "util/read_file.hpp"

namespace zavlin::testing {
namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).native();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // The canonical form, so tests comparing with real paths are not fooled by a linked /tmp.
    m_path = fs::canonical(pattern);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

std::string read_text(const fs::path& path) {
    return read_file(path).value_or("");
}

void write_text(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zavlin::testing
