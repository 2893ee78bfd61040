/*
 * Tests build_project_view and build_project_views by building project records and audit findings
 * in memory, then checking the risk, the rows per runtime, the git and activity fields and the
 * JSON text that come out. Small helpers make ProjectRuntime entries, findings carrying advisories
 * of chosen severities, and a record at /work/app. Every view is judged on the fixed date k_today.
 * The last test works through a real home folder in a temporary directory, with a registry, one
 * installed version and a young security cache.
 */
#include "view/project_view.hpp"

#include <gtest/gtest.h>

#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"
#include "util/path_text.hpp"
#include "view/project_view_json.hpp"

namespace zavlin {
namespace {

using namespace std::chrono_literals;

// A fixed date rather than the real one, so days_since_commit and the activity cutoff give the
// same numbers on every run.
const CalendarDate k_today = *parse_iso_date("2024-06-01");

// The entry gets the "/work/app/.nvmrc" source unless its source kind is global_default, which
// gets no source at all; a null resolved leaves the entry unresolved.
ProjectRuntime runtime(RuntimeKind kind, std::string declared, std::optional<std::string> resolved,
                       SourceKind source_kind = SourceKind::nvmrc) {
    ProjectRuntime entry;
    entry.kind = kind;
    entry.declared = std::move(declared);
    entry.source_kind = source_kind;
    if (source_kind != SourceKind::global_default) entry.source = "/work/app/.nvmrc";
    if (resolved) entry.resolved = *parse_version(*resolved);
    return entry;
}

// An entry with nothing declared and nothing resolved; the RuntimeViews test expects it to get no
// row in the view.
ProjectRuntime undeclared(RuntimeKind kind) {
    ProjectRuntime entry;
    entry.kind = kind;
    return entry;
}

// Each severity adds one advisory to the finding's risk, so {low, high} later shows as "high";
// with no severities the advisory list stays empty.
Finding finding(RuntimeKind kind, std::string_view version, SupportState support,
                std::vector<Severity> severities = {}) {
    Finding f;
    f.kind = kind;
    f.version = *parse_version(version);
    f.support = support;
    f.risk.kind = kind;
    f.risk.version = f.version;
    for (Severity severity : severities)
        f.risk.advisories.push_back(test_support::advisory("A", kind, "*", "", severity));
    return f;
}

// Every record shares one path and name, and a last modification of 2024-05-01, 31 days before
// k_today, which keeps it active when it has no git data.
ProjectRecord record(std::vector<ProjectRuntime> runtimes) {
    ProjectRecord r;
    r.path = "/work/app";
    r.name = "app";
    r.runtimes = std::move(runtimes);
    r.last_modified = "2024-05-01";
    return r;
}

TEST(ProjectView, RiskFromFindingsAndResolution) {
    const std::vector<Finding> findings = {
        finding(RuntimeKind::node, "16.20.2", SupportState::Eol{7}),
        finding(RuntimeKind::bun, "1.1.0", SupportState::Current{},
                {Severity::low, Severity::high}),
        finding(RuntimeKind::node, "18.20.2", SupportState::Maintenance{300}, {Severity::medium}),
        finding(RuntimeKind::deno, "1.40.0", SupportState::Current{}, {Severity::critical}),
        finding(RuntimeKind::yarn, "1.22.0", SupportState::Eol{30}, {Severity::medium}),
        finding(RuntimeKind::pnpm, "8.0.0", SupportState::Unknown{}, {Severity::low}),
    };
    struct Case {
        std::string_view name;
        std::vector<ProjectRuntime> runtimes;
        ProjectRisk risk;
    };
    const Case cases[] = {
        {"nothing declared", {undeclared(RuntimeKind::node)}, ProjectRisk::ok},
        {"no finding", {runtime(RuntimeKind::node, "22", "22.11.0")}, ProjectRisk::ok},
        {"eol", {runtime(RuntimeKind::node, "16", "16.20.2")}, ProjectRisk::eol},
        {"medium alone", {runtime(RuntimeKind::node, "18", "18.20.2")}, ProjectRisk::ok},
        {"low alone", {runtime(RuntimeKind::pnpm, "8", "8.0.0")}, ProjectRisk::ok},
        {"medium with eol support", {runtime(RuntimeKind::yarn, "1", "1.22.0")}, ProjectRisk::eol},
        {"finding of another kind", {runtime(RuntimeKind::pnpm, "16", "16.20.2")}, ProjectRisk::ok},
        {"unresolved outranks eol, in any order",
         {runtime(RuntimeKind::node, "99", std::nullopt),
          runtime(RuntimeKind::node, "16", "16.20.2")},
         ProjectRisk::unresolved},
        {"unresolved after eol",
         {runtime(RuntimeKind::node, "16", "16.20.2"),
          runtime(RuntimeKind::bun, "9", std::nullopt)},
         ProjectRisk::unresolved},
        {"eol node, high bun",
         {runtime(RuntimeKind::node, "16", "16.20.2"), runtime(RuntimeKind::bun, "1.1", "1.1.0")},
         ProjectRisk::vulnerable},
        {"vulnerable outranks unresolved",
         {runtime(RuntimeKind::node, "99", std::nullopt),
          runtime(RuntimeKind::deno, "1", "1.40.0")},
         ProjectRisk::vulnerable},
    };
    // Each case gets a fresh record, and its name goes into the failure message so a broken case
    // is identified.
    for (const Case& c : cases) {
        const ProjectView view = build_project_view(record(c.runtimes), findings, k_today);
        EXPECT_EQ(view.risk, c.risk) << c.name;
    }
}

// The undeclared deno entry gets no row, so four entries give three rows. The unresolved node row
// is unsatisfied and, with no finding, reads "current" and "unknown". The bun row shows EolSoon as
// "eol-soon" and the higher of its two advisories. The global-default pnpm row has no source,
// shows its source kind as "global default" and counts as inherited.
TEST(ProjectView, RuntimeViews) {
    const std::vector<Finding> findings = {
        finding(RuntimeKind::node, "16.20.2", SupportState::Eol{7}),
        finding(RuntimeKind::bun, "1.1.0", SupportState::EolSoon{3},
                {Severity::low, Severity::high}),
    };
    const ProjectView view = build_project_view(
        record({runtime(RuntimeKind::node, "99", std::nullopt), undeclared(RuntimeKind::deno),
                runtime(RuntimeKind::bun, "1.1", "1.1.0"),
                runtime(RuntimeKind::pnpm, "9", "9.1.0", SourceKind::global_default)}),
        findings, k_today);
    const std::vector<ProjectRuntimeView> expected = {
        {"node", "99", std::nullopt, "/work/app/.nvmrc", ".nvmrc", false, false, "current",
         "unknown"},
        {"bun", "1.1", "1.1.0", "/work/app/.nvmrc", ".nvmrc", true, false, "eol-soon", "high"},
        {"pnpm", "9", "9.1.0", std::nullopt, "global default", true, true, "current", "unknown"},
    };
    EXPECT_EQ(view.runtimes, expected);
}

// The last commit, 2024-05-29, is 3 days before 2024-06-01, which gives days_since_commit 3 and an
// active project.
TEST(ProjectView, GitActivityAndCounts) {
    ProjectRecord with_git = record({});
    GitInfo git;
    git.branch = "main";
    git.last_commit_date = "2024-05-29";
    git.last_commit_subject = "Fix it";
    with_git.git = git;
    with_git.workspace_members = {"/work/app/a", "/work/app/b", "/work/app/c"};
    with_git.node_modules_bytes = 4096;
    const ProjectView view = build_project_view(with_git, {}, k_today);
    EXPECT_EQ(view.branch, "main");
    EXPECT_EQ(view.remote, std::nullopt);
    EXPECT_EQ(view.last_commit, "2024-05-29");
    EXPECT_EQ(view.days_since_commit, 3);
    EXPECT_TRUE(view.active);
    EXPECT_EQ(view.workspace_members, 3u);
    EXPECT_EQ(view.node_modules_bytes, 4096u);

    // Without git, activity follows the last modification date.
    struct Case {
        std::optional<std::string> last_modified;
        bool active;
    };
    // From 2024-03-03 to 2024-06-01 is 90 days (31 + 30 + 29), which still counts as active.
    // 2024-03-02, 91 days back, does not. With no modification date the project is never active.
    const Case cases[] = {{"2024-03-03", true}, {"2024-03-02", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        ProjectRecord no_git = record({});
        no_git.last_modified = c.last_modified;
        const ProjectView plain = build_project_view(no_git, {}, k_today);
        EXPECT_EQ(plain.active, c.active) << c.last_modified.value_or("none");
        EXPECT_EQ(plain.days_since_commit, std::nullopt);
    }
}

// With a global-default runtime, no git and no remote, the runtime has no "source" key and the
// project has no branch, remote or commit keys. Missing optionals are dropped rather than written
// as null, while zero counts such as node_modules_bytes are still written.
TEST(ProjectView, JsonLeavesAbsentKeysOut) {
    const ProjectView view = build_project_view(
        record({runtime(RuntimeKind::node, "20", "20.18.0", SourceKind::global_default)}), {},
        k_today);
    const auto text = write_json(view);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({
  "path": "/work/app",
  "name": "app",
  "runtimes": [
    {
      "runtime": "node",
      "declared": "20",
      "resolved": "20.18.0",
      "source_kind": "global default",
      "satisfied": true,
      "inherited": true,
      "support": "current",
      "severity": "unknown"
    }
  ],
  "active": true,
  "node_modules_bytes": 0,
  "workspace_members": 0,
  "risk": "ok"
})");
    ProjectGitView git;
    git.branch = "main";
    // A zero day count is present, so it is written: a key is dropped when its value is absent,
    // not when it is zero. active is a plain bool and appears as false.
    git.days_since_commit = 0;
    const auto git_text = write_json(git, JsonStyle::compact);
    ASSERT_TRUE(git_text);
    EXPECT_EQ(*git_text, R"({"branch":"main","days_since_commit":0,"active":false})");
}

// Both projects share a home where node 16.20.2 is installed. b-app pins 16.20.2 and comes out
// eol; a-app asks for "99" and comes out unresolved.
TEST(ProjectView, ViewsOfTheRegistryWithTheAuditsFindings) {
    test_support::TempDir tmp;
    const auto home = tmp / "zavlin";
    test_support::add_installed(home, RuntimeKind::node, "16.20.2");
    test_support::register_projects(
        home,
        {test_support::project_at(tmp / "dev", "b-app", {{".nvmrc", "16.20.2"}}, "2024-05-01"),
         test_support::project_at(tmp / "dev", "a-app", {{".nvmrc", "99"}})});
    test_support::write_cache_aged(
        home, {{RuntimeKind::node, Schedule{{test_support::line("16", "2024-05-25")}}}}, {}, 60s);
    const RefusingAddress nowhere;  // a fresh cache needs no network
    const auto views =
        build_project_views(test_support::context_for(home, tmp.path(), nowhere.url("")), k_today);
    ASSERT_TRUE(views) << views.error().message();
    ASSERT_EQ(views->size(), 2u);
    EXPECT_EQ((*views)[0].name, "b-app");  // in the registry's order
    EXPECT_EQ((*views)[0].risk, ProjectRisk::eol);
    ASSERT_EQ((*views)[0].runtimes.size(), 1u);
    EXPECT_EQ((*views)[0].runtimes[0].support, "eol");
    // The source is the real .nvmrc path inside the temporary folder, turned to text the same way
    // the view turns it.
    EXPECT_EQ((*views)[0].runtimes[0].source, path_to_text(tmp / "dev/b-app/.nvmrc"));
    EXPECT_EQ((*views)[1].risk, ProjectRisk::unresolved);

    // A truncated projects.json makes the whole build fail rather than yield a partial list.
    test_support::write_text(home / "projects.json", "[");
    EXPECT_FALSE(
        build_project_views(test_support::context_for(home, tmp.path(), nowhere.url("")), k_today));
}

}  // namespace
}  // namespace zavlin
