/*
 * Tests compose_audit_report, which turns projects, installed versions and security data
 * (end-of-life lines plus advisories) into prioritized findings, along with data_age_text,
 * next_affected_project and write_json. The helpers build a fixed Node schedule as seen on
 * k_today, projects that each carry one last-commit date, and installed pairs. Every test passes
 * these through compose_audit_report with a 90-day window. It then checks each finding's priority,
 * support state, recommendation, counts and order, and the JSON text. A project counts as active
 * when its last commit falls inside that window, so k_recent makes a project active and k_old
 * makes it dormant.
 */
#include "security/audit_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "security/audit_json.hpp"
#include "testing/audit_fixtures.hpp"

namespace zavlin {
namespace {

using namespace std::chrono_literals;
using test_support::advisory;
using test_support::line;

// The parse result is dereferenced without a check. All day counts in the expected support states,
// such as Eol{7} or EolSoon{90}, are measured from this date.
const CalendarDate k_today = *parse_iso_date("2024-06-01");
constexpr std::string_view k_recent = "2024-05-20";  // within the 90-day window
constexpr std::string_view k_old = "2024-02-02";     // 120 days ago

// Dereferences without a check, so every text passed here must parse as a version.
Version v(std::string_view text) {
    return *parse_version(text);
}

// Node's lines on 2024-06-01: 22 and 20 current (22.11.0 the newest), 18 in maintenance, 16
// ended a week ago, 19 ends today, 21 in 90 days.
SecurityData node_data(std::vector<Advisory> advisories = {}) {
    SecurityData data;
    data.eol[RuntimeKind::node].cycles = {
        line("22", "2027-04-30", "2025-10-21", "22.11.0"),
        line("21", "2024-08-30", "2024-04-01"),
        line("20", "2026-04-30", "2024-10-22", "20.18.0"),
        line("19", "2024-06-01", "2023-04-01"),
        line("18", "2025-04-30", "2023-10-18"),
        line("16", "2024-05-25", "2023-10-18"),
    };
    // Bun's only line ended 152 days before k_today (31+29+31+30+31 in leap-year 2024). With no
    // current bun line, the tests expect bun findings to have no recommendation.
    data.eol[RuntimeKind::bun].cycles = {line("1.0", "2024-01-01")};
    data.advisories = std::move(advisories);
    return data;
}

// The same text fills both declared and resolved. Passing SourceKind::global_default instead of
// the default nvmrc marks the project as inheriting the version.
ProjectRuntime uses(RuntimeKind kind, std::string_view version,
                    SourceKind source = SourceKind::nvmrc) {
    ProjectRuntime runtime;
    runtime.kind = kind;
    runtime.declared = std::string(version);
    runtime.source_kind = source;
    runtime.resolved = v(version);
    return runtime;
}

ProjectRecord project(std::string name, std::string_view commit_date,
                      std::vector<ProjectRuntime> runtimes) {
    ProjectRecord record;
    // The path is built before name is moved into the record; reversing these two lines would read
    // a moved-from string.
    record.path = "/work/" + name;
    record.name = std::move(name);
    GitInfo git;
    git.last_commit_date = std::string(commit_date);
    record.git = git;
    record.runtimes = std::move(runtimes);
    return record;
}

InstalledPair installed(RuntimeKind kind, std::string_view version) {
    return {kind, v(version)};
}

// Renders each finding as "<kind> <version>", e.g. "node 16.20.2", so a test can compare both the
// set and the order of findings in one expression.
std::vector<std::string> finding_names(const AuditReport& report) {
    std::vector<std::string> names;
    for (const Finding& finding : report.findings)
        names.push_back(std::string(runtime_kind_name(finding.kind)) + " " +
                        version_to_string(finding.version));
    return names;
}

TEST(AuditReport, PriorityAndRecommendationOfOneVersion) {
    struct Case {
        std::string_view name;
        std::string_view version;
        std::optional<std::string_view> project_commit;  // a project using it, and its activity
        std::optional<Severity> advisory;  // one advisory fixed by the next patch, when given
        std::optional<FindingPriority> priority;  // none: no finding
        SupportState support;
        std::optional<std::string> recommendation;
    };
    using enum FindingPriority;
    const Case cases[] = {
        {"active project, high advisory", "18.20.2", k_recent, Severity::high,
         active_and_vulnerable, SupportState::Maintenance{333}, "zv install node@18.20.3"},
        {"inactive project, high advisory", "18.20.2", k_old, Severity::high, dormant,
         SupportState::Maintenance{333}, "zv install node@18.20.3"},
        {"inactive project, critical advisory", "18.20.2", k_old, Severity::critical,
         critical_anywhere, SupportState::Maintenance{333}, "zv install node@18.20.3"},
        {"active project, medium advisory", "18.20.2", k_recent, Severity::medium, dormant,
         SupportState::Maintenance{333}, "zv install node@18.20.3"},
        {"line ended last week, active project", "16.20.2", k_recent, std::nullopt,
         active_and_unsupported, SupportState::Eol{7}, "zv install node@22.11.0"},
        {"line ended last week, unused", "16.20.2", std::nullopt, std::nullopt, dormant,
         SupportState::Eol{7}, "zv install node@22.11.0"},
        {"line ends today", "19.9.0", std::nullopt, std::nullopt, losing_support_soon,
         SupportState::EolSoon{0}, "zv install node@22.11.0"},
        {"line ends in 90 days", "21.7.3", k_old, std::nullopt, losing_support_soon,
         SupportState::EolSoon{90}, "zv install node@22.11.0"},
        {"maintenance, no advisory, active project",
         "18.19.0",
         k_recent,
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt},
        {"current, no advisory",
         "22.11.0",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt},
        {"no line of its own, high advisory", "23.1.0", k_recent, Severity::high,
         active_and_vulnerable, SupportState::Unknown{}, "zv install node@23.1.1"},
    };
    // Each case installs its version, uses it in at most one project, and adds at most one
    // advisory that the next patch release resolves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Advisory> advisories;
        if (c.advisory) {
            Version fixed = v(c.version);
            // For "18.20.2" this gives 18.20.3, so the advisory covers "<18.20.3", is patched by
            // ">=18.20.3", and the expected recommendation is that patch release.
            ++fixed.patch;
            advisories.push_back(advisory("CVE-1", RuntimeKind::node,
                                          "<" + version_to_string(fixed),
                                          ">=" + version_to_string(fixed), *c.advisory));
        }
        std::vector<ProjectRecord> projects;
        if (c.project_commit)
            projects.push_back(
                project("app", *c.project_commit, {uses(RuntimeKind::node, c.version)}));
        // The version is always installed, which is why finding.installed is expected true in
        // every case that has a finding.
        const InstalledPair pairs[] = {installed(RuntimeKind::node, c.version)};
        const AuditReport report =
            compose_audit_report(projects, pairs, node_data(advisories), 90, k_today);
        // Versions that are neither ended, ending within 90 days, nor hit by an advisory produce
        // no finding at all.
        if (!c.priority) {
            EXPECT_TRUE(report.findings.empty());
            continue;
        }
        ASSERT_EQ(report.findings.size(), 1u);
        const Finding& finding = report.findings[0];
        EXPECT_EQ(finding.priority, *c.priority);
        EXPECT_EQ(finding.support, c.support);
        EXPECT_EQ(finding.recommendation, c.recommendation);
        EXPECT_TRUE(finding.installed);
        // Only a k_recent commit counts. A k_old project, or no project at all, leaves
        // active_projects at 0.
        EXPECT_EQ(finding.active_projects, c.project_commit == k_recent ? 1u : 0u);
        EXPECT_EQ(finding.risk.advisories.size(), c.advisory ? 1u : 0u);
    }
}

// The advisory's patched ranges both lie in later lines, so installed 16.20.2 cannot stay on its
// own line. The test expects the 18.19.1 bound, rather than 20.11.1 or the usual 22.11.0, as both
// the major-upgrade target and the recommendation. The bun line ended 152 days ago and has no
// current successor, so it gets no recommendation and no default move.
TEST(AuditReport, UpgradeTargetsAndLinesWithoutSuccessor) {
    // A fix only in a later major line, and an ended bun line with no current line at all.
    const std::vector<Advisory> advisories = {
        advisory("CVE-2", RuntimeKind::node, "<18.19.1", ">=18.19.1 || >=20.11.1", Severity::low)};
    const InstalledPair pairs[] = {installed(RuntimeKind::node, "16.20.2"),
                                   installed(RuntimeKind::bun, "1.0.36")};
    // There are no projects, so both findings come from installed versions alone.
    const AuditReport report = compose_audit_report({}, pairs, node_data(advisories), 90, k_today);
    ASSERT_EQ(finding_names(report), (std::vector<std::string>{"node 16.20.2", "bun 1.0.36"}));
    EXPECT_EQ(report.findings[0].risk.requires_major_upgrade, v("18.19.1"));
    EXPECT_EQ(report.findings[0].recommendation, "zv install node@18.19.1");
    EXPECT_EQ(report.findings[1].support, SupportState(SupportState::Eol{152}));
    EXPECT_EQ(report.findings[1].recommendation, std::nullopt);
    EXPECT_FALSE(report.findings[1].also_set_default);
}

// The project's version is not installed, yet it still yields a finding marked as not installed
// and counts toward the examined totals.
TEST(AuditReport, UsedButNotInstalledVersionsAreReportedToo) {
    const auto projects = {project("app", k_recent, {uses(RuntimeKind::node, "16.20.2")})};
    const AuditReport report = compose_audit_report(projects, {}, node_data(), 90, k_today);
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_FALSE(report.findings[0].installed);
    EXPECT_EQ(report.projects_examined, 1u);
    EXPECT_EQ(report.versions_examined, 1u);
}

// Active projects come first and ties are broken by name. Both projects are listed b before a, so
// the expected order can never come from input order alone.
TEST(AuditReport, AffectedProjectsActiveFirstThenByName) {
    struct Case {
        std::string_view b_commit;
        std::string_view a_commit;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {k_old, k_recent, {"a", "b"}},
        {k_recent, k_recent, {"a", "b"}},
        {k_recent, k_old, {"b", "a"}},
    };
    for (const Case& c : cases) {
        const std::vector<ProjectRecord> projects = {
            project("b", c.b_commit, {uses(RuntimeKind::node, "16.20.2")}),
            project("a", c.a_commit, {uses(RuntimeKind::node, "16.20.2")}),
        };
        const AuditReport report = compose_audit_report(projects, {}, node_data(), 90, k_today);
        ASSERT_EQ(report.findings.size(), 1u);
        std::vector<std::string> names;
        for (const AffectedProject& p : report.findings[0].projects) names.push_back(p.name);
        EXPECT_EQ(names, c.order);
    }
}

// Runtimes taken from the global default mark their projects as inherited. Node has a
// recommendation, so its finding also asks to move the default.
TEST(AuditReport, InheritedDefaultsAskToMoveTheDefault) {
    const std::vector<ProjectRecord> projects = {
        project("app", k_recent, {uses(RuntimeKind::node, "16.20.2", SourceKind::global_default)}),
        project("bunny", k_recent, {uses(RuntimeKind::bun, "1.0.36", SourceKind::global_default)}),
    };
    const AuditReport report = compose_audit_report(projects, {}, node_data(), 90, k_today);
    ASSERT_EQ(finding_names(report), (std::vector<std::string>{"node 16.20.2", "bun 1.0.36"}));
    const Finding& node = report.findings[0];
    EXPECT_EQ(node.inherited_projects, 1u);
    EXPECT_TRUE(node.projects[0].inherited);
    EXPECT_TRUE(node.also_set_default);
    // No current bun line, so no recommendation and nothing to move the default to.
    EXPECT_EQ(report.findings[1].inherited_projects, 1u);
    EXPECT_FALSE(report.findings[1].also_set_default);
}

// without_advisory_source lists each kind once, in first-seen order, for kinds that a project
// declares and that appear in the expected results. Pnpm and a deno entry with no declared version
// are expected not to appear.
TEST(AuditReport, KindsWithoutAdvisorySource) {
    ProjectRuntime declared_bun;
    declared_bun.kind = RuntimeKind::bun;
    // Only declared is set, so resolved stays empty, matching a declaration that no installed
    // version satisfies.
    declared_bun.declared = "1.1";  // declared, nothing installed satisfies it
    ProjectRuntime undeclared_deno;
    undeclared_deno.kind = RuntimeKind::deno;
    struct Case {
        std::string_view name;
        std::vector<ProjectRecord> projects;
        std::vector<RuntimeKind> expected;
    };
    const Case cases[] = {
        {"bun declared", {project("b", k_recent, {declared_bun})}, {RuntimeKind::bun}},
        {"pnpm only, undeclared kinds",
         {project("p", k_recent, {uses(RuntimeKind::pnpm, "9.1.0"), undeclared_deno})},
         {}},
        {"deno first seen",
         {project("d", k_recent, {uses(RuntimeKind::deno, "1.40.0")}),
          project("b", k_recent, {declared_bun, uses(RuntimeKind::deno, "1.41.0")})},
         {RuntimeKind::deno, RuntimeKind::bun}},
    };
    for (const Case& c : cases) {
        const AuditReport report = compose_audit_report(c.projects, {}, node_data(), 90, k_today);
        EXPECT_EQ(report.without_advisory_source, c.expected) << c.name;
    }
}

// Each "=" range hits exactly one used version. The expected order puts the critical 21.0.0 first.
// Among the high ones, 22.0.0 with two projects comes next. Then node comes before bun, and lower
// node versions come before higher ones.
TEST(AuditReport, FindingsOfEqualPriorityBySeverityProjectsKindAndVersion) {
    const std::vector<Advisory> advisories = {
        advisory("A", RuntimeKind::node, "=20.11.1", "", Severity::high),
        advisory("B", RuntimeKind::bun, "=1.1.0", "", Severity::high),
        advisory("C", RuntimeKind::node, "=18.19.0", "", Severity::high),
        advisory("D", RuntimeKind::node, "=22.0.0", "", Severity::high),
        advisory("E", RuntimeKind::node, "=21.0.0", "", Severity::critical),
    };
    const std::vector<ProjectRecord> projects = {
        project("one", k_recent,
                {uses(RuntimeKind::node, "20.11.1"), uses(RuntimeKind::bun, "1.1.0")}),
        project("two", k_recent, {uses(RuntimeKind::node, "18.19.0")}),
        project("three", k_recent, {uses(RuntimeKind::node, "22.0.0")}),
        project("four", k_recent, {uses(RuntimeKind::node, "22.0.0")}),
        project("five", k_recent, {uses(RuntimeKind::node, "21.0.0")}),
    };
    const AuditReport report =
        compose_audit_report(projects, {}, node_data(advisories), 90, k_today);
    EXPECT_EQ(finding_names(report),
              (std::vector<std::string>{"node 21.0.0", "node 22.0.0", "node 18.19.0",
                                        "node 20.11.1", "bun 1.1.0"}));
}

// Each age is truncated to whole units below the next unit. For example 3599s gives 59 minutes and
// 86399s gives 23 hours. Anything under 60s reads "just now" and a missing age reads "never". The
// number is printed with the plural unit even when it is 1.
TEST(AuditReport, DataAgeInWords) {
    struct Case {
        std::optional<std::chrono::nanoseconds> age;
        std::string_view text;
    };
    const Case cases[] = {
        {std::nullopt, "never"},
        {0s, "just now"},
        {59s, "just now"},
        {59s + 999999999ns, "just now"},
        {60s, "1 minutes ago"},
        {61s, "1 minutes ago"},
        {3599s, "59 minutes ago"},
        {3600s, "1 hours ago"},
        {86399s, "23 hours ago"},
        {86400s, "1 days ago"},
        {86400s * 40 + 5s, "40 days ago"},
    };
    for (const Case& c : cases) EXPECT_EQ(data_age_text(c.age), c.text) << c.text;
}

// There are three findings: node 16.20.2 (used only by a dormant project), node 19.9.0 (ends
// today, used by x and y) and bun 1.0.3 (line ended, used by active y). The expected walk, y then
// x, y, skips the dormant finding. It also shows bun's active-and-unsupported finding coming
// before the losing-support-soon one, with projects sorted by name inside each.
TEST(AuditReport, WalkOverProjectsAtRiskSkipsDormantFindings) {
    const std::vector<ProjectRecord> projects = {
        project("old", k_old, {uses(RuntimeKind::node, "16.20.2")}),
        project("x", k_recent, {uses(RuntimeKind::node, "19.9.0")}),
        project("y", k_recent,
                {uses(RuntimeKind::node, "19.9.0"), uses(RuntimeKind::bun, "1.0.3")}),
    };
    const AuditReport report = compose_audit_report(projects, {}, node_data(), 90, k_today);
    ASSERT_EQ(report.findings.size(), 3u);  // bun 1.0.3 is active-and-unsupported
    std::vector<std::string> walked;
    AffectedProjectCursor cursor;
    // A default-constructed cursor starts at the first finding, and the loop ends when
    // next_affected_project returns null.
    while (const AffectedProject* p = next_affected_project(report, cursor))
        walked.push_back(p->name);
    EXPECT_EQ(walked, (std::vector<std::string>{"y", "x", "y"}));
}

TEST(AuditReport, JsonForm) {
    Advisory scored = advisory("CVE-2024-1", RuntimeKind::node, "<16.20.3", "", Severity::high);
    scored.cvss_score = 7.3f;
    scored.url = "https://example.invalid/CVE-2024-1";
    const auto projects = {project("app", k_recent, {uses(RuntimeKind::node, "16.20.2")})};
    AuditReport report = compose_audit_report(projects, {}, node_data({scored}), 90, k_today);
    // Clearing data_error and the recommendation makes the expected text independent of those
    // values. An absent data_error leaves no "data_error" key at all.
    report.data_error = std::nullopt;
    ASSERT_EQ(report.findings.size(), 1u);
    report.findings[0].recommendation = std::nullopt;
    const auto text = write_json(report);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({
  "findings": [
    {
      "priority": "active-and-vulnerable",
      "kind": "node",
      "version": "16.20.2",
      "support": {
        "state": "eol",
        "days_since": 7
      },
      "risk": {
        "kind": "node",
        "version": "16.20.2",
        "advisories": [
          {
            "id": "CVE-2024-1",
            "kind": "node",
            "summary": "no description published",
            "url": "https://example.invalid/CVE-2024-1",
            "severity": "high",
            "cvss_score": 7.3,
            "vulnerable": "<16.20.3",
            "patched": ""
          }
        ]
      },
      "projects": [
        {
          "path": "/work/app",
          "name": "app",
          "active": true,
          "inherited": false
        }
      ],
      "active_projects": 1,
      "inherited_projects": 0,
      "installed": false,
      "recommendation": null,
      "also_set_default": false
    }
  ],
  "without_advisory_source": [],
  "projects_examined": 1,
  "versions_examined": 1,
  "data_age": "never"
})");
    // Once set, data_error is expected right after data_age as the last key of the object.
    report.data_error = "network error";
    const auto with_error = write_json(report);
    ASSERT_TRUE(with_error);
    EXPECT_NE(with_error->find("\"data_age\": \"never\",\n  \"data_error\": \"network error\"\n}"),
              std::string::npos);
}

}  // namespace
}  // namespace zavlin
