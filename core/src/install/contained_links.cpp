/*
 * Walks an unpacked folder tree with walk_folder_tree and reads each symbolic link's target
 * relative to its folder descriptor. It judges that target by the link's depth with
 * is_contained_link_target. LinkChecker records the first link that fails and stops the walk
 * there, and find_escaping_link returns that path or nothing.
 */
#include "install/contained_links.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "install/entry_path.hpp"
#include "util/folder_tree.hpp"

namespace zavlin {
namespace {

// The link's target, whatever its length (a full buffer may have cut it: read again, larger).
Expected<std::string, IoError> read_link(const TreeEntry& entry) {
    // readlinkat writes no terminator, so a result that fills the buffer may be cut off; the
    // buffer then doubles and the read repeats. For example, st_size 10 gives 256 bytes, and a
    // 10-byte target returns 10, which is below 256 and is kept.
    std::string target(
        std::max<std::size_t>(static_cast<std::size_t>(entry.status.st_size), 255) + 1, '\0');
    while (true) {
        const ssize_t length =
            ::readlinkat(entry.folder, entry.name.c_str(), target.data(), target.size());
        if (length < 0) return IoError::from_errno(errno);
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

class LinkChecker final : public TreeVisitor {
public:
    Expected<TreeStep, IoError> visit(const TreeEntry& entry) override {
        // Files and folders are not checked.
        if (!S_ISLNK(entry.status.st_mode)) return TreeStep::next;
        auto target = read_link(entry);
        if (!target) return std::move(target).error();
        if (is_contained_link_target(entry.depth(), *target)) return TreeStep::next;
        // Only the first escaping link is kept, because the walk stops here.
        escaping = entry.relative_path();
        return TreeStep::stop;
    }

    std::optional<std::filesystem::path> escaping;
};

}  // namespace

Result<std::optional<std::filesystem::path>> find_escaping_link(const std::filesystem::path& root) {
    // O_NOFOLLOW refuses a root that is itself a link.
    FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return io_error_at_errno(root);
    LinkChecker checker;
    if (auto walked = walk_folder_tree(std::move(folder), root, checker); !walked) {
        return std::move(walked).error();
    }
    return std::move(checker.escaping);
}

}  // namespace zavlin
