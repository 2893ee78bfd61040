#include "workflow/project_walk.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    const auto result = walk_projects(
        {root()}, options(),
        [&](std::string_view folder, const FolderListing* listing) -> std::optional<FoundProject> {
            if (fs::path(folder).filename() == "nvm") throw std::runtime_error("out of luck");
            return probe_folder(folder, listing);
        });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(),
              "the project scan failed at " + (root() / "nvm").string() + ": out of luck");
}

}  // namespace
}  // namespace zavlin
