#include "install/remove_dir_tree.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/folder_tree.hpp"
#include "util/interrupt_scope.hpp"

namespace zavlin {
namespace {

// Unlinks every entry once its content is gone, until the program is ending (ending_requested).
// A name already gone was removed by someone else (another removal of the same leftover) and
// counts as removed.
class Remover final : public TreeVisitor {
public:
    Expected<TreeStep, IoError> visit(const TreeEntry& entry) override {
        if (ending_requested()) return TreeStep::stop;
        if (S_ISDIR(entry.status.st_mode)) return TreeStep::next;
        if (::unlinkat(entry.folder, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
            return IoError::from_errno(errno);
        }
        return TreeStep::next;
    }

    Expected<void, IoError> leave(const TreeEntry& entry) override {
        if (::unlinkat(entry.folder, entry.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            return IoError::from_errno(errno);
        }
        return {};
    }
};

}  // namespace

Result<TreeRemoval> remove_dir_tree(const std::filesystem::path& path) {
    FileDescriptor root(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.valid()) {
        if (errno == ENOENT) return TreeRemoval::done;
        // A file or a symbolic link of that name goes as it is; a link is never followed.
        if (errno != ENOTDIR && errno != ELOOP) return io_error_at_errno(path);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return io_error_at_errno(path);
        return TreeRemoval::done;
    }
    Remover remover;
    auto walked = walk_folder_tree(std::move(root), path, remover);
    if (!walked) return io_error_at(path, std::move(walked).error().source);
    if (!*walked) return TreeRemoval::stopped;
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return io_error_at_errno(path);
    return TreeRemoval::done;
}

}  // namespace zavlin
