#pragma once
// A file or folder that one update attempt made and removes again, whatever happens.

#include <filesystem>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

class TempPath {
public:
    // A new empty file `folder`/`prefix`XXXXXX (six random characters, mode 0600).
    static Result<TempPath> create_file(const std::filesystem::path& folder,
                                        std::string_view prefix);
    // A new empty folder `folder`/`prefix`XXXXXX (mode 0700).
    static Result<TempPath> create_folder(const std::filesystem::path& folder,
                                          std::string_view prefix);

    // Removes the path with everything below it, links not followed; errors are ignored.
    ~TempPath();
    TempPath(TempPath&& other) noexcept;
    TempPath& operator=(TempPath&& other) noexcept;
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    explicit TempPath(std::filesystem::path path) : m_path(std::move(path)) {}
    void remove();

    std::filesystem::path m_path;  // empty once moved from
};

}  // namespace zavlin
