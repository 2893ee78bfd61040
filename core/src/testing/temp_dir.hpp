#pragma once
// Temporary folders and small file helpers for tests.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zavlin::test_support {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "zavlin-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return m_path / child;
    }

private:
    std::filesystem::path m_path;
};

// The whole file as bytes; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);

// What tells a file apart from its replacement: its bytes and its inode number (0 when its status
// cannot be read).
struct FileState {
    std::string bytes;
    std::uint64_t inode = 0;
    bool operator==(const FileState&) const = default;
};
FileState file_state(const std::filesystem::path& path);

// Writes `bytes` to `path`, creating its folders.
void write_text(const std::filesystem::path& path, std::string_view bytes);

// A chain of `depth` folders named `name` below `root` (created when missing), deeper than any
// path the system accepts when `depth` is large, ending with a file `name` holding `bytes`. Made
// through open folders; throws std::runtime_error when that fails.
void write_deep_file(const std::filesystem::path& root, std::size_t depth, const std::string& name,
                     std::string_view bytes);
// The same with the folders named `folder_name` and the file `file_name`.
void write_deep_file(const std::filesystem::path& root, std::size_t depth,
                     const std::string& folder_name, const std::string& file_name,
                     std::string_view bytes);

// A chain of folders below `root` reaching past the system's path limit, with a file
// `file_name` holding `bytes` in the last one (a project marker makes it a project nothing can
// open by its path). Returns the first folder of the chain whose path is PATH_MAX bytes or more.
std::filesystem::path write_too_deep_file(const std::filesystem::path& root,
                                          const std::string& file_name, std::string_view bytes);

}  // namespace zavlin::test_support
