/*
 * Tests walk_folder_tree on real temporary trees. A Recorder visitor logs each visited path
 * (folders with a trailing "/"), the deepest depth reached and the order in which folders are
 * left, and an optional hook lets a test stop the walk, fail it or change the tree while it runs.
 * The tests cover visiting order and link handling, a 3000-folder-deep tree walked with a bounded
 * number of descriptors, and three ways a walk ends early: a stop, a visitor error, and a folder
 * that moved after its descriptor was given up.
 */
#include "util/folder_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// O_DIRECTORY makes the open fail when the path is not a folder; the walk takes the returned
// descriptor over.
FileDescriptor open_folder(const fs::path& path) {
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// How many descriptors this process has open.
int open_descriptors() {
    int count = 0;
    // F_GETFD fails only on a number that is not an open descriptor, so this counts the open ones
    // below 4096; descriptors numbered 4096 or above are not counted.
    for (int fd = 0; fd < 4096; ++fd) count += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return count;
}

// Writes down what the walk shows, with a hook run at every visit.
class Recorder final : public TreeVisitor {
public:
    Expected<TreeStep, IoError> visit(const TreeEntry& entry) override {
        const std::string path = entry.relative_path().string();
        // The trailing "/" marks folders, so the expected sets tell "skipped/", a folder, from
        // "link", a symbolic link reported with its own status rather than its target's.
        visited.insert(path + (S_ISDIR(entry.status.st_mode) ? "/" : ""));
        max_depth = std::max(max_depth, entry.depth());
        // When a test sets a hook, the hook decides the step and the skip check below is bypassed.
        if (on_visit) return on_visit(entry);
        return path == skipped ? TreeStep::skip : TreeStep::next;
    }
    Expected<void, IoError> leave(const TreeEntry& entry) override {
        left.push_back(entry.relative_path().string());
        return {};
    }

    std::set<std::string> visited;
    std::vector<std::string> left;
    std::string skipped;
    std::size_t max_depth = 0;
    std::function<Expected<TreeStep, IoError>(const TreeEntry&)> on_visit;
};

TEST(FolderTree, VisitsEverythingOnceFoldersFirstAndNeverFollowsLinks) {
    TempDir tmp;
    test_support::write_text(tmp / "tree" / "a" / "b" / "file", "x");
    test_support::write_text(tmp / "tree" / "a" / "c", "x");
    test_support::write_text(tmp / "tree" / "skipped" / "inside", "x");
    test_support::write_text(tmp / "outside" / "secret", "x");
    fs::create_directory_symlink(tmp / "outside", tmp / "tree" / "link");

    Recorder recorder;
    recorder.skipped = "skipped";
    const auto walked = walk_folder_tree(open_folder(tmp / "tree"), tmp / "tree", recorder);
    ASSERT_TRUE(walked && *walked);
    // The set holds neither "skipped/inside" nor anything below "link": the skipped folder and the
    // link's target were never entered.
    EXPECT_EQ(recorder.visited,
              (std::set<std::string>{"a/", "a/b/", "a/b/file", "a/c", "link", "skipped/"}));
    // Each folder is left after its content, and skipped ones are never left.
    EXPECT_EQ(recorder.left, (std::vector<std::string>{"a/b", "a"}));
}

TEST(FolderTree, AnyDepthWithFewDescriptors) {
    TempDir tmp;
    constexpr std::size_t k_depth = 3000;
    test_support::write_deep_file(tmp / "tree", k_depth, "d", "deep");
    // The count is taken before the root is opened, so the bound and the final equality measure
    // only what the walk itself holds.
    const int before = open_descriptors();

    // Counts what it sees; at the file, the deepest point, also the open descriptors.
    class Counter final : public TreeVisitor {
    public:
        Expected<TreeStep, IoError> visit(const TreeEntry& entry) override {
            ++visits;
            max_depth = std::max(max_depth, entry.depth());
            if (S_ISREG(entry.status.st_mode)) {
                bytes += static_cast<std::uint64_t>(entry.status.st_size);
                deepest_descriptors = open_descriptors();
            }
            return TreeStep::next;
        }
        Expected<void, IoError> leave(const TreeEntry&) override {
            ++leaves;
            return {};
        }
        std::size_t visits = 0, leaves = 0, max_depth = 0;
        std::uint64_t bytes = 0;
        int deepest_descriptors = 0;
    } counter;
    const auto walked = walk_folder_tree(open_folder(tmp / "tree"), tmp / "tree", counter);
    ASSERT_TRUE(walked && *walked) << (walked ? "" : walked.error().source.message());
    // 3000 folders plus the one file make 3001 visits. Each folder is left once, and the file lies
    // at depth 3000 because depth counts the folders between the root and the entry.
    EXPECT_EQ(counter.visits, k_depth + 1);
    EXPECT_EQ(counter.leaves, k_depth);
    EXPECT_EQ(counter.max_depth, k_depth);
    EXPECT_EQ(counter.bytes, 4u);
    // The window of open folders and nothing more.
    EXPECT_LE(counter.deepest_descriptors, before + static_cast<int>(k_tree_open_folders));
    // Equality after the walk shows that every descriptor it opened, the root it took over
    // included, has been closed.
    EXPECT_EQ(open_descriptors(), before);
}

TEST(FolderTree, StopsErrorsAndFoldersThatMoved) {
    TempDir tmp;
    test_support::write_text(tmp / "tree" / "a" / "f", "x");
    test_support::write_text(tmp / "tree" / "b" / "f", "x");

    // The visitor ends the walk.
    Recorder stopper;
    stopper.on_visit = [](const TreeEntry&) -> Expected<TreeStep, IoError> {
        return TreeStep::stop;
    };
    auto stopped = walk_folder_tree(open_folder(tmp / "tree"), tmp / "tree", stopper);
    ASSERT_TRUE(stopped);
    // A stop is not an error: the result holds false, and only the first entry was seen.
    EXPECT_FALSE(*stopped);
    EXPECT_EQ(stopper.visited.size(), 1u);

    // Its error ends the walk, naming the entry.
    Recorder failing;
    failing.on_visit = [](const TreeEntry& entry) -> Expected<TreeStep, IoError> {
        if (entry.name == "f") return IoError::from_errno(EACCES);
        return TreeStep::next;
    };
    auto failed = walk_folder_tree(open_folder(tmp / "tree"), tmp / "tree", failing);
    ASSERT_FALSE(failed);
    // The failing entry is "a/f" or "b/f", whichever comes first, so two parent_path steps lead
    // back to the root.
    EXPECT_EQ(failed.error().path.parent_path().parent_path(), tmp / "tree");
    EXPECT_EQ(failed.error().path.filename(), "f");
    EXPECT_EQ(failed.error().source.code, std::errc::permission_denied);

    // A folder whose descriptor was given up, then moved elsewhere, is not walked back into.
    constexpr std::size_t k_depth = k_tree_open_folders + 8;
    test_support::write_deep_file(tmp / "deep", k_depth, "d", "x");
    fs::create_directory(tmp / "deep" / "elsewhere");
    Recorder mover;
    // At the deepest entry "deep/d/d" is moved under "elsewhere". Climbing back, reopening
    // "deep/d" through the moved folder's ".." reaches "elsewhere" instead, so the identity check
    // fails with ESTALE naming "deep/d".
    mover.on_visit = [&](const TreeEntry& entry) -> Expected<TreeStep, IoError> {
        if (entry.depth() == k_depth)
            fs::rename(tmp / "deep" / "d" / "d", tmp / "deep" / "elsewhere" / "d");
        return TreeStep::next;
    };
    auto moved = walk_folder_tree(open_folder(tmp / "deep"), tmp / "deep", mover);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().source.code.value(), ESTALE);
    EXPECT_EQ(moved.error().path, tmp / "deep" / "d");
}

}  // namespace
}  // namespace zavlin
