#include "cmd/projects/projects.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/terminal.hpp"

namespace zavlin {
namespace {

ProjectView project(std::string name, std::vector<ProjectRuntimeView> runtimes,
                    std::optional<std::int64_t> days, bool active) {
    ProjectView view;
    view.path = "/dev/" + name;
    view.name = std::move(name);
    view.runtimes = std::move(runtimes);
    view.days_since_commit = days;
    view.active = active;
    return view;
}

ProjectRuntimeView node(std::optional<std::string> declared, std::optional<std::string> resolved,
                        std::optional<std::string> source_kind) {
    ProjectRuntimeView view;
    view.runtime = "node";
    view.declared = std::move(declared);
    view.resolved = std::move(resolved);
    view.source_kind = std::move(source_kind);
    view.satisfied = view.resolved.has_value();
    return view;
}

TEST(ProjectsText, TableInRegistryOrder) {
    ProjectRuntimeView bun;
    bun.runtime = "bun";
    const std::vector<ProjectView> views = {
        project("web", {node("20", "20.18.0", ".nvmrc")}, 3, true),
        project("api", {node("99", std::nullopt, ".zavlinrc")}, 200, false),
        project("tool", {bun}, std::nullopt, false),
    };
    testing::PlainStdout plain;
    EXPECT_EQ(render_projects(views),
              "project  node     source     last commit  path\n"
              "web      20.18.0  .nvmrc     3d           /dev/web\n"
              "api      99 \u2717     .zavlinrc  200d         /dev/api\n"
              "tool     \u2014                   no git       /dev/tool\n"
              "\n3 registered \u00b7 1 active in the last 90 days\n");
    EXPECT_EQ(render_projects({}), "Nothing registered yet. Run `zv scan ~/dev`.\n");
}

TEST(ProjectsText, ColoursOnATerminal) {
    testing::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    testing::StdoutTo to_terminal(terminal.slave());
    const std::vector<ProjectView> views = {
        project("web", {node("20", "20.18.0", ".nvmrc")}, 3, true),
        project("api", {node(std::nullopt, std::nullopt, std::nullopt)}, 200, false),
    };
    const std::string text = render_projects(views);
    for (const std::string_view piece :
         {"\x1b[2m.nvmrc\x1b[0m", "\x1b[1;32m3d\x1b[0m", "\x1b[1;31m \u2717\x1b[0m", " 200d ",
          "\x1b[2m/dev/api\x1b[0m\n"}) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
}

}  // namespace
}  // namespace zavlin
