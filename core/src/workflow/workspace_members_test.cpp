/*
 * Checks that workspace_patterns reads only the two accepted shapes of "workspaces", that
 * folders_matching keeps inside the project and walks through no link on the way to a pattern's
 * folder, and that workspace_members sorts its results and keeps each folder once.
 */
#include "workflow/workspace_members.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"
#include "util/file_descriptor.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

// The project is only a base for lookups below it, so a descriptor opened with O_PATH is enough
// for folders_matching.
FileDescriptor open_folder(const fs::path& folder) {
    return FileDescriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Non-string items are dropped, a string or null where an array belongs gives nothing, text that
// is not a JSON object gives nothing, and a repeated key keeps its last value.
TEST(WorkspacePatterns, TakeStringsOfTheTwoShapes) {
    const struct {
        std::string_view json;
        std::vector<std::string> patterns;
    } cases[] = {
        {R"({"workspaces": ["packages/*", 3, null, "apps/web"]})", {"packages/*", "apps/web"}},
        {R"({"workspaces": {"packages": ["apps/*", "libs/core"], "nohoist": ["x"]}})",
         {"apps/*", "libs/core"}},
        {R"({"workspaces": {"packages": "apps/*"}})", {}},
        {R"({"workspaces": "packages/*"})", {}},
        {R"({"workspaces": null})", {}},
        {R"({"name": "x"})", {}},
        {R"(["packages/*"])", {}},
        {R"({"workspaces": ["packages/*")", {}},  // cut short: not JSON
        {"", {}},
        {R"({"workspaces": ["a"], "workspaces": ["b"]})", {"b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(workspace_patterns(c.json), c.patterns) << c.json;
}

// README.md is an entry that is no folder and is skipped; packages/linked is a link to a folder
// and counts as a member, because listed entries are looked at following links; apps-link is a
// link that a pattern's way must not pass through.
TEST(WorkspaceMembers, PatternsListTheFoldersBeforeTheirFirstStar) {
    TempDir dir;
    const fs::path p = dir.path();
    for (const char* folder : {"packages/a/lib", "packages/b", "apps/web", "libs/core", "tools-x"})
        fs::create_directories(p / folder);
    write_text(p / "packages/README.md", "not a folder");
    fs::create_directory_symlink(p / "apps/web", p / "packages/linked");
    fs::create_directory_symlink(p / "apps", p / "apps-link");

    const struct {
        std::string_view pattern;
        std::vector<fs::path> members;
    } cases[] = {
        {"packages/*", {p / "packages/a", p / "packages/b", p / "packages/linked"}},
        {"packages/**", {p / "packages/a", p / "packages/b", p / "packages/linked"}},
        {"packages/*/lib", {p / "packages/a", p / "packages/b", p / "packages/linked"}},
        {"packages//*", {p / "packages/a", p / "packages/b", p / "packages/linked"}},
        {"packages*", {p / "packages/a", p / "packages/b", p / "packages/linked"}},
        {"tools-*", {}},  // no folder is named "tools-"
        {"libs/core", {p / "libs/core"}},
        {"libs/missing", {}},
        {"packages/README.md", {}},
        {"missing/*", {}},
        {"!packages/a", {}},
        {std::string_view("pack\0ages/*", 11), {}},
        // Members lie inside the project: nothing outside it is ever listed.
        {"/etc/*", {}},
        {"/tmp", {}},
        {"../../*", {}},
        {"..", {}},
        {"packages/../../*", {}},
        {"packages/../apps/*", {p / "packages/../apps/web"}},
        // A link on the way to a pattern's folder is never followed; a member named by its last
        // name is looked at as a listed one is.
        {"apps-link/*", {}},
        {"apps-link/web", {}},
        {"packages/linked", {p / "packages/linked"}},
    };
    const FileDescriptor project = open_folder(p);
    for (const auto& c : cases) {
        auto found = folders_matching(project.get(), p, c.pattern);
        ASSERT_TRUE(found) << c.pattern << ": " << found.error().message();
        // Folders come in directory listing order, which the file system decides, so both sides
        // are compared sorted.
        std::sort(found->begin(), found->end());
        EXPECT_EQ(*found, c.members) << c.pattern;
    }
}

TEST(WorkspaceMembers, SortedAndEachOnce) {
    TempDir dir;
    const fs::path p = dir.path();
    for (const char* folder : {"packages/b", "packages/a", "packages/a-b", "apps/web"})
        fs::create_directories(p / folder);
    const auto members = workspace_members(
        open_folder(p).get(), p,
        R"({"workspaces": ["packages/*", "apps/*", "packages/a", "packages/b/"]})");
    // "packages/b/" names the same folder as "packages/b" component by component.
    EXPECT_EQ(members.value(), (std::vector<fs::path>{p / "apps/web", p / "packages/a",
                                                      p / "packages/a-b", p / "packages/b"}));
}

}  // namespace
}  // namespace zavlin
