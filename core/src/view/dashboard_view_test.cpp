/*
 * Tests `compose_dashboard` against hand-built findings and registries, and `build_dashboard`
 * against a temporary home directory. `finding()` builds a `Finding` with one advisory per given
 * severity. Each of its affected projects is active exactly when its path starts with "/active",
 * and `active_projects` counts those paths. `registry_with()` makes one record per last-modified
 * value, at paths /p0, /p1 and onward. All activity is judged against the fixed `k_today`, so the
 * counts do not depend on when the tests run.
 */
#include "view/dashboard_view.hpp"

#include <gtest/gtest.h>

#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "view/dashboard_json.hpp"

namespace zavlin {
namespace {

using namespace std::chrono_literals;

const CalendarDate k_today = *parse_iso_date("2024-06-01");

Finding finding(FindingPriority priority, RuntimeKind kind, std::string_view version,
                SupportState support, std::vector<Severity> severities,
                std::vector<std::string> project_paths = {}) {
    Finding f;
    f.priority = priority;
    f.kind = kind;
    f.version = *parse_version(version);
    f.support = support;
    f.risk.kind = kind;
    f.risk.version = f.version;
    for (Severity severity : severities)
        f.risk.advisories.push_back(test_support::advisory("A", kind, "*", "", severity));
    for (std::string& path : project_paths) {
        const bool active = path.starts_with("/active");
        // The project name is the text after the last '/', so "/active/a" gives "a"; the activity
        // flag follows the "/active" prefix.
        f.projects.push_back({path, path.substr(path.rfind('/') + 1), active, false});
        if (active) ++f.active_projects;
    }
    return f;
}

ProjectRegistry registry_with(std::vector<std::optional<std::string>> last_modified) {
    ProjectRegistry registry;
    for (std::size_t index = 0; index < last_modified.size(); ++index) {
        ProjectRecord record;
        record.path = "/p" + std::to_string(index);
        record.name = "p";
        // `std::nullopt` gives a record with no modification date, which the activity count in
        // `compose_dashboard` does not treat as active.
        record.last_modified = last_modified[index];
        registry.projects.push_back(record);
    }
    return registry;
}

TEST(Dashboard, NothingFound) {
    AuditReport report;
    report.data_age = "never";
    SetupStatus setup;
    setup.stale_cache = true;
    Config config;
    config.defaults[RuntimeKind::node] = "22";
    const DashboardView view =
        compose_dashboard(report, ProjectRegistry{}, setup, {2, 0, 0, 0, 1}, config, k_today,
                          DashboardRules::command_line, false);
    EXPECT_EQ(view.projects, 0u);
    EXPECT_EQ(view.active_projects, 0u);
    EXPECT_TRUE(view.needs_scan);
    EXPECT_FALSE(view.headline);
    EXPECT_TRUE(view.timeline.empty());
    // Only node has a configured default ("22"); the other kinds get `std::nullopt`.
    const std::vector<FamilySummary> families = {{"node", 2, "22"},
                                                 {"bun", 0, std::nullopt},
                                                 {"deno", 0, std::nullopt},
                                                 {"pnpm", 0, std::nullopt},
                                                 {"yarn", 1, std::nullopt}};
    EXPECT_EQ(view.families, families);
    const auto json = write_json(view);
    ASSERT_TRUE(json);
    // The expected text has no "headline", no "data_error" and no "default" for the kinds without
    // one, because empty optionals are left out. "stale_cache" is true because command-line rules
    // copy it from `setup`.
    EXPECT_EQ(*json, R"({
  "projects": 0,
  "active_projects": 0,
  "projects_at_risk": 0,
  "versions_at_risk": 0,
  "critical": 0,
  "high": 0,
  "eol_versions": 0,
  "timeline": [],
  "families": [
    {
      "runtime": "node",
      "installed": 2,
      "default": "22"
    },
    {
      "runtime": "bun",
      "installed": 0
    },
    {
      "runtime": "deno",
      "installed": 0
    },
    {
      "runtime": "pnpm",
      "installed": 0
    },
    {
      "runtime": "yarn",
      "installed": 1
    }
  ],
  "data_age": "never",
  "needs_scan": true,
  "shims_installed": false,
  "configured": false,
  "stale_cache": true
})");
}

TEST(Dashboard, CountsHeadlineAndTimeline) {
    using enum FindingPriority;
    AuditReport report;
    // Three findings are non-dormant. The last two are dormant but still feed `critical`, `high`,
    // `eol_versions` and the timeline.
    report.findings = {
        finding(active_and_vulnerable, RuntimeKind::node, "18.20.2", SupportState::EolSoon{30},
                {Severity::low, Severity::critical}, {"/active/a", "/old/b"}),
        finding(active_and_unsupported, RuntimeKind::node, "16.20.2", SupportState::Eol{12}, {},
                {"/active/a"}),
        finding(losing_support_soon, RuntimeKind::deno, "1.40.0", SupportState::Maintenance{80},
                {Severity::high}),
        finding(dormant, RuntimeKind::bun, "1.0.0", SupportState::Eol{3}, {Severity::high},
                {"/old/c"}),
        finding(dormant, RuntimeKind::pnpm, "8.0.0", SupportState::Current{}, {Severity::critical}),
    };
    report.findings[0].recommendation = "zv install node@18.20.3";
    report.findings[0].also_set_default = true;
    report.data_age = "3 hours ago";
    report.data_error = "offline";
    SetupStatus setup;
    setup.shims_installed = true;
    setup.configured = true;
    const DashboardView view =
        compose_dashboard(report, registry_with({"2024-05-30", "2023-01-01", std::nullopt}), setup,
                          {}, Config{}, k_today, DashboardRules::command_line, false);

    EXPECT_EQ(view.projects, 3u);
    // Only "2024-05-30" falls within the activity window; the 2023 date and the missing date do
    // not.
    EXPECT_EQ(view.active_projects, 1u);
    EXPECT_EQ(view.projects_at_risk, 2u);  // /active/a counted once; /old/c is dormant
    EXPECT_EQ(view.versions_at_risk, 3u);
    // `critical` counts finding 0 (low plus critical, so critical is highest) and the dormant pnpm
    // finding; `high` counts deno and the dormant bun finding; `eol_versions` counts node 16 and
    // bun.
    EXPECT_EQ(view.critical, 2u);
    EXPECT_EQ(view.high, 2u);
    EXPECT_EQ(view.eol_versions, 2u);
    // The headline comes from the first finding: 2 projects, of which only "/active/a" is active,
    // and its recommendation and `also_set_default` are copied unchanged.
    EXPECT_EQ(view.headline,
              (HeadlineView{"node 18.20.2 has a critical severity vulnerability",
                            "2 project(s) resolve to it, 1 of them worked on in the last 90 days.",
                            "zv install node@18.20.3", "critical", true}));
    // `EolSoon{30}` gives 30, `Eol{12}` gives -12, `Maintenance{80}` gives 80 and `Current` gives
    // no value; the last field is each finding's project count.
    const std::vector<TimelineEntry> timeline = {{"node", "18.20.2", "eol-soon", 30, 2},
                                                 {"node", "16.20.2", "eol", -12, 1},
                                                 {"deno", "1.40.0", "maintenance", 80, 0},
                                                 {"bun", "1.0.0", "eol", -3, 1},
                                                 {"pnpm", "8.0.0", "current", std::nullopt, 0}};
    EXPECT_EQ(view.timeline, timeline);
    EXPECT_EQ(view.data_error, "offline");
    EXPECT_FALSE(view.needs_scan);
    EXPECT_TRUE(view.shims_installed);
    EXPECT_TRUE(view.configured);
    // `setup.stale_cache` is false by default, and command-line rules copy it.
    EXPECT_FALSE(view.stale_cache);

    const auto entry = write_json(view.timeline[4], JsonStyle::compact);
    ASSERT_TRUE(entry);
    // Compact style, with "days_left" missing because the current state leaves it empty.
    EXPECT_EQ(*entry, R"({"runtime":"pnpm","version":"8.0.0","state":"current","projects":0})");
}

TEST(Dashboard, HeadlineTitlesByPriority) {
    using enum FindingPriority;
    struct Case {
        FindingPriority priority;
        std::vector<Severity> severities;
        std::string_view title;
    };
    // Each case puts a dormant node finding first, so the headline must skip it. Its bun finding
    // has `SupportState::Unknown`, so the title depends on the priority alone.
    const Case cases[] = {
        {active_and_vulnerable, {Severity::high}, "bun 1.1.0 has a high severity vulnerability"},
        {active_and_unsupported, {}, "bun 1.1.0 no longer receives security patches"},
        {critical_anywhere, {Severity::critical}, "bun 1.1.0 has a critical vulnerability"},
        {losing_support_soon, {}, "bun 1.1.0 loses security support soon"},
    };
    for (const Case& c : cases) {
        AuditReport report;
        report.findings = {
            finding(dormant, RuntimeKind::node, "1.0.0", SupportState::Eol{1}, {}),
            finding(c.priority, RuntimeKind::bun, "1.1.0", SupportState::Unknown{}, c.severities)};
        const DashboardView view = compose_dashboard(report, registry_with({}), {}, {}, Config{},
                                                     k_today, DashboardRules::command_line, false);
        ASSERT_TRUE(view.headline);
        EXPECT_EQ(view.headline->title, c.title);
        // These findings have no project paths and no recommendation, so the detail is the
        // no-project sentence and `command` is empty.
        EXPECT_EQ(view.headline->detail, "Installed, but no registered project uses it.");
        EXPECT_EQ(view.headline->command, std::nullopt);
    }
    // Only dormant findings: no headline, nothing at risk, but the timeline and counts see them.
    AuditReport dormant_only;
    dormant_only.findings = {finding(dormant, RuntimeKind::node, "16.0.0", SupportState::Eol{9},
                                     {Severity::high}, {"/active/x"})};
    const DashboardView view = compose_dashboard(dormant_only, registry_with({}), {}, {}, Config{},
                                                 k_today, DashboardRules::command_line, false);
    EXPECT_FALSE(view.headline);
    EXPECT_EQ(view.versions_at_risk, 0u);
    EXPECT_EQ(view.projects_at_risk, 0u);
    EXPECT_EQ(view.high, 1u);
    EXPECT_EQ(view.eol_versions, 1u);
    EXPECT_EQ(view.timeline.size(), 1u);
}

// The desktop counts the projects of every finding, dormant ones too (the same folder once,
// however it is written), and takes stale_cache from the security data rather than shim.stale.
TEST(Dashboard, DesktopRulesCountDormantProjectsAndTheDataStaleness) {
    using enum FindingPriority;
    AuditReport report;
    // Desktop rules see "/old/x", "/old/y" and "/old/x/"; the first and last are the same folder,
    // which gives 2. Command-line rules see only "/old/x/" from the non-dormant finding, which
    // gives 1.
    report.findings = {finding(dormant, RuntimeKind::node, "16.0.0", SupportState::Eol{9},
                               {Severity::high}, {"/old/x", "/old/y"}),
                       finding(losing_support_soon, RuntimeKind::pnpm, "8.0.0",
                               SupportState::EolSoon{3}, {}, {"/old/x/"})};
    SetupStatus setup;
    setup.stale_cache = true;
    const DashboardView desktop = compose_dashboard(report, registry_with({}), setup, {}, Config{},
                                                    k_today, DashboardRules::desktop, false);
    EXPECT_EQ(desktop.projects_at_risk, 2u);
    // Desktop rules ignore `setup.stale_cache` (true) and take `security_stale` (false).
    EXPECT_FALSE(desktop.stale_cache);
    // With `security_stale` true, the flag is set even though `SetupStatus` is default-built.
    EXPECT_TRUE(compose_dashboard(report, registry_with({}), SetupStatus{}, {}, Config{}, k_today,
                                  DashboardRules::desktop, true)
                    .stale_cache);

    const DashboardView command_line =
        compose_dashboard(report, registry_with({}), setup, {}, Config{}, k_today,
                          DashboardRules::command_line, false);
    EXPECT_EQ(command_line.projects_at_risk, 1u);
    EXPECT_TRUE(command_line.stale_cache);
}

TEST(Dashboard, BuiltFromAHome) {
    test_support::TempDir tmp;
    const auto home = tmp / "zavlin";
    // Two node versions are installed, so `families[0].installed` must be 2.
    test_support::add_installed(home, RuntimeKind::node, "16.20.2");
    test_support::add_installed(home, RuntimeKind::node, "22.11.0");
    // The cache is written 120 seconds old, which the test expects to show as "2 minutes ago" in
    // `data_age`.
    test_support::write_cache_aged(
        home, {{RuntimeKind::node, Schedule{{test_support::line("16", "2024-05-25")}}}}, {}, 120s);
    // While `build_dashboard` runs, HOME points at the temporary directory and SHELL at zsh.
    const ScopedEnv scoped_home("HOME", tmp.path().string());
    const ScopedEnv scoped_shell("SHELL", "/bin/zsh");
    const RefusingAddress nowhere;
    // The context's URL comes from `RefusingAddress`; the empty `data_error` expected below shows
    // that the aged cache is used and no failed refresh is reported.
    const auto view = build_dashboard(test_support::context_for(home, tmp.path(), nowhere.url("")),
                                      k_today, DashboardRules::command_line);
    ASSERT_TRUE(view) << view.error().message();
    EXPECT_TRUE(view->needs_scan);
    EXPECT_EQ(view->families[0].installed, 2u);
    // The test expects one eol finding, from the cached node schedule line "16" that covers
    // 16.20.2.
    EXPECT_EQ(view->eol_versions, 1u);
    EXPECT_EQ(view->versions_at_risk, 0u);  // installed, unused: dormant
    EXPECT_EQ(view->data_age, "2 minutes ago");
    EXPECT_FALSE(view->data_error);
}

}  // namespace
}  // namespace zavlin
