/*
 * Tests for the installed-runtimes listing: render_installed and render_unused on hand-built rows,
 * with plain and with terminal output, then the built program on a home holding two node versions,
 * a ten-day-old security cache and one registered project. The installed() helper fixes severity
 * to "unknown", so only the support column varies.
 */
#include "cmd/runtimes/ls.hpp"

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

RuntimeView installed(std::string runtime, std::string version, std::uint64_t size,
                      std::string support, std::uint64_t used_by, bool is_default = false,
                      std::optional<std::string> lts = std::nullopt, bool rosetta = false) {
    RuntimeView view;
    view.runtime = std::move(runtime);
    view.version = std::move(version);
    // The path is built from runtime and version, so each row gets a distinct, predictable path.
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

// Rows are grouped under one heading per runtime, and each group aligns on its own. The node
// support column is widened for "eol-soon", while pnpm's only needs the header. Sizes read 1536 →
// "1.5 KB", 1048576 → "1.0 MB" and 0 → "0 B". A use count of 0 reads "unused", any other count "n
// projects", even for 1.
TEST(LsText, KindsTablesAndFooter) {
    const std::vector<RuntimeView> views = {
        installed("node", "22.11.0", 1536, "current", 2, true, "jod"),
        installed("node", "18.20.4", 0, "eol-soon", 0),
        installed("pnpm", "9.1.0", 1048576, "eol", 1, false, std::nullopt, true),
    };
    test_support::PlainStdout plain;
    EXPECT_EQ(render_installed(views, false),
              "node\n"
              "     version  size    support   used by\n"
              "  *  22.11.0  1.5 KB            2 projects  LTS jod\n"
              "     18.20.4  0 B     eol-soon  unused\n"
              "pnpm\n"
              "     version  size    support  used by\n"
              "     9.1.0    1.0 MB  eol      1 projects  rosetta\n"
              "* = global default\n");
    // With the second argument true, every kind is listed in the order node, bun, deno, pnpm,
    // yarn, and kinds with no row say "(none installed)".
    EXPECT_EQ(render_installed(std::vector<RuntimeView>{views[0]}, true),
              "node\n"
              "     version  size    support  used by\n"
              "  *  22.11.0  1.5 KB           2 projects  LTS jod\n"
              "bun\n  (none installed)\n"
              "deno\n  (none installed)\n"
              "pnpm\n  (none installed)\n"
              "yarn\n  (none installed)\n"
              "* = global default\n");
    // With no rows at all, only the install hint is printed, without the footer.
    EXPECT_EQ(render_installed({}, true),
              "No runtimes installed yet. Try `zv install node@lts`.\n");
}

TEST(LsText, ColoursOnATerminal) {
    test_support::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    test_support::StdoutTo to_terminal(terminal.slave());
    const std::vector<RuntimeView> views = {
        installed("node", "22.11.0", 1536, "current", 2, true, "jod"),
        installed("node", "18.20.4", 0, "eol-soon", 0),
        installed("node", "16.20.2", 0, "eol", 0),
    };
    const std::string text = render_installed(views, false);
    // The heading and the header row are wrapped in escapes from the very start of the text.
    EXPECT_EQ(text.rfind("\x1b[1mnode\x1b[0m\n  \x1b[2m", 0), 0u);
    for (const std::string_view piece :
         {"\x1b[1;32m*\x1b[0m  22.11.0", "\x1b[2m2 projects\x1b[0m  \x1b[2mLTS jod\x1b[0m\n",
          "\x1b[1;33meol-soon\x1b[0m  \x1b[2munused\x1b[0m", "\x1b[1;31meol\x1b[0m"}) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
    // The last row has no LTS, yet its empty trailing cell is still padded and wrapped in escapes
    // before the footer.
    EXPECT_TRUE(
        text.ends_with("unused\x1b[0m      \x1b[2m\x1b[0m\n\x1b[2m* = global default\x1b[0m\n"));
}

TEST(LsText, UnusedVersions) {
    test_support::PlainStdout plain;
    // With no rows, only the confirmation line is printed, with no table.
    EXPECT_EQ(render_unused({}), "ok every installed version is in use or is a default.\n");
    const std::vector<UnusedRuntimeView> rows = {{"node", "18.20.4", 1024, "/z/node/18.20.4"},
                                                 {"bun", "1.1.0", 512, "/z/bun/1.1.0"}};
    // The footer counts the rows and sums their sizes: 1024 + 512 = 1536 bytes, shown as "1.5 KB".
    EXPECT_EQ(render_unused(rows),
              "runtime  version  size    path\n"
              "node     18.20.4  1.0 KB  /z/node/18.20.4\n"
              "bun      1.1.0    512 B   /z/bun/1.1.0\n"
              "\n2 version(s) no registered project resolves to \u00b7 1.5 KB would be freed\n"
              "A project zavlin has never scanned does not count as a user \u2014 scan first if "
              "unsure.\n");
}

// The built program, on a home with a security cache of a chosen age.
using namespace std::chrono_literals;
using test_support::ChildRun;

TEST(LsCommand, ReadsTheCacheHoweverOld) {
    test_support::ServedHome served;
    served.install_two_nodes();
    // 864000 seconds is ten days. The cached node schedule is still used at that age, because
    // 16.20.2 shows as eol below.
    test_support::write_cache_aged(
        served.home(), {{RuntimeKind::node, Schedule{{test_support::line("16", "2020-09-11")}}}},
        {}, 864000s);
    ProjectRecord stored =
        test_support::project_at(served.user() / "dev", "web", {{".nvmrc", "22"}}, served.today());
    ProjectRuntime node;
    node.kind = RuntimeKind::node;
    node.declared = "22";
    // The resolved version is what ties the project to the 22.11.0 row, which therefore reads "1
    // projects".
    node.resolved = *parse_version("22.11.0");
    stored.runtimes = {node};
    test_support::register_projects(served.home(), {stored});

    const ChildRun ls = served.zavlin({"ls"});
    EXPECT_EQ(ls.status, 0) << ls.err;
    EXPECT_EQ(ls.out.rfind("node\n     version  size", 0), 0u) << ls.out;
    EXPECT_NE(ls.out.find("  *  22.11.0  "), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("1 projects  LTS jod\n"), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("     16.20.2  "), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("  eol      unused\n"), std::string::npos) << ls.out;
    EXPECT_TRUE(ls.out.ends_with("* = global default\n"));

    const ChildRun json = served.zavlin({"ls", "--json"});
    EXPECT_EQ(json.status, 0);
    const auto parsed = nlohmann::ordered_json::parse(json.out);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1]["support"], "eol");
    // size_bytes is read back from the output, since the real size on disk isn't fixed. The keys
    // come in field order, and no lts key appears for a row without one.
    EXPECT_EQ(
        parsed[1].dump(),
        fmt::format(
            R"({{"runtime":"node","version":"16.20.2","path":"{}","size_bytes":{},"rosetta":false,"is_default":false,"used_by":0,"support":"eol","severity":"unknown"}})",
            (served.home() / "runtimes/node/16.20.2").string(),
            parsed[1]["size_bytes"].get<std::uint64_t>()));
    // The array's closing bracket stands on its own line, followed by a newline.
    EXPECT_TRUE(json.out.ends_with("}\n]\n"));

    // Only 16.20.2 is listed, since 22.11.0 is both the default and in use.
    const ChildRun unused = served.zavlin({"ls", "--unused"});
    EXPECT_EQ(unused.status, 0);
    EXPECT_EQ(unused.out.rfind("runtime  version  size", 0), 0u) << unused.out;
    EXPECT_NE(unused.out.find("\n1 version(s) no registered project resolves to"),
              std::string::npos);

    EXPECT_EQ(served.security_requests(), 0u);  // listings never refresh security data
}

}  // namespace
}  // namespace zavlin
