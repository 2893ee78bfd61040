/*
 * Tests for ls-remote: the pure helpers wanted_line, select_remote_views and render_remote on
 * hand-built rows, then the built program as a child process reading a release index served from
 * this process. select_remote_views picks the shown rows from the arguments. render_remote
 * receives both the full list and the shown subset, so its truncation note can count and name
 * lines the table leaves out. PlainStdout pins plain output, while a pseudo-terminal on standard
 * output makes the renderer emit escapes.
 */
#include "cmd/runtimes/ls_remote.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "testing/audit_fixtures.hpp"
#include "testing/served_home.hpp"
#include "testing/terminal.hpp"

namespace zavlin {
namespace {

// Builds one row whose date depends on the version's length, so rows differ predictably: "23.1.0"
// has 6 characters, 6 % 9 + 1 = 7, giving "2024-01-07", and "22.11.0" gives "2024-01-08". The line
// is the text before the first dot plus ".x", so "22.11.0" gives "22.x". eol is true only for the
// exact support "eol", so "eol-soon" leaves it false.
RemoteVersionView remote(std::string version, std::optional<std::string> lts = std::nullopt,
                         std::string support = "current", bool installed = false,
                         bool security = false) {
    RemoteVersionView view;
    view.version = std::move(version);
    // The modulo keeps the day between 1 and 9, so the single "0" prefix always gives a two-digit
    // day.
    view.date = "2024-01-0" + std::to_string(view.version.size() % 9 + 1);
    view.lts = std::move(lts);
    view.security = security;
    view.installed = installed;
    // With no dot, find returns npos and substr keeps the whole string, so "18" gives "18.x".
    view.line = view.version.substr(0, view.version.find('.')) + ".x";
    view.support = std::move(support);
    view.eol = view.support == "eol";
    return view;
}

LsRemote remote_args(std::size_t limit = 20) {
    LsRemote args;
    args.runtime = "node";
    args.limit = limit;
    return args;
}

// Keeps the selection's order, so the comparisons below check order as well as membership.
std::vector<std::string> versions_of(const std::vector<RemoteVersionView>& views) {
    std::vector<std::string> versions;
    for (const auto& view : views) versions.push_back(view.version);
    return versions;
}

// Only the text before the first dot is kept and ".x" is appended: "18.x.x" gives "18.x", and
// empty input gives ".x".
TEST(LsRemote, WantedLine) {
    for (const auto& [value, line] : std::vector<std::pair<std::string, std::string>>{
             {"18", "18.x"}, {"18.x", "18.x"}, {"18.x.x", "18.x"}, {"0", "0.x"}, {"", ".x"}}) {
        EXPECT_EQ(wanted_line(value), line) << value;
    }
}

TEST(LsRemote, Selection) {
    // Rows are newest first, so "limit" cases take rows from the front of this list.
    const std::vector<RemoteVersionView> views = {
        remote("22.2.0"),         remote("22.1.0", "Jod"),      remote("20.3.0", "Iron"),
        remote("20.2.0", "Iron"), remote("18.1.0", "Hydrogen"), remote("18.0.0")};
    struct Case {
        std::string_view name;
        LsRemote args;
        std::vector<std::string> versions;
    };
    // Only rows with an LTS name count: five are named, and the limit of 2 keeps the first two,
    // 22.1.0 and 20.3.0.
    LsRemote lts = remote_args(2);
    lts.lts = true;
    LsRemote line = remote_args(1);
    line.line = "20";
    LsRemote all = remote_args(1);
    all.all = true;
    LsRemote lts_line = remote_args();
    lts_line.lts = true;
    // The line is given already suffixed, and it narrows the LTS rows to the Hydrogen release
    // only.
    lts_line.line = "18.x";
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
    // Streaming the case name makes a failure report which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(versions_of(select_remote_views(views, c.args)), c.versions) << c.name;
}

// Of five rows, three are shown. The note lists every line of the full list, and its example is
// the first line with no row shown (19.x). A "current" support cell stays blank, "maintenance"
// reads "security fixes only", the security flag adds "security release", and an installed row
// gets the check mark.
TEST(LsRemote, TableAndTruncationNote) {
    test_support::PlainStdout plain;
    std::vector<RemoteVersionView> views = {
        remote("23.1.0", std::nullopt, "current", false, true),
        remote("22.11.0", "Jod", "current", true),
        remote("20.18.0", "Iron", "maintenance"),
        remote("19.9.0", std::nullopt, "eol"),
        remote("18.20.4", "Hydrogen", "eol-soon"),
    };
    const LsRemote args = remote_args(3);
    // The shown rows come from the same selection the command would make, so the table and the
    // note agree.
    const auto shown = select_remote_views(views, args);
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
    // When the shown rows are the whole list, no "showing" note appears, whatever the limit.
    EXPECT_EQ(render_remote(RuntimeKind::node, two, two, remote_args()).find("showing"),
              std::string::npos);

    LsRemote line = remote_args();
    line.line = "99";
    // With a line requested and nothing shown, the message names the runtime and the line.
    EXPECT_EQ(render_remote(RuntimeKind::node, views, {}, line),
              "no node releases in the 99.x line\n");
    // Without a line the message is generic, even for pnpm over node rows.
    EXPECT_EQ(render_remote(RuntimeKind::pnpm, views, {}, remote_args(0)), "no releases matched\n");
}

// Skipped where no pseudo-terminal opens. Standard output goes to its slave side, so the rendering
// takes the escaped form.
TEST(LsRemote, SupportCellsOnATerminal) {
    test_support::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    test_support::StdoutTo to_terminal(terminal.slave());
    // The first row is eol, installed and a security release at once, so the test checks that
    // every one of its cells gets its own escapes.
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

// The built program, against a release index served from this process.
using test_support::ChildRun;

TEST(LsRemoteCommand, ListsTheNewestReleases) {
    test_support::ServedHome served;
    std::string index = "[";
    // Builds 25 stable releases from v24.4.0 down to v20.0.0. Each object ends in a comma, and the
    // array is valid only because the release candidate is appended last and closes it.
    for (int major = 24; major >= 20; --major)
        for (int minor = 4; minor >= 0; --minor)
            index += fmt::format(
                R"({{"version":"v{}.{}.0","date":"2024-0{}-01","files":[],"lts":{},"security":false}},)",
                major, minor, minor + 1, major % 2 == 0 ? "\"Even\"" : "false");
    index +=
        R"({"version":"v25.0.0-rc.1","date":"2024-10-01","files":[],"lts":false,"security":false}])";
    served.server().route("/node/index.json", FixtureResponse::ok(index));
    // Marks 22.4.0 as installed, so its row must carry the check mark.
    test_support::add_installed(served.home(), RuntimeKind::node, "22.4.0");

    const ChildRun listing = served.zavlin({"ls-remote", "node"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    // rfind from position 0 returning 0 is a starts-with check. The "v" prefix of the index is
    // gone from the table.
    EXPECT_EQ(listing.out.rfind("   version  released    lts       support\n"
                                "   24.4.0   2024-05-01  LTS Even\n",
                                0),
              0u)
        << listing.out;
    EXPECT_NE(listing.out.find("\u2713  22.4.0   2024-05-01  LTS Even\n"), std::string::npos);
    // Of 25 stable releases the default limit of 20 shows 24.4.0 to 21.0.0, so 20.x is the unshown
    // line named in the example. The "25" shows the release candidate is not counted.
    EXPECT_TRUE(listing.out.ends_with(
        "\u2713 = installed\nshowing 20 of 25 releases. Lines: 24.x, 23.x, 22.x, 21.x, 20.x\n"
        "  One line in full: zv ls-remote node --line 20.x\n"))
        << listing.out;

    // The padded, capitalised runtime name is accepted. All five 21.x releases come back despite
    // the default limit, support is "unknown", and no lts key appears for a false LTS.
    const ChildRun line = served.zavlin({"ls-remote", " NodeJS ", "--line", "21.x", "--json"});
    EXPECT_EQ(line.status, 0) << line.err;
    const auto parsed = nlohmann::ordered_json::parse(line.out);
    // ASSERT stops the test before parsed[0] is read when the array has the wrong size.
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_EQ(
        parsed[0].dump(),
        R"({"version":"21.4.0","date":"2024-05-01","security":false,"installed":false,"line":"21.x","support":"unknown","eol":false})");

    const ChildRun none = served.zavlin({"ls-remote", "node", "--line", "99"});
    EXPECT_EQ(none.out, "no node releases in the 99.x line\n");
    // Three runs made a single index request.
    EXPECT_EQ(served.server().request_count("/node/index.json"), 1u);  // cached for an hour

    const ChildRun unknown = served.zavlin({"ls-remote", "ruby"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err,
              "error: unknown runtime `ruby` (expected one of: node, bun, deno, pnpm, yarn)\n");
    // Combining --all with --limit exits with status 2, unlike the status 1 of an unknown runtime,
    // while --all alone succeeds.
    EXPECT_EQ(served.zavlin({"ls-remote", "node", "--all", "--limit", "5"}).status, 2);
    EXPECT_EQ(served.zavlin({"ls-remote", "node", "--all"}).status, 0);
}

}  // namespace
}  // namespace zavlin
