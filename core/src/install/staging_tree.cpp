/*
 * Writes an unpacked archive inside one destination folder, reaching every entry with openat from
 * a descriptor on that folder and O_NOFOLLOW at each step. open_folder walks the path components
 * from a copy of the root descriptor and can create missing folders on the way. open_parent
 * applies it to all components but the last. The make and create methods then clear the final name
 * in that parent and make the new entry there. A link met on the way is reported as an unsafe
 * entry of the archive; any other failure is an I/O error naming a path under the destination.
 */
#include "install/staging_tree.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "error/try.hpp"

namespace zavlin {
namespace {

constexpr int k_folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool is_symlink_at(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode);
}

}  // namespace

StagingTree::StagingTree(FileDescriptor root, std::filesystem::path destination,
                         std::filesystem::path archive)
    : m_root(std::move(root)),
      m_destination(std::move(destination)),
      m_archive(std::move(archive)) {}

Result<StagingTree> StagingTree::open(const std::filesystem::path& destination,
                                      const std::filesystem::path& archive) {
    // The destination itself is opened without O_NOFOLLOW, so it may be reached through a link;
    // only the entries below it are guarded.
    FileDescriptor root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) return io_error_at_errno(destination);
    return StagingTree(std::move(root), destination, archive);
}

std::filesystem::path StagingTree::target_of(const PathComponents& components) const {
    return join_components(m_destination, components, components.size());
}

Result<FileDescriptor> StagingTree::open_folder(const PathComponents& components, std::size_t count,
                                                bool create, std::string_view entry,
                                                const std::filesystem::path& error_path) {
    // The dup lets each openat result replace `folder`, closing the previous descriptor, without
    // ever closing m_root.
    FileDescriptor folder(::dup(m_root.get()));
    if (!folder.valid()) return io_error_at_errno(error_path);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = components[i];
        int fd = ::openat(folder.get(), name.c_str(), k_folder_flags);
        if (fd < 0 && errno == ENOENT && create) {
            // EEXIST means the folder appeared after the failed open; the second openat then
            // reaches it, or fails if the name is now a file or a link.
            if (::mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                return io_error_at_errno(error_path);
            }
            fd = ::openat(folder.get(), name.c_str(), k_folder_flags);
        }
        if (fd < 0) {
            const int saved = errno;
            // O_NOFOLLOW reports a link as ELOOP or ENOTDIR; either way nothing goes through it.
            if (is_symlink_at(folder.get(), name)) return unsafe_entry_error(m_archive, entry);
            return io_error_at(error_path, IoError::from_errno(saved));
        }
        folder = FileDescriptor(fd);
    }
    return folder;
}

Result<FileDescriptor> StagingTree::open_parent(const PathComponents& at, std::string_view entry) {
    // `at` must hold at least one component. For {"bin", "node"}, depth is 1: destination/bin is
    // opened, or created, and named in any error.
    const std::size_t depth = at.size() - 1;
    return open_folder(at, depth, true, entry, join_components(m_destination, at, depth));
}

Result<void> StagingTree::clear_name(int folder, const std::string& name,
                                     const PathComponents& at) {
    // Flag 0 removes a file or a link, never what a link points to; ENOENT means there is nothing
    // to clear.
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return {};
    // Folders cannot be unlinked (EISDIR on Linux, EPERM elsewhere); an empty one may go.
    struct stat info {};
    // Only an empty folder goes; a non-empty one fails, and the errno of the last failed call is
    // reported under the entry's path.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0) {
        return {};
    }
    return io_error_at_errno(target_of(at));
}

Result<void> StagingTree::make_folder(const PathComponents& at, std::string_view entry) {
    auto parent = open_parent(at, entry);
    if (!parent) return std::move(parent).error();
    const std::string& name = at.back();
    if (::mkdirat(parent->get(), name.c_str(), 0777) == 0) return {};
    if (errno != EEXIST) return io_error_at_errno(target_of(at));
    struct stat info {};
    // An existing folder is kept with its contents; lstat-style checking means a link to a folder
    // does not count and is cleared below.
    if (::fstatat(parent->get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(info.st_mode)) {
        return {};
    }
    // A file or link of that name gives way to the folder.
    if (auto cleared = clear_name(parent->get(), name, at); !cleared) return cleared;
    if (::mkdirat(parent->get(), name.c_str(), 0777) != 0) return io_error_at_errno(target_of(at));
    return {};
}

Result<FileDescriptor> StagingTree::create_file(const PathComponents& at, std::string_view entry,
                                                mode_t mode) {
    auto parent = open_parent(at, entry);
    if (!parent) return std::move(parent).error();
    const std::string& name = at.back();
    // Clearing first makes a later entry of the same name replace the earlier one instead of
    // writing into it.
    ZV_TRY(clear_name(parent->get(), name, at));
    // O_EXCL and O_NOFOLLOW: the name was just cleared, so anything found there now is refused
    // rather than written through.
    FileDescriptor file(::openat(parent->get(), name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.valid()) return io_error_at_errno(target_of(at));
    return file;
}

Result<void> StagingTree::make_symlink(const PathComponents& at, std::string_view entry,
                                       const std::string& target) {
    auto parent = open_parent(at, entry);
    if (!parent) return std::move(parent).error();
    const std::string& name = at.back();
    if (auto cleared = clear_name(parent->get(), name, at); !cleared) return cleared;
    if (::symlinkat(target.c_str(), parent->get(), name.c_str()) != 0) {
        return io_error_at_errno(target_of(at));
    }
    return {};
}

Result<void> StagingTree::make_hard_link(const PathComponents& at, std::string_view entry,
                                         const PathComponents& source) {
    const std::filesystem::path source_path = target_of(source);
    // The source's folders are opened without creating any, so a source whose parent does not
    // exist is an I/O error naming the source; `source` must hold at least one component.
    auto source_folder = open_folder(source, source.size() - 1, false, entry, source_path);
    if (!source_folder) return std::move(source_folder).error();
    auto parent = open_parent(at, entry);
    if (!parent) return std::move(parent).error();
    const std::string& name = at.back();
    if (auto cleared = clear_name(parent->get(), name, at); !cleared) return cleared;
    // No AT_SYMLINK_FOLLOW: a source that is a link is linked as the link itself.
    if (::linkat(source_folder->get(), source.back().c_str(), parent->get(), name.c_str(), 0) !=
        0) {
        return io_error_at_errno(target_of(at));
    }
    return {};
}

}  // namespace zavlin
