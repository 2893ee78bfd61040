/*
 * Tests the text rendering of installed runtimes, unused versions and remote releases, and the
 * rules that pick which remote releases are shown. The helpers `installed` and `remote` build view
 * records with derived fields, and each test compares render output with exact strings. Under
 * testing::PlainStdout the expected strings hold no escape codes. With stdout pointed at a
 * pseudo-terminal, the tests look for the colour sequences instead and skip when no terminal can
 * be opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/runtimes/ls.hpp"
#include "cmd/runtimes/ls_remote.hpp"
#include "testing/terminal.hpp"

namespace zavlin {
namespace {

// Builds an installed view whose path comes from kind and version, so ("node", "22.11.0") gives
// "/z/runtimes/node/22.11.0". Severity is always "unknown" because no rendering checked here reads
// it.
RuntimeView installed(std::string runtime, std::string version, std::uint64_t size,
                      std::string support, std::uint64_t used_by, bool is_default = false,
                      std::optional<std::string> lts = std::nullopt, bool rosetta = false) {
    RuntimeView view;
    view.runtime = std::move(runtime);
    view.version = std::move(version);
    view.path = "/z/runtimes/" + view.runtime + "/" + view.version;
    view.size_bytes = size;
    view.rosetta = rosetta;
    view.lts = std::move(lts);
    view.is_default = is_default;
    view.used_by = used_by;
    view.support = std::move(support);
    view.severity = "unknown";
    return view;
}

// Each kind gets its own table and column widths: node's support column is 8 wide for "eol-soon",
// while pnpm's stays 7 for the "support" header. A used_by of 0 prints "unused", and rosetta alone
// gives the tag "rosetta".
TEST(LsText, KindsTablesAndFooter) {
    const std::vector<RuntimeView> views = {
        installed("node", "22.11.0", 1536, "current", 2, true, "jod"),
        installed("node", "18.20.4", 0, "eol-soon", 0),
        installed("pnpm", "9.1.0", 1048576, "eol", 1, false, std::nullopt, true),
    };
    testing::PlainStdout plain;
    // 1536 bytes print as "1.5 KB" and 1048576 as "1.0 MB", while the "current" support cell stays
    // blank.
    EXPECT_EQ(render_installed(views, false),
              "node\n"
              "     version  size    support   used by\n"
              "  *  22.11.0  1.5 KB            2 projects  LTS jod\n"
              "     18.20.4  0 B     eol-soon  unused\n"
              "pnpm\n"
              "     version  size    support  used by\n"
              "     9.1.0    1.0 MB  eol      1 projects  rosetta\n"
              "* = global default\n");
    // With `all`, the kinds without views follow in the fixed order bun, deno, pnpm, yarn, each as
    // "(none installed)". That order comes from the kind list, not from the views.
    EXPECT_EQ(render_installed(std::vector<RuntimeView>{views[0]}, true),
              "node\n"
              "     version  size    support  used by\n"
              "  *  22.11.0  1.5 KB           2 projects  LTS jod\n"
              "bun\n  (none installed)\n"
              "deno\n  (none installed)\n"
              "pnpm\n  (none installed)\n"
              "yarn\n  (none installed)\n"
              "* = global default\n");
    // An empty list gives only the hint, without the footer, even when `all` is set.
    EXPECT_EQ(render_installed({}, true),
              "No runtimes installed yet. Try `zv install node@lts`.\n");
}

TEST(LsText, ColoursOnATerminal) {
    testing::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    testing::StdoutTo to_terminal(terminal.slave());
    const std::vector<RuntimeView> views = {
        installed("node", "22.11.0", 1536, "current", 2, true, "jod"),
        installed("node", "18.20.4", 0, "eol-soon", 0),
        installed("node", "16.20.2", 0, "eol", 0),
    };
    const std::string text = render_installed(views, false);
    // rfind at position 0 works as a starts-with check: bold kind name, newline, two-space indent,
    // then a dim header.
    EXPECT_EQ(text.rfind("\x1b[1mnode\x1b[0m\n  \x1b[2m", 0), 0u);
    // The default marker is bold green, the used-by and tag cells are dim, "eol-soon" is yellow
    // and "eol" is red.
    for (const std::string_view piece :
         {"\x1b[1;32m*\x1b[0m  22.11.0", "\x1b[2m2 projects\x1b[0m  \x1b[2mLTS jod\x1b[0m\n",
          "\x1b[1;33meol-soon\x1b[0m  \x1b[2munused\x1b[0m", "\x1b[1;31meol\x1b[0m"}) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
    // The last row's tag cell is an empty dim cell, so its escape pair is still printed. "unused"
    // (6 wide) is padded to "2 projects" (10 wide): 4 spaces of padding plus the 2-space gap give
    // the 6 spaces. This shows that widths ignore escape codes.
    EXPECT_TRUE(
        text.ends_with("unused\x1b[0m      \x1b[2m\x1b[0m\n\x1b[2m* = global default\x1b[0m\n"));
}

// The footer sums the sizes, 1024 + 512 = 1536, shown as "1.5 KB", and counts the rows, 2.
TEST(LsText, UnusedVersions) {
    testing::PlainStdout plain;
    EXPECT_EQ(render_unused({}), "ok every installed version is in use or is a default.\n");
    const std::vector<UnusedRuntimeView> rows = {{"node", "18.20.4", 1024, "/z/node/18.20.4"},
                                                 {"bun", "1.1.0", 512, "/z/bun/1.1.0"}};
    EXPECT_EQ(render_unused(rows),
              "runtime  version  size    path\n"
              "node     18.20.4  1.0 KB  /z/node/18.20.4\n"
              "bun      1.1.0    512 B   /z/bun/1.1.0\n"
              "\n2 version(s) no registered project resolves to \u00b7 1.5 KB would be freed\n"
              "A project zavlin has never scanned does not count as a user \u2014 scan first if "
              "unsure.\n");
}

// The release date comes from the version's length: "23.1.0" has 6 characters, 6 % 9 + 1 = 7,
// giving "2024-01-07", and "22.11.0" gives "2024-01-08". The line is the major plus ".x", and eol
// is set only for support "eol".
RemoteVersionView remote(std::string version, std::optional<std::string> lts = std::nullopt,
                         std::string support = "current", bool installed = false,
                         bool security = false) {
    RemoteVersionView view;
    view.version = std::move(version);
    view.date = "2024-01-0" + std::to_string(view.version.size() % 9 + 1);
    view.lts = std::move(lts);
    view.security = security;
    view.installed = installed;
    view.line = view.version.substr(0, view.version.find('.')) + ".x";
    view.support = std::move(support);
    view.eol = view.support == "eol";
    return view;
}

// Remote arguments for node with only the limit varied.
LsRemote remote_args(std::size_t limit = 20) {
    LsRemote args;
    args.runtime = "node";
    args.limit = limit;
    return args;
}

// Reduces selected views to their version strings, so the cases compare order and membership only.
std::vector<std::string> versions_of(const std::vector<RemoteVersionView>& views) {
    std::vector<std::string> versions;
    for (const auto& view : views) versions.push_back(view.version);
    return versions;
}

// Repeated ".x" suffixes are all stripped, and an empty value still gains ".x".
TEST(LsRemote, WantedLine) {
    for (const auto& [value, line] : std::vector<std::pair<std::string, std::string>>{
             {"18", "18.x"}, {"18.x", "18.x"}, {"18.x.x", "18.x"}, {"0", "0.x"}, {"", ".x"}}) {
        EXPECT_EQ(wanted_line(value), line) << value;
    }
}

// The "lts, limited" case shows that the limit counts kept views: 22.2.0 is skipped without using
// up a slot, so the two LTS releases 22.1.0 and 20.3.0 fill it. With a line or `all`, a limit of 1
// still returns every match.
TEST(LsRemote, Selection) {
    const std::vector<RemoteVersionView> views = {
        remote("22.2.0"),         remote("22.1.0", "Jod"),      remote("20.3.0", "Iron"),
        remote("20.2.0", "Iron"), remote("18.1.0", "Hydrogen"), remote("18.0.0")};
    struct Case {
        std::string_view name;
        LsRemote args;
        std::vector<std::string> versions;
    };
    LsRemote lts = remote_args(2);
    lts.lts = true;
    LsRemote line = remote_args(1);
    line.line = "20";
    LsRemote all = remote_args(1);
    all.all = true;
    LsRemote lts_line = remote_args();
    lts_line.lts = true;
    lts_line.line = "18.x";
    // "lts of a line" drops 18.0.0, which has no LTS name, although it is in the 18.x line.
    const Case cases[] = {
        {"limit", remote_args(3), {"22.2.0", "22.1.0", "20.3.0"}},
        {"limit 0", remote_args(0), {}},
        {"lts, limited", lts, {"22.1.0", "20.3.0"}},
        {"a line ignores the limit", line, {"20.3.0", "20.2.0"}},
        {"all ignores the limit",
         all,
         {"22.2.0", "22.1.0", "20.3.0", "20.2.0", "18.1.0", "18.0.0"}},
        {"lts of a line", lts_line, {"18.1.0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versions_of(select_remote_views(views, c.args)), c.versions) << c.name;
}

// With limit 3, three of five releases are shown. Trailing empty cells are left out of a row, so
// 22.11.0's row ends after "LTS Jod". 23.1.0 keeps the blank columns before its security cell.
TEST(LsRemote, TableAndTruncationNote) {
    testing::PlainStdout plain;
    std::vector<RemoteVersionView> views = {
        remote("23.1.0", std::nullopt, "current", false, true),
        remote("22.11.0", "Jod", "current", true),
        remote("20.18.0", "Iron", "maintenance"),
        remote("19.9.0", std::nullopt, "eol"),
        remote("18.20.4", "Hydrogen", "eol-soon"),
    };
    const LsRemote args = remote_args(3);
    const auto shown = select_remote_views(views, args);
    // The note lists the lines in first-seen order and suggests 19.x, the first line with no
    // release printed.
    EXPECT_EQ(render_remote(RuntimeKind::node, views, shown, args),
              "   version  released    lts       support\n"
              "   23.1.0   2024-01-07                                 security release\n"
              "\u2713  22.11.0  2024-01-08  LTS Jod\n"
              "   20.18.0  2024-01-08  LTS Iron  security fixes only\n"
              "\u2713 = installed\n"
              "showing 3 of 5 releases. Lines: 23.x, 22.x, 20.x, 19.x, 18.x\n"
              "  One line in full: zv ls-remote node --line 19.x\n");

    // Every line shown: the example falls back to 18.x; no note when everything is shown.
    const std::vector<RemoteVersionView> two = {remote("22.1.0"), remote("22.0.0")};
    const LsRemote one = remote_args(1);
    EXPECT_NE(render_remote(RuntimeKind::node, two, select_remote_views(two, one), one)
                  .find("showing 1 of 2 releases. Lines: 22.x\n  One line in full: zv ls-remote "
                        "node --line 18.x\n"),
              std::string::npos);
    // The note also needs fewer shown than available; passing all views as shown suppresses it.
    EXPECT_EQ(render_remote(RuntimeKind::node, two, two, remote_args()).find("showing"),
              std::string::npos);

    LsRemote line = remote_args();
    line.line = "99";
    // The empty message names the normalised line "99.x".
    EXPECT_EQ(render_remote(RuntimeKind::node, views, {}, line),
              "no node releases in the 99.x line\n");
    // Without a line, an empty selection gets the generic message, which does not name the kind.
    EXPECT_EQ(render_remote(RuntimeKind::pnpm, views, {}, remote_args(0)), "no releases matched\n");
}

// Checks the colour and wording of each support value. "unknown" gets no support cell at all, so
// the 19.0.0 row ends right after its date.
TEST(LsRemote, SupportCellsOnATerminal) {
    testing::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    testing::StdoutTo to_terminal(terminal.slave());
    const std::vector<RemoteVersionView> views = {remote("22.0.0", std::nullopt, "eol", true, true),
                                                  remote("21.0.0", std::nullopt, "eol-soon"),
                                                  remote("20.0.0", std::nullopt, "maintenance"),
                                                  remote("19.0.0", std::nullopt, "unknown")};
    const std::string text = render_remote(RuntimeKind::node, views, views, remote_args());
    for (const std::string_view piece :
         {"\x1b[1;32m\u2713\x1b[0m  22.0.0", "\x1b[1;31mend of life\x1b[0m",
          "\x1b[1;31msecurity release\x1b[0m\n", "\x1b[1;33msupport ending\x1b[0m\n",
          "\x1b[2msecurity fixes only\x1b[0m\n", "19.0.0   2024-01-07\n",
          "\x1b[2m\u2713 = installed\x1b[0m\n"}) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
}

}  // namespace
}  // namespace zavlin
