/*
 * Checks staging folders against a fresh TempDir in each test: the name format, ownership handed
 * over by a move, distinct folders for one version, a sweep that spares locked folders and names
 * not in the staging form, take applied to missing entries, files and links, and the error for a
 * missing runtimes folder.
 */
#include "install/staging.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

TEST(StagingFolder, IsHiddenNamedAfterTheVersionAndRemovedWithItsContent) {
    TempDir tmp;
    fs::path made;
    {
        auto staging = StagingFolder::create(tmp.path(), RuntimeKind::node, "22.11.0");
        ASSERT_TRUE(staging) << staging.error().message();
        made = staging->path();
        EXPECT_EQ(made.parent_path(), tmp.path());
        // The regex fixes the whole name: a dot, the kind, the version with its dots escaped, and
        // exactly six letters or digits.
        EXPECT_TRUE(std::regex_match(made.filename().string(),
                                     std::regex(R"(\.node-22\.11\.0-[A-Za-z0-9]{6})")))
            << made;
        EXPECT_EQ(staging->root(), made / "root");
        test_support::write_text(staging->root() / "bin" / "node", "x");

        // Moving hands the folder over; only the last owner removes it.
        StagingFolder moved = std::move(*staging);
        EXPECT_TRUE(fs::exists(made));
    }
    EXPECT_FALSE(fs::exists(made));
    // Nothing else is left in tmp, so deletion leaves no other entry behind.
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(StagingFolder, TwoInstallsOfOneVersionGetTheirOwnFolders) {
    TempDir tmp;
    auto first = StagingFolder::create(tmp.path(), RuntimeKind::pnpm, "9.1.0");
    auto second = StagingFolder::create(tmp.path(), RuntimeKind::pnpm, "9.1.0");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
}

TEST(StagingFolder, OnlyAbandonedStagingFoldersAreSwept) {
    TempDir tmp;
    // Left by killed processes: nothing holds them.
    const fs::path abandoned = tmp / ".node-22.11.0-Ab12Cd";
    test_support::write_text(abandoned / "root" / "bin" / "node", "x");
    // Neither folder was made by create; the sweep judges a folder by its name and by whether its
    // lock is free, nothing more.
    test_support::write_text(tmp / ".yarn-1.22.22-zzzzzz" / "yarn-1.22.22.tgz", "x");
    // Not staging folders at all.
    const std::vector<std::string> others = {".node-22.11.0", ".cache-22.11.0-Ab12Cd", "node",
                                             ".node--Ab12Cd", ".node-1-Ab12C!"};
    for (const std::string& name : others) fs::create_directories(tmp / name);
    // In use: one being filled, one holding a version on its way out.
    auto running = StagingFolder::create(tmp.path(), RuntimeKind::node, "22.11.0");
    ASSERT_TRUE(running);
    test_support::write_text(running->root() / "bin" / "node", "x");
    test_support::write_text(tmp / "node" / "20.0.0" / "bin" / "node", "x");
    // take locks the version folder before renaming it, so the sweep below cannot treat it as
    // abandoned.
    auto leaving =
        StagingFolder::take(tmp.path(), RuntimeKind::node, "20.0.0", tmp / "node" / "20.0.0");
    ASSERT_TRUE(leaving && *leaving);
    EXPECT_FALSE(fs::exists(tmp / "node" / "20.0.0"));
    EXPECT_TRUE(is_staging_folder_name((*leaving)->path().filename().string()));
    EXPECT_EQ(test_support::read_text((*leaving)->path() / "bin" / "node"), "x");

    // The sweep opens each folder again, so its flock conflicts with the locks held by `running`
    // and `leaving` even though all run in this one process.
    remove_abandoned_staging(tmp.path());
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        left.insert(entry.path().filename().string());
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert({running->path().filename().string(), (*leaving)->path().filename().string()});
    EXPECT_EQ(left, expected);
    EXPECT_EQ(test_support::read_text(running->root() / "bin" / "node"), "x");

    // Removing reports, and leaves nothing for the next sweep.
    EXPECT_TRUE((*leaving)->remove());
    EXPECT_FALSE(fs::exists((*leaving)->path()));
}

TEST(StagingFolder, TakingAwayWhatIsNotAFolder) {
    TempDir tmp;
    const fs::path runtimes = tmp / "runtimes";
    fs::create_directories(runtimes / "node");
    // Nothing there: nothing to do.
    auto missing =
        StagingFolder::take(runtimes, RuntimeKind::node, "1.0.0", runtimes / "node" / "1.0.0");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    // A file, or a link (never followed), goes at once.
    test_support::write_text(tmp / "outside" / "keep", "keep");
    test_support::write_text(runtimes / "node" / "2.0.0", "a file");
    // A link to a folder outside runtimes: taking it must delete the link and never delete through
    // it, which the check of "keep" confirms.
    fs::create_directory_symlink(tmp / "outside", runtimes / "node" / "3.0.0");
    for (const char* version : {"2.0.0", "3.0.0"}) {
        ASSERT_TRUE(
            remove_out_of_sight(runtimes, RuntimeKind::node, version, runtimes / "node" / version));
    }
    EXPECT_TRUE(fs::is_empty(runtimes / "node"));
    EXPECT_EQ(test_support::read_text(tmp / "outside" / "keep"), "keep");
    // Only "node" remains in runtimes, so taking a file or a link leaves no staging folder behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(runtimes), fs::directory_iterator()), 1);
}

TEST(StagingFolder, AMissingRuntimesFolderIsAnIoErrorNamingIt) {
    TempDir tmp;
    const fs::path runtimes = tmp / "missing";
    const auto staging = StagingFolder::create(runtimes, RuntimeKind::bun, "1.1.0");
    ASSERT_FALSE(staging);
    // The message names the runtimes folder with the text of the errno from mkdir.
    EXPECT_EQ(staging.error().message(),
              "io error at " + runtimes.string() + ": No such file or directory");
}

}  // namespace
}  // namespace zavlin
