#pragma once
// The hidden folder inside `runtimes` in which an install downloads, unpacks and completes a
// version before moving it into place.
//
// Its name is "." + kind + "-" + version + "-" + six random letters or digits, e.g.
// ".node-22.11.0-Xa81Qz": the leading dot keeps it out of the inventory, so a folder left
// behind by a killed process is never listed as a version.

#include <filesystem>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"

namespace zavlin {

// Owns the staging folder: removes it, with everything in it, when it goes away (errors are
// ignored, there is nothing left to report them to).
class StagingFolder {
public:
    // A new, empty staging folder in `runtimes` for `version` of `kind`; CoreError::Io naming
    // `runtimes` when it cannot be made.
    static Result<StagingFolder> create(const std::filesystem::path& runtimes, RuntimeKind kind,
                                        std::string_view version);

    ~StagingFolder();
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&& other) noexcept;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder that becomes the version folder: path()/"root".
    std::filesystem::path root() const { return m_path / "root"; }

private:
    explicit StagingFolder(std::filesystem::path path) : m_path(std::move(path)) {}

    std::filesystem::path m_path;  // empty once moved from
};

// "." + kind name + "-" + version + "-" + `suffix`.
std::string staging_folder_name(RuntimeKind kind, std::string_view version,
                                std::string_view suffix);

}  // namespace zavlin
