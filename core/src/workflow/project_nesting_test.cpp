/*
 * A table-driven check of resolve_nesting. Each case lists found projects out of order, together
 * with the kept projects and their members in path order.
 */
#include "workflow/project_nesting.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// The "/a-b" case needs component order. In plain string order '-' sorts before '/', which would
// put "/a-b" between "/a" and "/a/b" and keep "/a/b". In the last case "/m/x" is absorbed into
// "/m" and never kept, so "/m/x/y" joins "/m" too.
TEST(ProjectNesting, InnerProjectsBecomeMembersOrVanish) {
    const struct {
        std::string_view label;
        std::vector<FoundProject> found;
        std::vector<std::pair<fs::path, std::vector<fs::path>>> kept;  // path, members
    } cases[] = {
        {"a monorepo absorbs its declared members",
         {{"/m/packages/a", {}, {}},
          {"/m", {"/m/packages/a", "/m/packages/b"}, {}},
          {"/m/packages/b", {}, {}}},
         {{"/m", {"/m/packages/a", "/m/packages/b"}}}},
        {"an undeclared project below a monorepo is appended after the declared ones",
         {{"/m", {"/m/packages/b"}, {}}, {"/m/tools/gen", {}, {}}, {"/m/packages/b", {}, {}}},
         {{"/m", {"/m/packages/b", "/m/tools/gen"}}}},
        {"a project below one without workspaces is left out",
         {{"/lib/examples/app", {}, {}}, {"/lib", {}, {}}, {"/other", {}, {}}},
         {{"/lib", {}}, {"/other", {}}}},
        {"sibling names that share a prefix are not nested",
         {{"/a-b", {}, {}}, {"/a", {}, {}}, {"/a/b", {}, {}}},
         {{"/a", {}}, {"/a-b", {}}}},
        {"a folder found twice is kept once",
         {{"/r/p", {}, {}}, {"/r/p/", {}, {}}, {"/r/q", {}, {}}},
         {{"/r/p", {}}, {"/r/q", {}}}},
        {"deeper projects attach to the outermost kept project",
         {{"/m", {"/m/x"}, {}}, {"/m/x", {"/m/x/y"}, {}}, {"/m/x/y", {}, {}}},
         {{"/m", {"/m/x", "/m/x/y"}}}},
    };
    for (const auto& c : cases) {
        const auto kept = resolve_nesting(c.found);
        std::vector<std::pair<fs::path, std::vector<fs::path>>> got;
        for (const auto& project : kept) got.emplace_back(project.path, project.members);
        EXPECT_EQ(got, c.kept) << c.label;
    }
}

}  // namespace
}  // namespace zavlin
