#include "view/project_git_view.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

using namespace std::chrono;

TEST(ProjectGitView, CopiesTheGitTextsAndAddsActivity) {
    const year_month_day today = 2024y / June / 30;
    const GitInfo git{"git@example.com:a/b.git", "main", "2024-06-25", "Fix the parser", "Ada"};
    EXPECT_EQ(build_project_git_view(git, std::nullopt, today),
              (ProjectGitView{"main", "git@example.com:a/b.git", "2024-06-25", "Fix the parser",
                              "Ada", 5, true}));

    // Without git details only the last-modified date speaks.
    EXPECT_EQ(build_project_git_view(std::nullopt, "2024-06-01", today),
              (ProjectGitView{{}, {}, {}, {}, {}, std::nullopt, true}));
    EXPECT_EQ(build_project_git_view(std::nullopt, std::nullopt, today), ProjectGitView{});

    // A registry written before credentials were dropped shows the remote without them.
    const GitInfo stored{"https://ada:token@example.com/a/b.git", {}, {}, {}, {}};
    EXPECT_EQ(build_project_git_view(stored, std::nullopt, today).remote,
              "https://example.com/a/b.git");
}

}  // namespace
}  // namespace zavlin
