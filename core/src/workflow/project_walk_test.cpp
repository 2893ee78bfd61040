#include "workflow/project_walk.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <stdexcept>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

class ProjectWalkTest : public ::testing::Test {
protected:
    ProjectWalkTest() {
        const fs::path r = root();
        for (const char* file :
             {"a/package.json", "denoish/deno.json", "nvm/.nvmrc", "tools/.tool-versions",
              "node_modules/x/package.json", "Build/p/package.json", "build/p/package.json",
              "dist/p/.nvmrc", ".hidden/p/package.json", "ex/p/package.json",
              "deep/1/2/package.json", "ig/skipme/package.json", "repo/gen/package.json",
              "repo/src/package.json"}) {
            write_text(r / file, "{}");
        }
        fs::create_directories(r / "plain/sub");
        write_text(r / "ig/.ignore", "skipme/\n");
        fs::create_directories(r / "repo/.git");
        write_text(r / "repo/.gitignore", "gen/\n");
        fs::create_directories(r / "pipe");
        ::mkfifo((r / "pipe/package.json").c_str(), 0644);  // a marker, but never read
        fs::create_directories(r / "dangling");
        fs::create_symlink(r / "nowhere", r / "dangling/.nvmrc");
        fs::create_directories(r / "linked");
        fs::create_symlink(r / "a/package.json", r / "linked/package.json");
    }

    fs::path root() const { return m_tmp / "root"; }

    WalkOptions options() const {
        WalkOptions walk;
        walk.git_ignore = true;
        walk.global_excludes_file = m_tmp / "no-global-excludes";
        return walk;
    }

    std::set<std::string> found(const WalkOptions& walk, std::uint64_t* visited = nullptr) {
        auto result = walk_projects({root()}, walk);
        EXPECT_TRUE(result) << result.error().message();
        std::set<std::string> names;
        if (!result) return names;
        if (visited) *visited = result->visited;
        for (const auto& project : result->found)
            names.insert(project.path.lexically_relative(root()).generic_string());
        return names;
    }

    TempDir m_tmp{"zavlin-walk"};
};

TEST_F(ProjectWalkTest, FindsMarkedFoldersOutsideSkippedAndIgnoredOnes) {
    const std::set<std::string> base = {"a",    "denoish",  "nvm",      "tools", "Build/p",
                                        "ex/p", "deep/1/2", "repo/src", "pipe",  "linked"};
    WalkOptions hidden = options();
    hidden.hidden = true;
    WalkOptions excluded = options();
    excluded.excludes = {root() / "ex", root() / "deep/"};
    WalkOptions shallow = options();
    shallow.max_depth = 2;
    WalkOptions no_git = options();
    no_git.git_ignore = false;

    auto with = [&](std::initializer_list<std::string> more) {
        std::set<std::string> s = base;
        s.insert(more);
        return s;
    };
    auto without = [&](std::initializer_list<std::string> less) {
        std::set<std::string> s = base;
        for (const auto& name : less) s.erase(name);
        return s;
    };
    const struct {
        std::string_view label;
        WalkOptions walk;
        std::set<std::string> projects;
    } cases[] = {
        {"defaults", options(), base},
        {"hidden", hidden, with({".hidden/p"})},
        {"excludes", excluded, without({"ex/p", "deep/1/2"})},
        {"depth", shallow, without({"deep/1/2"})},
        {"without git rules", no_git, with({"repo/gen"})},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.walk), c.projects) << c.label;
}

TEST_F(ProjectWalkTest, CountsEveryFolderVisitedAndReadsPackageJsonOnce) {
    std::uint64_t visited = 0;
    WalkOptions plain = options();
    plain.max_depth = 1;
    found(plain, &visited);
    // root, then a denoish nvm tools Build ex deep ig repo plain pipe dangling linked.
    EXPECT_EQ(visited, 14u);

    auto result = walk_projects({root() / "a", root() / "pipe"}, options());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->found.size(), 2u);
    for (const auto& project : result->found) {
        if (project.path == root() / "a")
            EXPECT_EQ(project.package_json, "{}");
        else
            EXPECT_EQ(project.package_json, std::nullopt);  // a pipe is no file to read
    }
}

TEST_F(ProjectWalkTest, LinkLoopsEndAndMissingRootsYieldNothing) {
    fs::create_directory_symlink("..", root() / "a/up");
    fs::create_directory_symlink(".", root() / "nvm/self");
    WalkOptions follow = options();
    follow.follow_links = true;
    auto result = walk_projects({root() / "nvm", m_tmp / "missing", root() / "a"}, follow);
    ASSERT_TRUE(result) << result.error().message();
    // nvm/self loops at once. a/up leads to the root, which is walked once from there: the links
    // below it that lead back up (nvm/self, a/up) stop.
    std::multiset<std::string> names;
    for (const auto& project : result->found)
        names.insert(project.path.lexically_relative(root()).generic_string());
    for (const char* name : {"nvm", "a", "a/up/nvm", "a/up/a", "a/up/tools"})
        EXPECT_EQ(names.count(name), 1u) << name;
    for (const auto& name : names) EXPECT_EQ(name.find("up/a/up"), std::string::npos) << name;
}

TEST_F(ProjectWalkTest, AWorkerFailureFailsTheWalk) {
    const auto result = walk_projects({root()}, options(),
                                      [&](std::string_view folder, const FolderListing& listing) {
                                          if (fs::path(folder).filename() == "nvm")
                                              throw std::runtime_error("out of luck");
                                          return probe_folder(folder, listing);
                                      });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(),
              "the project scan failed at " + (root() / "nvm").string() + ": out of luck");
}

// Once the walk has opened a folder, a link put in its place (leading out of the root, to a
// tree of the same shape with a project in it) is never looked through: not when the deepest
// level is looked at, nor for a folder below that can no longer be listed.
TEST_F(ProjectWalkTest, FindsNothingThroughAFolderSwappedForALink) {
    const fs::path outside = m_tmp / "outside";
    write_text(outside / "a/b/package.json", R"({"name": "outside"})");
    const struct {
        std::string_view label;
        std::optional<unsigned> max_depth;
        bool remove_below;
    } cases[] = {{"deepest level", 2, false}, {"a folder that cannot be listed", {}, true}};
    int n = 0;
    for (const auto& c : cases) {
        const fs::path r = m_tmp / ("swapped-" + std::to_string(n++));
        fs::create_directories(r / "a/b/c");
        // The swap comes while the walk holds "a" open, before it looks at what "a" holds.
        const FolderProbe swap_then_probe = [&](std::string_view folder,
                                                const FolderListing& listing) {
            if (fs::path(folder) == r / "a") {
                fs::rename(r / "a", r / "moved");
                if (c.remove_below) fs::remove_all(r / "moved/b");
                fs::create_directory_symlink(outside / "a", r / "a");
            }
            return probe_folder(folder, listing);
        };
        WalkOptions walk = options();
        walk.max_depth = c.max_depth;
        const auto result = walk_projects({r}, walk, swap_then_probe);
        ASSERT_TRUE(result) << c.label;
        EXPECT_TRUE(result->found.empty()) << c.label << ": " << result->found.front().path;
        EXPECT_TRUE(result->unread.empty()) << c.label;  // gone is not unread
    }
}

// Every folder that could not be read is listed once, with its reason: one too deep for its path
// to be opened (not looked into), and one whose project files could not be read.
TEST_F(ProjectWalkTest, ListsTheFoldersItCouldNotRead) {
    const fs::path too_long = test_support::write_too_deep_file(root() / "long", ".nvmrc", "20\n");
    const auto result = walk_projects({root()}, options(),
                                      [&](std::string_view folder, const FolderListing& listing) {
                                          if (fs::path(folder) == root() / "nvm")
                                              return FolderProbeResult(IoError::from_errno(EMFILE));
                                          return probe_folder(folder, listing);
                                      });
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(result->unread, (std::vector<UnreadFolder>{
                                  {too_long, "File name too long"},
                                  {root() / "nvm", "Too many open files"},
                              }));
    for (const auto& project : result->found) EXPECT_NE(project.path, root() / "nvm");
}

}  // namespace
}  // namespace zavlin
