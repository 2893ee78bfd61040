// The tray's menu and title: composed from a snapshot (a table of homes), and read from a home.

#include "app/tray/tray_menu_builder.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "model/config.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {

// Failure output for entries: id, quoted label, a " disabled" marker, then the children.
void PrintTo(const TrayMenuEntry& entry, std::ostream* out) {
    *out << "{" << entry.id << " '" << entry.label << "'" << (entry.enabled ? "" : " disabled");
    for (const auto& child : entry.children) PrintTo(child, out);
    *out << "}";
}

namespace {

namespace fs = std::filesystem;
using Entry = TrayMenuEntry;
using Entries = std::vector<TrayMenuEntry>;

Version v(std::string_view text) {
    // Dereferenced without a check, so it is only given texts that parse.
    return *parse_version(text);
}

// Every family, the given ones with their versions and defaults.
TraySnapshot families(std::vector<TrayFamily> given,
                      std::optional<std::vector<Finding>> findings = std::vector<Finding>{}) {
    // Builds one family per entry of k_all_kinds, in that order, empty unless given; a later given
    // family of the same kind wins. The default findings value is a report with nothing in it,
    // while nullopt means no report.
    TraySnapshot snapshot{{}, std::move(findings)};
    for (RuntimeKind kind : k_all_kinds) {
        TrayFamily family{kind, std::nullopt, {}};
        for (const TrayFamily& one : given)
            if (one.kind == kind) family = one;
        snapshot.families.push_back(family);
    }
    return snapshot;
}

Finding finding(FindingPriority priority, std::vector<Severity> severities = {}) {
    // One advisory per severity given; with none, the finding has no advisories.
    Finding result;
    result.priority = priority;
    for (Severity severity : severities) {
        Advisory advisory;
        advisory.severity = severity;
        result.risk.advisories.push_back(advisory);
    }
    return result;
}

// The entries every menu ends with.
Entries with_tail(Entries entries) {
    for (Entry entry :
         {Entry::separator(), Entry::item("open", "Open zavlin"), Entry::item("quit", "Quit")})
        entries.push_back(entry);
    return entries;
}

Entries with_security_line(Entries entries, std::string label) {
    entries.push_back(Entry::separator());
    entries.push_back(Entry::item("audit", std::move(label)));
    return with_tail(std::move(entries));
}

const Entry k_nothing_installed = Entry::item("open", "No runtimes installed — open zavlin");

// What the node family with default 22.11.0 and both versions must produce.
const Entry k_node_submenu =
    Entry::submenu("node 22.11.0", {Entry::item("switch:node@22.11.0", "✓ 22.11.0", false),
                                    Entry::item("switch:node@18.20.4", "   18.20.4")});

TEST(TrayMenu, ComposesFamiliesSecurityLineAndTitle) {
    const TrayFamily node{RuntimeKind::node, "22.11.0", {v("22.11.0"), v("18.20.4")}};
    using P = FindingPriority;
    using S = Severity;
    // Each case names itself in failure output. In "two critical findings and another", the
    // dormant critical finding counts toward both the line and the title, while the high one
    // counts toward neither.
    const struct {
        const char* name;
        Expected<TraySnapshot, std::string> snapshot;
        TrayMenuModel menu;
    } cases[] = {
        {"nothing installed",
         families({}),
         {with_security_line({k_nothing_installed}, "No security findings"), std::nullopt}},
        {"default checked and disabled; a default without versions shows no submenu",
         families({node, {RuntimeKind::bun, "1.1.30", {}}}),
         {with_security_line({k_node_submenu}, "No security findings"), std::nullopt}},
        {"a default that is not installed, or is a range, checks nothing",
         families({{RuntimeKind::node, "20", {v("22.11.0"), v("18.20.4")}},
                   {RuntimeKind::pnpm, "9.1.0", {v("9.12.3")}}}),
         {with_security_line(
              {Entry::submenu("node 20", {Entry::item("switch:node@22.11.0", "   22.11.0"),
                                          Entry::item("switch:node@18.20.4", "   18.20.4")}),
               Entry::submenu("pnpm 9.1.0", {Entry::item("switch:pnpm@9.12.3", "   9.12.3")})},
              "No security findings"),
          std::nullopt}},
        {"families in kind order, without a default, pre-releases as written",
         families({{RuntimeKind::yarn, std::nullopt, {v("4.5.1")}},
                   {RuntimeKind::deno, "2.1.0-rc.1", {v("2.1.0-rc.1")}}}),
         {with_security_line(
              {Entry::submenu("deno 2.1.0-rc.1",
                              {Entry::item("switch:deno@2.1.0-rc.1", "✓ 2.1.0-rc.1", false)}),
               Entry::submenu("yarn (no default)", {Entry::item("switch:yarn@4.5.1", "   4.5.1")})},
              "No security findings"),
          std::nullopt}},
        {"two critical findings and another",
         families({node}, std::vector{finding(P::critical_anywhere, {S::low, S::critical}),
                                      finding(P::dormant, {S::critical}),
                                      finding(P::active_and_vulnerable, {S::high})}),
         {with_security_line({k_node_submenu}, "⚠ 2 findings critical"), "2!"}},
        {"one critical finding",
         families({}, std::vector{finding(P::critical_anywhere, {S::critical})}),
         {with_security_line({k_nothing_installed}, "⚠ 1 finding critical"), "1!"}},
        {"one finding to review, none critical",
         families({}, std::vector{finding(P::losing_support_soon), finding(P::dormant, {S::high})}),
         {with_security_line({k_nothing_installed}, "1 finding to review"), std::nullopt}},
        {"only dormant findings",
         families({}, std::vector{finding(P::dormant), finding(P::dormant, {S::medium}),
                                  finding(P::dormant, {S::unknown})}),
         {with_security_line({k_nothing_installed}, "3 findings, none urgent"), std::nullopt}},
        {"no security report",
         families({node}, std::nullopt),
         {with_tail({k_node_submenu}), std::nullopt}},
        {"no core context",
         std::string("boom at line 1"),
         {with_tail({Entry::item("open", "zavlin is not set up: boom at line 1")}), std::nullopt}},
    };
    for (const auto& c : cases) {
        const TrayMenuModel menu = compose_tray_menu(c.snapshot);
        // Entries and title are compared separately, so a failure shows which part differs.
        EXPECT_EQ(menu.entries, c.menu.entries) << c.name;
        EXPECT_EQ(menu.title, c.menu.title) << c.name;
    }
}

TEST(TrayMenu, FindingsAreCountedByTheirWorstAdvisory) {
    const std::vector<Finding> findings = {
        finding(FindingPriority::dormant),
        finding(FindingPriority::dormant, {Severity::high, Severity::low}),
        finding(FindingPriority::dormant, {Severity::critical}),
    };
    // A finding with no advisories is expected to count at unknown, so all three count. Only the
    // high-plus-low finding and the critical one reach medium.
    EXPECT_EQ(count_findings_at_least(findings, Severity::unknown), 3u);
    EXPECT_EQ(count_findings_at_least(findings, Severity::medium), 2u);
    EXPECT_EQ(count_findings_at_least(findings, Severity::critical), 1u);
    EXPECT_EQ(findings_label(0), "0 findings");
    EXPECT_EQ(findings_label(1), "1 finding");
    EXPECT_EQ(findings_label(12), "12 findings");
}

// A user's home with zavlin's home below it; outside services refuse every connection.
class TrayHome : public ::testing::Test {
protected:
    TrayHome() {
        // HOME points at the temporary user. ZAVLIN_HOME is cleared so it cannot redirect the
        // home, and the service base refuses connections so any fetch fails instead of reaching
        // the network.
        fs::create_directories(user);
        env.set("HOME", user.string());
        env.set("ZAVLIN_HOME", std::nullopt);
        env.set("ZAVLIN_SERVICE_BASE", nowhere.url(""));
    }

    void set_defaults(std::map<RuntimeKind, std::string> defaults) const {
        Config config;
        config.defaults = std::move(defaults);
        // An ASSERT inside a void helper returns from the helper only; the test then continues
        // with the failure already recorded.
        ASSERT_TRUE(save_config(home, config));
    }

    // Members are initialised in declaration order, so `root` exists before `user` and `home` are
    // derived from it.
    zavlin::test_support::TempDir root{"zavlin-tray"};
    fs::path user = root / "user";
    fs::path home = user / ".zavlin";
    RefusingAddress nowhere;
    ScopedEnvironment env;
};

TEST_F(TrayHome, ReadsTheInstalledVersionsDefaultsAndReport) {
    // Node is installed twice, while bun only has a default, so only the node submenu should
    // appear.
    zavlin::test_support::add_installed(home, RuntimeKind::node, "18.20.4");
    zavlin::test_support::add_installed(home, RuntimeKind::node, "22.11.0");
    set_defaults({{RuntimeKind::node, "22.11.0"}, {RuntimeKind::bun, "1.1.30"}});

    // Fresh security data, so nothing is fetched: one critical advisory for the older version
    // makes both the line and the title.
    zavlin::test_support::write_cache_aged(
        home, {},
        {zavlin::test_support::advisory("CVE-2024-0001", RuntimeKind::node, "<18.20.5", ">=18.20.5",
                                        Severity::critical)},
        std::chrono::seconds(0));
    // The advisory range <18.20.5 matches only 18.20.4, giving one critical finding, the line "⚠ 1
    // finding critical" and the title "1!".
    EXPECT_EQ(build_tray_menu(),
              (TrayMenuModel{with_security_line({k_node_submenu}, "⚠ 1 finding critical"), "1!"}));
}

TEST_F(TrayHome, SaysWhyZavlinIsNotSetUp) {
    // Unparsable config makes the snapshot fail, which should lead to the not-set-up branch.
    zavlin::test_support::write_text(home / "config.json", "{ not json");
    const TrayMenuModel menu = build_tray_menu();
    // The error item, a separator, open and quit: four entries and no security line.
    ASSERT_EQ(menu.entries.size(), 4u);
    EXPECT_TRUE(menu.entries[0].label.starts_with("zavlin is not set up: "))
        << menu.entries[0].label;
    EXPECT_NE(menu.entries[0].label.find("config.json"), std::string::npos)
        << menu.entries[0].label;
    EXPECT_EQ(menu.entries[0].id, "open");
    // Reusing the read-back first entry lets the whole model be compared without knowing the exact
    // parse error text.
    EXPECT_EQ(menu, (TrayMenuModel{with_tail({menu.entries[0]}), std::nullopt}));
}

}  // namespace
}  // namespace zavlin::gui
