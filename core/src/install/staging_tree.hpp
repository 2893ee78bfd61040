#pragma once
// The destination folder of an unpack, written only through descriptors opened from it. No
// symbolic link is ever followed on the way to an entry, so nothing is created outside it: a
// folder chain that meets a link is refused, and an entry whose name is taken is removed and
// made anew rather than written through.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "error/core_error.hpp"
#include "install/entry_path.hpp"
#include "util/file_descriptor.hpp"

namespace zavlin {

class StagingTree {
public:
    // Opens the existing folder `destination`; CoreError::Io naming it on failure. `archive`
    // names the archive in unsafe-path errors.
    static Result<StagingTree> open(const std::filesystem::path& destination,
                                    const std::filesystem::path& archive);

    // destination/components.
    std::filesystem::path target_of(const PathComponents& components) const;

    // Creates every missing folder down to `at`; an existing folder is kept. Errors:
    // unsafe-path (a link on the way), CoreError::Io naming the parent or the folder.
    Result<void> make_folder(const PathComponents& at, std::string_view entry);
    // A new, empty regular file at `at` opened for writing with `mode` before the umask; a
    // file, link or empty folder of that name is replaced. Missing parents are created.
    Result<FileDescriptor> create_file(const PathComponents& at, std::string_view entry,
                                       mode_t mode);
    // A symbolic link at `at` holding `target` unchanged (the caller judges the target).
    Result<void> make_symlink(const PathComponents& at, std::string_view entry,
                              const std::string& target);
    // A hard link at `at` to the existing entry at `source`, itself reached without links.
    Result<void> make_hard_link(const PathComponents& at, std::string_view entry,
                                const PathComponents& source);

private:
    StagingTree(FileDescriptor root, std::filesystem::path destination,
                std::filesystem::path archive);

    // The folder holding components[0, count), created when missing if `create`. Failures
    // other than a link on the way are CoreError::Io naming `error_path`.
    Result<FileDescriptor> open_folder(const PathComponents& components, std::size_t count,
                                       bool create, std::string_view entry,
                                       const std::filesystem::path& error_path);
    // The parent folder of `at`, created with all missing parents.
    Result<FileDescriptor> open_parent(const PathComponents& at, std::string_view entry);
    // Removes whatever non-folder (or empty folder) is named `name` in `folder`.
    Result<void> clear_name(int folder, const std::string& name, const PathComponents& at);

    FileDescriptor m_root;
    std::filesystem::path m_destination;
    std::filesystem::path m_archive;
};

}  // namespace zavlin
