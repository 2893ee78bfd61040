/*
 * Tests remove_dir_tree on trees under a temporary folder. It must delete a whole tree without
 * entering symbolic links and treat an absent path as success. It must also remove nesting deeper
 * than one path can name, and report failures as an Io error that names the folder it was given.
 */
#include "install/remove_dir_tree.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

TEST(RemoveDirTree, RemovesEverythingBelowWithoutFollowingLinks) {
    TempDir tmp;
    const fs::path outside = tmp / "outside";
    write_text(outside / "keep.txt", "keep");
    const fs::path tree = tmp / "20.1.0";
    write_text(tree / "bin" / "node", "#!/bin/sh\n");
    write_text(tree / "lib" / "deep" / "deeper" / "file", "x");
    // The link points outside the tree, so the later check on keep.txt shows that removal deleted
    // the link itself instead of walking into its target.
    fs::create_directory_symlink(outside, tree / "link-to-outside");

    ASSERT_TRUE(remove_dir_tree(tree));
    // symlink_status is used so that a link left behind at the path, even a dangling one, would
    // still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(test_support::read_text(outside / "keep.txt"), "keep");

    // Already gone counts as done.
    EXPECT_TRUE(remove_dir_tree(tree));
    EXPECT_TRUE(remove_dir_tree(tmp / "never" / "there"));

    // A link named as the folder goes itself; what it points at stays.
    fs::create_directory_symlink(outside, tmp / "link");
    ASSERT_TRUE(remove_dir_tree(tmp / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "link")));
    EXPECT_EQ(test_support::read_text(outside / "keep.txt"), "keep");
}

TEST(RemoveDirTree, RemovesTreesDeeperThanAnyPath) {
    TempDir tmp;
    // Builds 3000 nested folders named "d". The test passes only if removal does not depend on
    // naming the deepest file by one full path.
    test_support::write_deep_file(tmp / "deep", 3000, "d", "x");
    ASSERT_TRUE(remove_dir_tree(tmp / "deep"));
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(RemoveDirTree, AFailureNamesTheFolder) {
    TempDir tmp;
    // A name longer than any file system allows fails for every user, root included.
    const fs::path too_long = tmp / std::string(300, 'n');
    const auto removed = remove_dir_tree(too_long);
    ASSERT_FALSE(removed);
    ASSERT_TRUE(removed.error().is<CoreError::Io>());
    EXPECT_EQ(removed.error().message(),
              "io error at " + too_long.string() + ": File name too long");
}

TEST(RemoveDirTree, AFolderWithoutWritePermissionFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may remove anything";
    TempDir tmp;
    const fs::path tree = tmp / "locked";
    write_text(tree / "inner" / "file", "x");
    ::chmod((tree / "inner").c_str(), 0555);
    const auto removed = remove_dir_tree(tree);
    ::chmod((tree / "inner").c_str(), 0755);
    ASSERT_FALSE(removed);
    // rfind at position 0 is a prefix test. The error must name the top folder that was passed in,
    // not the inner one, and the system's reason text is not checked.
    EXPECT_EQ(removed.error().message().rfind("io error at " + tree.string() + ": ", 0), 0u)
        << removed.error().message();
}

}  // namespace
}  // namespace zavlin
