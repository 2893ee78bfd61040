#pragma once
// Temporary folders and small file helpers for tests.

#include <filesystem>
#include <string>
#include <string_view>

namespace zavlin::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "zavlin-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return m_path / child; }

private:
    std::filesystem::path m_path;
};

// The whole file as bytes; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);

// Writes `bytes` to `path`, creating its folders.
void write_text(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zavlin::testing
