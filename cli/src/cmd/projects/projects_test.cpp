/*
 * Tests `zv projects` in three ways. It checks the plain table from hand-built views, the colour
 * codes on a pseudo-terminal, and the built program run against a served home. The helpers project
 * and node build the views. node marks a runtime satisfied exactly when it has a resolved version.
 */
#include "cmd/projects/projects.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/audit_fixtures.hpp"
#include "testing/served_home.hpp"
#include "testing/terminal.hpp"

namespace zavlin {
namespace {

// The path is built from `name` before `name` is moved into the view.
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

// The third project has only a bun runtime, so its node cell is the em dash and its source is
// empty. It has no day count, so it reads "no git". Only web is active, so the summary says 1
// active out of 3.
TEST(ProjectsText, TableInRegistryOrder) {
    ProjectRuntimeView bun;
    bun.runtime = "bun";
    const std::vector<ProjectView> views = {
        project("web", {node("20", "20.18.0", ".nvmrc")}, 3, true),
        project("api", {node("99", std::nullopt, ".zavlinrc")}, 200, false),
        project("tool", {bun}, std::nullopt, false),
    };
    // Standard output is made plain, so the expected text holds no colour codes.
    test_support::PlainStdout plain;
    EXPECT_EQ(render_projects(views),
              "project  node     source     last commit  path\n"
              "web      20.18.0  .nvmrc     3d           /dev/web\n"
              "api      99 \u2717     .zavlinrc  200d         /dev/api\n"
              "tool     \u2014                   no git       /dev/tool\n"
              "\n3 registered \u00b7 1 active in the last 90 days\n");
    EXPECT_EQ(render_projects({}), "Nothing registered yet. Run `zv scan ~/dev`.\n");
}

TEST(ProjectsText, ColoursOnATerminal) {
    test_support::PseudoTerminal terminal;
    // Without a pseudo-terminal the colour check cannot run, so the test is skipped.
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    test_support::StdoutTo to_terminal(terminal.slave());
    const std::vector<ProjectView> views = {
        project("web", {node("20", "20.18.0", ".nvmrc")}, 3, true),
        project("api", {node(std::nullopt, std::nullopt, std::nullopt)}, 200, false),
    };
    const std::string text = render_projects(views);
    // Each piece must appear somewhere in the output. They are the dimmed source, the bold green
    // days of an active project and the red " ✗" of a node with nothing declared. The last two are
    // the uncoloured 200d of an inactive project and the dimmed path at the end of its line.
    for (const std::string_view piece :
         {"\x1b[2m.nvmrc\x1b[0m", "\x1b[1;32m3d\x1b[0m", "\x1b[1;31m \u2717\x1b[0m", " 200d ",
          "\x1b[2m/dev/api\x1b[0m\n"}) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
}

// The built program, on a home with a security cache of a chosen age.
using namespace std::chrono_literals;
using test_support::ChildRun;

// An empty home prints the "Nothing registered yet" line, and "[]" with --json. After the installs
// and a security cache written 60 seconds old, the web project declaring 22 in .nvmrc is expected
// to resolve to 22.11.0 with a 0-day commit.
TEST(ProjectsCommand, ListsTheRegisteredProjects) {
    test_support::ServedHome served;
    EXPECT_EQ(served.zavlin({"projects"}).out, "Nothing registered yet. Run `zv scan ~/dev`.\n");
    EXPECT_EQ(served.zavlin({"projects", "--json"}).out, "[]\n");

    served.install_two_nodes();
    test_support::write_cache_aged(
        served.home(),
        {{RuntimeKind::node, Schedule{{test_support::line("22", "2099-04-30", "2098-10-21")}}}}, {},
        60s);
    const ChildRun projects = served.zavlin({"projects"});
    EXPECT_EQ(projects.status, 0) << projects.err;
    EXPECT_EQ(projects.out, fmt::format("project  node     source  last commit  path\n"
                                        "web      22.11.0  .nvmrc  0d           {}\n"
                                        "\n1 registered \u00b7 1 active in the last 90 days\n",
                                        (served.user() / "dev/web").string()));
    const auto listed = nlohmann::ordered_json::parse(served.zavlin({"projects", "--json"}).out);
    ASSERT_EQ(listed.size(), 1u);
    // ordered_json keeps the key order, so the runtime entry is compared as exact text, field
    // order included.
    EXPECT_EQ(
        listed[0]["runtimes"][0].dump(),
        fmt::format(
            R"({{"runtime":"node","declared":"22","resolved":"22.11.0","source":"{}","source_kind":".nvmrc","satisfied":true,"inherited":false,"support":"current","severity":"unknown"}})",
            (served.user() / "dev/web/.nvmrc").string()));
    EXPECT_EQ(listed[0]["risk"], "ok");
}

}  // namespace
}  // namespace zavlin
