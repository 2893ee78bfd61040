// `zv ignore` and `zv unignore` end to end, through the built program.

#include "cmd/projects/ignore.hpp"

#include <gtest/gtest.h>

#include <map>

#include "model/home.hpp"
#include "model/registry.hpp"
#include "testing/git_repo.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::write_text;

class IgnoreCommand : public ::testing::Test {
protected:
    IgnoreCommand() {
        // dev/a declares no workspaces, so a scan registers dev/a and dev/c only.
        for (const char* project : {"a", "a/sub/b", "c"})
            write_text(dev() / project / ".nvmrc", "20\n");
    }

    fs::path dev() const { return m_zv.user() / "dev"; }

    ProjectRegistry registry() const {
        auto loaded = load_registry(m_zv.home());
        EXPECT_TRUE(loaded);
        return loaded ? *loaded : ProjectRegistry{};
    }

    // `zavlin words...` run from the user's home, git kept to its private settings.
    test_support::ChildRun zv(const std::vector<std::string>& words,
                              const fs::path& cwd = {}) const {
        std::map<std::string, std::string> git;
        for (const auto& setting : test_support::private_git_env())
            git[setting.name] = setting.value;
        return m_zv.zavlin(words, cwd.empty() ? m_zv.user() : cwd, git);
    }

    test_support::TestHome m_zv;
};

TEST_F(IgnoreCommand, ListsNothingAtFirst) {
    const auto list = zv({"ignore"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out,
              "Nothing is excluded.\nExclude a directory with `zv ignore <path>` \u2014 useful for "
              "a tree "
              "that carries a package.json without being a project you work on.\n");
    const auto json = zv({"ignore", "--json"});
    EXPECT_EQ(json.out, "[]\n");
}

TEST_F(IgnoreCommand, AddsRulesDropsProjectsAndUndoes) {
    ASSERT_EQ(zv({"scan", dev().string(), "--json"}).status, 0);
    ASSERT_EQ(registry().projects.size(), 2u);  // dev/a and dev/c
    const std::string a = (dev() / "a").string();

    // A narrower rule first, then the folder above it replaces it and drops dev/a.
    auto run = zv({"ignore", (dev() / "a/sub").string()});
    EXPECT_EQ(run.out, "ignoring " + a +
                           "/sub\n  They will be skipped on future scans. Undo with "
                           "`zv unignore <path>`.\n");
    run = zv({"ignore", dev().string() + "/a/./"});
    EXPECT_EQ(run.out, "ignoring " + a +
                           "\n  1 registered project(s) removed\n  They will be skipped on "
                           "future scans. Undo with `zv unignore <path>`.\n");
    EXPECT_EQ(registry().ignored, std::vector<fs::path>{dev() / "a"});
    EXPECT_EQ(registry().projects.size(), 1u);

    // Below an existing rule: reported, nothing changes.
    run = zv({"ignore", (dev() / "a/sub/b").string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(registry().ignored, std::vector<fs::path>{dev() / "a"});

    // The rule holds for later scans.
    ASSERT_EQ(zv({"scan", "--json"}).status, 0);
    ASSERT_EQ(registry().projects.size(), 1u);
    EXPECT_EQ(zv({"ignore", "--list"}).out, a + "\n");
    EXPECT_EQ(zv({"ignore", "--json"}).out, "[\n  \"" + a + "\"\n]\n");

    // A path that does not exist cannot be ignored; nothing is saved.
    run = zv({"ignore", (dev() / "c").string(), "nope"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: nope: No such file or directory\n");
    EXPECT_EQ(registry().ignored, std::vector<fs::path>{dev() / "a"});

    run = zv({"unignore", a, (dev() / "c").string()});
    EXPECT_EQ(run.out, "including " + a + "\nnote: " + (dev() / "c").string() +
                           " was not ignored\n  Run `zv scan` to pick it up again.\n");
    EXPECT_TRUE(registry().ignored.empty());
}

TEST_F(IgnoreCommand, UnignoreOfAVanishedFolderAndClear) {
    fs::create_directories(dev() / "gone");
    ASSERT_EQ(zv({"ignore", (dev() / "gone").string(), (dev() / "c").string()}).status, 0);
    fs::remove(dev() / "gone");
    auto run = zv({"unignore", (dev() / "gone").string()});
    EXPECT_EQ(run.out, "including " + (dev() / "gone").string() +
                           "\n  Run `zv scan` to pick it up again.\n");

    run = zv({"ignore", "--clear", (dev() / "a").string()});
    EXPECT_EQ(
        run.out,
        "cleared 1 ignore rule(s) removed\nRun `zv scan` to pick those directories up again.\n");
    EXPECT_TRUE(registry().ignored.empty());
}

}  // namespace
}  // namespace zavlin
