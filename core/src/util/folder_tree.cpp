#include "util/folder_tree.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "util/dir_handle.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

constexpr int k_folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One open (or, far above the deepest, closed) folder of the walk's current branch.
struct Level {
    FileDescriptor fd;
    struct stat status {};             // the folder's own, to tell it apart when reopened
    std::vector<std::string> waiting;  // its subfolders still to walk, the next one last
};

class Walk {
public:
    Walk(const fs::path& root_path, TreeVisitor& visitor)
        : m_root_path(root_path), m_visitor(visitor) {}

    Expected<bool, PathIoError> run(FileDescriptor root) {
        if (auto opened = push(std::move(root)); !opened) return opened.error();
        if (auto listed = list_top(); !listed || !*listed) return listed;
        while (true) {
            if (!m_levels.back().waiting.empty()) {
                if (auto entered = enter_next(); !entered || !*entered) return entered;
            } else if (m_levels.size() == 1) {
                return true;
            } else if (auto left = leave_top(); !left) {
                return left.error();
            }
        }
    }

private:
    fs::path path_of(std::string_view name = {}) const {
        fs::path path = m_root_path;
        for (const std::string& folder : m_names) path /= folder;
        if (!name.empty()) path /= name;
        return path;
    }

    PathIoError error_at(std::string_view name, int error) const {
        return PathIoError{path_of(name), IoError::from_errno(error)};
    }

    // Makes `folder` the deepest level, closing the descriptor of the level that falls out of
    // the open window.
    Expected<void, PathIoError> push(FileDescriptor folder) {
        Level level;
        if (::fstat(folder.get(), &level.status) != 0) return error_at({}, errno);
        level.fd = std::move(folder);
        m_levels.push_back(std::move(level));
        if (m_levels.size() > k_tree_open_folders) {
            m_levels[m_levels.size() - 1 - k_tree_open_folders].fd.reset();
        }
        return {};
    }

    // Lists the deepest folder whole (so that nothing the visitor removes can disturb the
    // listing), visits its entries and keeps its subfolders for later.
    Expected<bool, PathIoError> list_top() {
        const int folder = m_levels.back().fd.get();
        std::vector<std::string> names;
        {
            // The listing reads through a descriptor of its own, leaving `folder` for the *at()
            // calls.
            FileDescriptor own(::openat(folder, ".", k_folder_flags));
            if (!own.valid()) return error_at({}, errno);
            DirHandle listing = DirHandle::adopt(std::move(own));
            if (!listing.valid()) return error_at({}, errno);
            while (const dirent* entry = listing.next()) {
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..") names.emplace_back(name);
            }
            if (errno != 0) return error_at({}, errno);
        }
        std::vector<std::string> subfolders;
        for (std::string& name : names) {
            struct stat status {};
            if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;
                return error_at(name, errno);
            }
            auto step = m_visitor.visit(TreeEntry{folder, name, status, m_names});
            if (!step) return PathIoError{path_of(name), std::move(step).error()};
            if (*step == TreeStep::stop) return false;
            if (*step == TreeStep::next && S_ISDIR(status.st_mode)) {
                subfolders.push_back(std::move(name));
            }
        }
        std::reverse(subfolders.begin(), subfolders.end());
        m_levels.back().waiting = std::move(subfolders);
        return true;
    }

    Expected<bool, PathIoError> enter_next() {
        Level& top = m_levels.back();
        std::string name = std::move(top.waiting.back());
        top.waiting.pop_back();
        FileDescriptor folder(::openat(top.fd.get(), name.c_str(), k_folder_flags));
        if (!folder.valid()) {
            if (errno == ENOENT) return true;
            return error_at(name, errno);
        }
        m_names.push_back(std::move(name));
        if (auto pushed = push(std::move(folder)); !pushed) return pushed.error();
        return list_top();
    }

    // Done with the deepest folder: back to its parent, reopened when it had been closed.
    Expected<void, PathIoError> leave_top() {
        Level done = std::move(m_levels.back());
        m_levels.pop_back();
        Level& parent = m_levels.back();
        std::string name = std::move(m_names.back());
        m_names.pop_back();
        if (!parent.fd.valid()) {
            FileDescriptor reopened(::openat(done.fd.get(), "..", k_folder_flags));
            struct stat status {};
            if (!reopened.valid() || ::fstat(reopened.get(), &status) != 0) {
                return error_at({}, errno);
            }
            if (status.st_dev != parent.status.st_dev || status.st_ino != parent.status.st_ino) {
                return error_at({}, ESTALE);
            }
            parent.fd = std::move(reopened);
        }
        done.fd.reset();
        auto left = m_visitor.leave(TreeEntry{parent.fd.get(), name, done.status, m_names});
        if (!left) return PathIoError{path_of(name), std::move(left).error()};
        return {};
    }

    const fs::path& m_root_path;
    TreeVisitor& m_visitor;
    std::vector<Level> m_levels;
    std::vector<std::string> m_names;  // of every level but the root
};

}  // namespace

fs::path TreeEntry::relative_path() const {
    fs::path path;
    for (const std::string& each : folders) path /= each;
    return path / name;
}

Expected<bool, PathIoError> walk_folder_tree(FileDescriptor root, const fs::path& root_path,
                                             TreeVisitor& visitor) {
    if (!root.valid()) return PathIoError{root_path, IoError::from_errno(EBADF)};
    return Walk(root_path, visitor).run(std::move(root));
}

}  // namespace zavlin
