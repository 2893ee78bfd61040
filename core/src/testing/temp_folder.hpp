#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of its scope.

#include <filesystem>
#include <string_view>

namespace zavlin {

class TempFolder {
public:
    // Creates "<tmp>/<prefix>-XXXXXX"; throws std::runtime_error when it cannot.
    explicit TempFolder(std::string_view prefix = "zavlin-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace zavlin
