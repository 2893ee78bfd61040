/*
 * Tests the audit command's pieces and the built program. It checks fail_on_triggered at each
 * level and audit_exit_status with and without data. It also checks plain and coloured rendering
 * of the report and footnotes. End-to-end runs against in-process feeds verify caching, forced
 * refresh and offline behaviour. Helpers build node findings with one advisory per requested
 * severity, plus numbered projects.
 */
#include "cmd/security/audit.hpp"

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

// The risk copies the finding's kind and version. Each severity adds one advisory whose id is
// "CVE-" followed by the severity name, such as "CVE-high". The version is dereferenced after
// parsing, so each test version must parse.
Finding finding(FindingPriority priority, std::string_view version, SupportState support,
                std::vector<Severity> severities = {}) {
    Finding f;
    f.priority = priority;
    f.kind = RuntimeKind::node;
    f.version = *parse_version(version);
    f.support = support;
    f.risk.kind = f.kind;
    f.risk.version = f.version;
    for (Severity severity : severities)
        f.risk.advisories.push_back(test_support::advisory(
            "CVE-" + std::string(severity_name(severity)), f.kind, "*", "", severity));
    return f;
}

// Projects are named p1 to pN under /dev/. The first `inherited` of them inherit the default, and
// active_projects is 1 whenever there is at least one project.
void add_projects(Finding& f, std::size_t count, std::size_t inherited = 0) {
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = "p" + std::to_string(index + 1);
        const bool inherits = index < inherited;
        f.projects.push_back({"/dev/" + name, name, index == 0, inherits});
    }
    f.active_projects = count > 0 ? 1 : 0;
    f.inherited_projects = inherited;
}

TEST(AuditFailOn, LevelsAgainstFindings) {
    using enum FailOn;
    using enum FindingPriority;
    const auto only = [](Finding f) { return std::vector<Finding>{std::move(f)}; };
    struct Case {
        std::string_view name;
        std::vector<Finding> findings;
        std::vector<FailOn> triggered;  // the levels that fail; every other level passes
    };
    // Only the highest severity counts. "medium and unknown" fires at medium and low, and unknown
    // alone fires nothing. EolSoon fires nothing; Eol fires only eol, even when the finding is
    // dormant.
    const Case cases[] = {
        {"no findings", {}, {}},
        {"unknown severity only",
         only(finding(dormant, "18.0.0", SupportState::Current{}, {Severity::unknown})),
         {}},
        {"low", only(finding(dormant, "18.0.0", SupportState::Current{}, {Severity::low})), {low}},
        {"medium and unknown",
         only(finding(dormant, "18.0.0", SupportState::Current{},
                      {Severity::unknown, Severity::medium})),
         {medium, low}},
        {"high",
         only(finding(active_and_vulnerable, "18.0.0", SupportState::Current{}, {Severity::high})),
         {high, medium, low}},
        {"critical, dormant",
         only(finding(critical_anywhere, "18.0.0", SupportState::Current{}, {Severity::critical})),
         {critical, high, medium, low}},
        {"eol-soon", only(finding(losing_support_soon, "18.0.0", SupportState::EolSoon{5})), {}},
        {"eol, dormant and hidden", only(finding(dormant, "16.0.0", SupportState::Eol{5})), {eol}},
    };
    for (const Case& c : cases) {
        // Every level is tried against every case, so any level missing from `triggered` is
        // asserted to pass.
        for (const FailOn level : {critical, high, medium, low, eol, never}) {
            const bool expected =
                std::find(c.triggered.begin(), c.triggered.end(), level) != c.triggered.end();
            EXPECT_EQ(fail_on_triggered(c.findings, level), expected)
                << c.name << " at " << fail_on_text(level);
        }
    }
}

TEST(AuditFailOn, ExitStatus) {
    // `none` has neither advisories nor schedules, so it counts as no data. One empty node
    // schedule in `some` is enough to count as data.
    SecurityData none;
    SecurityData some;
    some.eol[RuntimeKind::node] = Schedule{};
    AuditReport clean;
    AuditReport eol_found;
    eol_found.findings = {finding(FindingPriority::dormant, "16.0.0", SupportState::Eol{5})};
    struct Case {
        std::string_view name;
        const AuditReport& report;
        const SecurityData& data;
        bool json;
        FailOn level;
        ExitStatus status;
    };
    // "no data, json, never" is 0 because JSON with never skips the early failure and the never
    // level itself always passes.
    const Case cases[] = {
        {"clean", clean, some, false, FailOn::eol, 0},
        {"clean json", clean, some, true, FailOn::high, 0},
        {"eol met", eol_found, some, false, FailOn::eol, 1},
        {"eol met, json", eol_found, some, true, FailOn::eol, 1},
        {"eol not asked", eol_found, some, true, FailOn::critical, 0},
        {"no data, human report", clean, none, false, FailOn::never, 1},
        {"no data, json, never", clean, none, true, FailOn::never, 0},
        // Nothing was checked, so a gate asking for any level fails.
        {"no data, json, eol", clean, none, true, FailOn::eol, 1},
        {"no data, json, low", clean, none, true, FailOn::low, 1},
    };
    for (const Case& c : cases) {
        Audit args;
        args.json = c.json;
        args.fail_on = c.level;
        EXPECT_EQ(audit_exit_status(c.report, c.data, args), c.status) << c.name;
    }
}

TEST(AuditText, FindingsBySection) {
    using enum FindingPriority;
    AuditReport report;
    report.projects_examined = 6;
    report.data_age = "3 hours ago";

    Finding vulnerable = finding(active_and_vulnerable, "18.20.2", SupportState::Maintenance{333},
                                 {Severity::high, Severity::low});
    vulnerable.risk.advisories[0].summary = "Request smuggling";
    vulnerable.risk.advisories[0].url = "https://example.invalid/1";
    // Five projects, two of them inheriting. The expected text marks p1 and p2, lists up to p3,
    // adds "and 2 more", and counts "2 inherit".
    add_projects(vulnerable, 5, 2);
    vulnerable.recommendation = "zv install node@18.20.3";
    vulnerable.also_set_default = true;

    Finding unused = finding(losing_support_soon, "19.9.0", SupportState::EolSoon{12});
    unused.recommendation = "zv install node@22.11.0";
    // This version overflows the ten-column pad, and EolSoon{0} still renders as "EOL in 0d".
    Finding long_version =
        finding(losing_support_soon, "1.2.3-beta.10", SupportState::EolSoon{0}, {Severity::medium});
    add_projects(long_version, 1);
    Finding old = finding(dormant, "16.20.2", SupportState::Eol{40});
    report.findings = {vulnerable, unused, long_version, old};
    report.versions_examined = report.findings.size();

    // Inside this scope the expected text carries no escape codes.
    test_support::PlainStdout plain;
    // The advisories here have no summary, and the expected lines show "no description published"
    // for them. The unknown severity badge leaves a trailing space after "EOL in 12d".
    const std::string shown_part =
        "zavlin audit\n"
        "6 projects, 4 runtime versions examined \u00b7 data fetched 3 hours ago\n"
        "\n"
        "active project, known vulnerability\n"
        "  node 18.20.2    maintenance high\n"
        "      high CVE-high Request smuggling\n"
        "      https://example.invalid/1\n"
        "      low CVE-low no description published\n"
        "      p1 /dev/p1 (inherits the default)\n"
        "      p2 /dev/p2 (inherits the default)\n"
        "      p3 /dev/p3\n"
        "      and 2 more\n"
        "      1 of 5 worked on in the last 90 days, 2 inherit the global default\n"
        "      \u2192 zv install node@18.20.3\n"
        "      \u2192 zv use node@18.20.3  (2 project(s) inherit the default and are fixed by "
        "this alone)\n"
        "\n"
        "losing security support soon\n"
        "  node 19.9.0     EOL in 12d \n"
        "      not used by any registered project\n"
        "      \u2192 zv install node@22.11.0\n"
        "\n"
        "  node 1.2.3-beta.10 EOL in 0d medium\n"
        "      medium CVE-medium no description published\n"
        "      p1 /dev/p1\n"
        "      1 of 1 worked on in the last 90 days\n"
        "\n";
    // Without `all`, the single dormant finding is counted in the hidden line; with `all`, its
    // section is appended instead.
    EXPECT_EQ(
        render_audit_report(report, false),
        shown_part + "1 informational finding(s) hidden \u2014 show them with `zv audit --all`\n");
    EXPECT_EQ(render_audit_report(report, true), shown_part +
                                                     "dormant project on an old runtime\n"
                                                     "  node 16.20.2    EOL 40d ago \n"
                                                     "      not used by any registered project\n"
                                                     "\n");
}

TEST(AuditText, NothingToActOnAndFootnotes) {
    AuditReport report;
    report.data_age = "just now";
    // A data error does not hide the report: it adds a cached-data warning under the header.
    report.data_error = "network error while fetching x: y";
    test_support::PlainStdout plain;
    EXPECT_EQ(render_audit_report(report, false),
              "zavlin audit\n"
              "0 projects, 0 runtime versions examined \u00b7 data fetched just now\n"
              "warning: using cached data: network error while fetching x: y\n"
              "\n"
              "\u2713 nothing to act on.\n");
    const std::string closing =
        "zavlin audit examines the runtime, not your dependency tree. It does not replace `npm "
        "audit`.\n";
    // With no kinds, only the closing line remains.
    EXPECT_EQ(audit_footnotes_text({}), closing);
    const RuntimeKind kinds[] = {RuntimeKind::bun, RuntimeKind::deno};
    EXPECT_EQ(audit_footnotes_text(kinds),
              "note: no public advisory database exists for bun. Its end-of-life status is "
              "reported, but \"no findings\" is not the same as \"no vulnerabilities\".\n"
              "note: no public advisory database exists for deno. Its end-of-life status is "
              "reported, but \"no findings\" is not the same as \"no vulnerabilities\".\n" +
                  closing);
    EXPECT_EQ(render_no_security_data(report),
              "warning: no security data available yet, and it could not be fetched.\n"
              "  network error while fetching x: y\n"
              "  Connect to the network and run `zv audit --refresh`.\n");
    // Without a data error, the warning has no detail line.
    report.data_error.reset();
    EXPECT_EQ(render_no_security_data(report),
              "warning: no security data available yet, and it could not be fetched.\n"
              "  Connect to the network and run `zv audit --refresh`.\n");
}

TEST(AuditText, ColoursOnATerminal) {
    test_support::PseudoTerminal terminal;
    // Colours are checked only on a real pseudo-terminal, and the test is skipped where none can
    // be opened.
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    test_support::StdoutTo to_terminal(terminal.slave());
    using enum FindingPriority;
    AuditReport report;
    report.data_age = "never";
    report.findings = {
        finding(critical_anywhere, "20.0.0", SupportState::Current{}, {Severity::critical}),
        finding(critical_anywhere, "20.1.0", SupportState::Eol{3}, {Severity::critical}),
        finding(dormant, "18.0.0", SupportState::EolSoon{4}, {Severity::medium}),
        finding(dormant, "18.1.0", SupportState::Unknown{}, {Severity::low}),
        finding(dormant, "18.2.0", SupportState::Maintenance{9}, {Severity::unknown}),
    };
    report.findings[0].recommendation = "zv install node@20.0.1";
    const std::string text = render_audit_report(report, true);
    // The pieces cover each style: bold as 1, dim as 2, red as 1;31 and yellow as 1;33. The
    // unknown badge appears as an empty dim pair.
    for (const std::string_view piece :
         {"\x1b[1mzavlin audit\x1b[0m\n", "\x1b[1mcritical vulnerability\x1b[0m\n",
          "  node 20.0.0     \x1b[2mcurrent\x1b[0m \x1b[1;31mcritical\x1b[0m\n",
          "      \x1b[2mcritical\x1b[0m CVE-critical no description published\n",
          "\x1b[1;31mEOL 3d ago\x1b[0m", "\x1b[1;33mEOL in 4d\x1b[0m \x1b[1;33mmedium\x1b[0m\n",
          "\x1b[2munknown support\x1b[0m \x1b[2mlow\x1b[0m\n",
          "\x1b[2mmaintenance\x1b[0m \x1b[2m\x1b[0m\n",
          "      \u2192 \x1b[1mzv install node@20.0.1\x1b[0m\n",
          "\x1b[1mdormant project on an old runtime\x1b[0m\n"}) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
    // The closing note must begin with the dim code, which rfind at position 0 checks.
    EXPECT_EQ(audit_footnotes_text({}).rfind("\x1b[2mzavlin audit examines", 0), 0u);
}

// The built program, against security feeds served from this process.
using namespace std::chrono_literals;
using test_support::ChildRun;

TEST(AuditCommand, FetchesOnceThenUsesTheCache) {
    test_support::ServedHome served;
    served.install_two_nodes();
    served.serve_security_feeds();

    const ChildRun human = served.zavlin({"audit"});
    EXPECT_EQ(human.status, 0) << human.err;
    // The first run fetches all four feeds once.
    EXPECT_EQ(served.security_requests(), 4u);
    EXPECT_EQ(human.out.rfind("zavlin audit\n1 projects, 2 runtime versions examined \u00b7 data "
                              "fetched just now\n\n"
                              "active project, known vulnerability\n"
                              "  node 22.11.0    current high\n"
                              "      high CVE-2024-3 Path traversal\n"
                              "      https://example.invalid/CVE-2024-3\n"
                              "      web ",
                              0),
              0u)
        << human.out;
    EXPECT_NE(human.out.find("      1 of 1 worked on in the last 90 days\n"
                             "      \u2192 zv install node@22.11.1\n\n"
                             "1 informational finding(s) hidden"),
              std::string::npos)
        << human.out;

    struct Case {
        std::vector<std::string> words;
        int status;
    };
    // The served data yields a high finding and a dormant end-of-life node 16, so high and eol
    // fail while critical passes. "Eol" is refused with status 2.
    const Case cases[] = {
        {{"audit", "--fail-on", "high"}, 1},
        {{"audit", "--fail-on", "critical"}, 0},
        {{"audit", "--fail-on", "eol"}, 1},
        {{"audit", "--json", "--fail-on", "low"}, 1},
        {{"audit", "--json"}, 0},
        {{"audit", "--all"}, 0},
        {{"audit", "--fail-on", "Eol"}, 2},
    };
    for (const Case& c : cases) {
        const ChildRun run = served.zavlin(c.words);
        EXPECT_EQ(run.status, c.status) << fmt::format("{}", fmt::join(c.words, " "));
    }
    // The request count is unchanged after seven more runs, because each of them read the cache.
    EXPECT_EQ(served.security_requests(), 4u);  // the cache is fresh now

    const auto report = nlohmann::ordered_json::parse(served.zavlin({"audit", "--json"}).out);
    // In JSON the dormant finding is kept, as the second entry, and the CVSS score dumps as the
    // number 7.5.
    EXPECT_EQ(report["findings"][0]["risk"]["advisories"][0]["cvss_score"].dump(), "7.5");
    EXPECT_EQ(report["findings"][1]["priority"], "dormant");
    EXPECT_EQ(report["data_age"], "just now");
    EXPECT_FALSE(report.contains("data_error"));

    EXPECT_NE(served.zavlin({"audit", "--all"})
                  .out.find("dormant project on an old runtime\n"
                            "  node 16.20.2    EOL "),
              std::string::npos);

    const ChildRun forced = served.zavlin({"audit", "--refresh"});
    EXPECT_EQ(forced.status, 0);
    // --refresh bypasses the fresh cache and fetches all four feeds again.
    EXPECT_EQ(served.security_requests(), 8u);
}

TEST(AuditCommand, OfflineUsesTheCacheOrSaysThereIsNone) {
    test_support::ServedHome served;
    served.install_two_nodes();
    const RefusingAddress nowhere;
    // The base URL points at an address that refuses connections, so every fetch fails with a
    // network error.
    served.service_base = nowhere.url("");

    // Nothing cached: the human report fails, the JSON form fails only when gated.
    const ChildRun human = served.zavlin({"audit"});
    EXPECT_EQ(human.status, 1);
    EXPECT_EQ(human.out.rfind("warning: no security data available yet, and it could not be "
                              "fetched.\n  network error while fetching ",
                              0),
              0u)
        << human.out;
    EXPECT_TRUE(human.out.ends_with("\n  Connect to the network and run `zv audit --refresh`.\n"));

    // From here on the services answer 404 at once (no retries to wait for).
    served.service_base = served.server().base_url();
    const ChildRun json = served.zavlin({"audit", "--json"});
    // Ungated JSON passes with empty findings, while any gate fails because nothing was checked.
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(nlohmann::ordered_json::parse(json.out)["findings"].size(), 0u);
    EXPECT_EQ(served.zavlin({"audit", "--json", "--fail-on", "critical"}).status, 1);

    // A stale cache: used, with a warning.
    test_support::write_cache_aged(
        served.home(), {{RuntimeKind::node, Schedule{{test_support::line("16", "2020-09-11")}}}},
        {}, 172800s);
    const ChildRun cached = served.zavlin({"audit", "--fail-on", "eol"});
    EXPECT_EQ(cached.status, 1);  // node 16 ended, even though the finding is hidden
    // The warning names the 404 from the end-of-life feed, which the 404-answering server returns
    // when the stale cache is refreshed.
    EXPECT_NE(cached.out.find("data fetched 2 days ago\nwarning: using cached data: unexpected "
                              "response from " +
                              served.server().url("/eol/api/nodejs.json") + ": HTTP 404\n"),
              std::string::npos)
        << cached.out;
    EXPECT_NE(cached.out.find("1 informational finding(s) hidden"), std::string::npos);
    // The cached data carries only the node schedule and no advisories, so the low gate finds
    // nothing and passes.
    EXPECT_EQ(served.zavlin({"audit", "--fail-on", "low"}).status, 0);
}

}  // namespace
}  // namespace zavlin
