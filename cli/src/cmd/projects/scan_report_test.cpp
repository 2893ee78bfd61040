/*
 * Checks each piece of the scan report against fixed records: activity cells by age, the table
 * order, the cells of one row, the CSV lines, and the whole table with its summary. The helpers
 * runtime and project build records. A runtime with no resolved version counts as missing, and a
 * project without a commit date has no git information. Whether cells carry styling depends on
 * standard output: the age test points it at a pseudo-terminal, while the row and table tests keep
 * it plain.
 */
#include "cmd/projects/scan_report.hpp"

#include <gtest/gtest.h>

#include "testing/terminal.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// A fixed today keeps every age exact: a commit on 2024-06-20 is 10 days old, and one on
// 2020-01-01 shows as 4y ago.
const CalendarDate k_today = *parse_iso_date("2024-06-30");

// Builds one runtime entry. Leaving resolved empty makes it a missing runtime, and the source kind
// defaults to nvmrc with no source path.
ProjectRuntime runtime(RuntimeKind kind, std::optional<std::string> declared,
                       std::optional<std::string> resolved,
                       std::optional<SourceKind> source_kind = SourceKind::nvmrc,
                       std::optional<fs::path> source = std::nullopt) {
    ProjectRuntime r{kind, std::move(declared), std::move(source), source_kind, std::nullopt};
    if (resolved) r.resolved = parse_version(*resolved).value();
    return r;
}

// Without a commit date the record has no git information, which the report shows as no git.
ProjectRecord project(fs::path path, std::string name, std::vector<ProjectRuntime> runtimes = {},
                      std::optional<std::string> commit = std::nullopt) {
    ProjectRecord p;
    p.path = std::move(path);
    p.name = std::move(name);
    p.runtimes = std::move(runtimes);
    if (commit) p.git = GitInfo{{}, "main", *commit, "subject", "Ada"};
    return p;
}

// The cases sit on the boundaries: 90 days is the last styled as recent, 91 to 365 carry no
// styling, 366 is the first shown in years, and 1100 days shows as 3y.
TEST(ScanReport, ActivityCellsByAge) {
    test_support::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    // Standard output goes to the pseudo-terminal for the rest of the test, so activity_cell emits
    // its styling.
    test_support::StdoutTo to_terminal(terminal.slave());
    const struct {
        std::optional<std::int64_t> days;
        std::string cell;
    } cases[] = {
        {std::nullopt, "\x1b[2mno git\x1b[0m"},
        {0, "\x1b[1;32m0d ago\x1b[0m"},
        {90, "\x1b[1;32m90d ago\x1b[0m"},
        {91, "91d ago"},
        {365, "365d ago"},
        {366, "\x1b[2m1y ago\x1b[0m"},
        {1100, "\x1b[2m3y ago\x1b[0m"},
    };
    // A failure names the case by its day count, with -1 standing for the case without git.
    for (const auto& c : cases) EXPECT_EQ(activity_cell(c.days), c.cell) << c.days.value_or(-1);
}

// Both missing projects come first whatever their age. active-too at /a/b precedes active at /a-b,
// so paths compare by component and not by raw characters, where '-' would sort before '/'. no-git
// is resolved but has no commit, so it is neither missing nor active and lands after old-ok by
// path.
TEST(ScanReport, TableOrderMissingThenActiveThenPath) {
    const std::vector<ProjectRecord> projects = {
        project("/b", "old-ok", {}, "2020-01-01"),
        project("/a-b", "active", {}, "2024-06-01"),
        project("/z", "missing-old", {runtime(RuntimeKind::node, "99", std::nullopt)},
                "2020-01-01"),
        project("/a/b", "active-too", {}, "2024-06-29"),
        project("/y", "missing-active", {runtime(RuntimeKind::bun, "9", std::nullopt)},
                "2024-06-29"),
        project("/c", "no-git", {runtime(RuntimeKind::node, "20", "20.18.0")}),
    };
    std::vector<std::string> order;
    for (const ProjectRecord* p : sort_for_table(projects, k_today)) order.push_back(p->name);
    EXPECT_EQ(order, (std::vector<std::string>{"missing-active", "missing-old", "active-too",
                                               "active", "old-ok", "no-git"}));
}

// Rows rendered without colour (standard output is off the terminal while they are built).
std::vector<std::string> plain_row(const ProjectRecord& record) {
    test_support::PlainStdout plain;
    return scan_table_row(record, k_today);
}

// The first case shows a resolved node by its resolved version, and other runtimes joined by
// spaces as kind@version, an unresolved one giving its declared range and a cross. The second case
// shows a missing node the same way, with an empty source. The third shows a dash when there is no
// node entry.
TEST(ScanReport, RowCells) {
    const struct {
        std::string_view label;
        ProjectRecord record;
        std::vector<std::string> row;
    } cases[] = {
        {"resolved node and other runtimes",
         project("/p", "app",
                 {runtime(RuntimeKind::node, "20", "20.18.0", SourceKind::engines),
                  runtime(RuntimeKind::pnpm, "9", "9.12.0"),
                  runtime(RuntimeKind::yarn, ">=5", std::nullopt)},
                 "2024-06-20"),
         {"app", "20.18.0", "package.json engines", "10d ago", "pnpm@9.12.0 yarn@>=5 \u2717", ""}},
        {"missing node, no source kind",
         project("/p", "app", {runtime(RuntimeKind::node, "22", std::nullopt, std::nullopt)}),
         {"app", "22 \u2717", "", "no git", "", ""}},
        {"no node entry",
         project("/p", "app", {runtime(RuntimeKind::deno, "1", "1.46.3")}),
         {"app", "\u2014", "", "no git", "deno@1.46.3", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(plain_row(c.record), c.row) << c.label;

    // 1536 bytes is 1.5 times 1024, shown as 1.5 KB. The records above keep the default size,
    // which the CSV shows as 0, and they leave the cell empty.
    ProjectRecord sized = project("/p", "app");
    sized.node_modules_bytes = 1536;
    EXPECT_EQ(plain_row(sized).back(), "1.5 KB");
}

// The bare record gives one line with empty runtime columns, and its path holding a comma and its
// name holding quotes are wrapped in quotes, with inner quotes doubled. three gives one line per
// entry in order, an unresolved entry leaving resolved empty; its 2023-01-01 commit is 546 days
// before today, so active is false. sized keeps only the first entry and reports 4096 bytes.
TEST(ScanReport, CsvLinePerRuntimeEntry) {
    ProjectRecord bare = project("/dev/a,b", "say \"hi\"");
    bare.last_modified = "2024-06-01";  // active through the modification date
    const ProjectRecord three =
        project("/dev/three", "three",
                {runtime(RuntimeKind::node, "20", "20.18.0", SourceKind::nvmrc,
                         fs::path("/dev/three/.nvmrc")),
                 runtime(RuntimeKind::bun, "1", std::nullopt, SourceKind::zavlinrc,
                         fs::path("/dev/three/.zavlinrc")),
                 runtime(RuntimeKind::pnpm, std::nullopt, std::nullopt, std::nullopt)},
                "2023-01-01");
    ProjectRecord sized = three;
    sized.runtimes.resize(1);
    sized.node_modules_bytes = 4096;
    const std::vector<ProjectRecord> projects = {bare, three, sized};
    EXPECT_EQ(render_scan_csv(projects, k_today),
              "path,name,runtime,declared,resolved,source,last_commit,active,node_modules_bytes\n"
              "\"/dev/a,b\",\"say \"\"hi\"\"\",,,,,,true,0\n"
              "/dev/three,three,node,20,20.18.0,/dev/three/.nvmrc,2023-01-01,false,0\n"
              "/dev/three,three,bun,1,,/dev/three/.zavlinrc,2023-01-01,false,0\n"
              "/dev/three,three,pnpm,,,,2023-01-01,false,0\n"
              "/dev/three,three,node,20,20.18.0,/dev/three/.nvmrc,2023-01-01,false,4096\n");
    // With no projects only the header line remains.
    EXPECT_EQ(render_scan_csv({}, k_today),
              "path,name,runtime,declared,resolved,source,last_commit,active,node_modules_bytes\n");
}

// The empty case joins the roots with a comma. Columns are padded to their widest cell plus two
// spaces, and trailing empty cells are dropped. Elapsed time shows in seconds with two decimals,
// so 1234 ms becomes 1.23s. The verdict turns from ok to a warning counting the projects with a
// missing runtime, and b sorts first because it is missing.
TEST(ScanReport, TableWithSummaryAndVerdict) {
    const std::vector<fs::path> roots = {"/dev", "/work"};
    const std::vector<ProjectRecord> ok = {
        project("/dev/a", "a", {runtime(RuntimeKind::node, "20", "20.18.0")}, "2024-06-30")};
    const std::vector<ProjectRecord> missing = {
        ok[0],
        project("/dev/b", "b", {runtime(RuntimeKind::node, "99", std::nullopt)}, "2020-01-01")};
    std::string none_text, ok_text, missing_text;
    {
        // One plain-output scope covers all three renders; the strings are declared outside it so
        // they outlive it.
        test_support::PlainStdout plain;
        none_text = render_scan_table({}, roots, k_today, 12, std::chrono::milliseconds(5));
        ok_text = render_scan_table(ok, roots, k_today, 3, std::chrono::milliseconds(1234));
        missing_text = render_scan_table(missing, roots, k_today, 7, std::chrono::seconds(2));
    }
    EXPECT_EQ(none_text, "No projects found under /dev, /work.\n");
    EXPECT_EQ(ok_text,
              "\n"
              "project  node     source  activity  other runtimes  node_modules\n"
              "a        20.18.0  .nvmrc  0d ago\n"
              "\n"
              "1 projects, 1 active in the last 90 days, 3 visited directories in 1.23s\n"
              "ok every declared runtime is installed.\n"
              "Run `zv audit` for the security picture.\n");
    EXPECT_EQ(
        missing_text,
        "\n"
        "project  node     source  activity  other runtimes  node_modules\n"
        "b        99 \u2717     .nvmrc  4y ago\n"
        "a        20.18.0  .nvmrc  0d ago\n"
        "\n"
        "2 projects, 1 active in the last 90 days, 7 visited directories in 2.00s\n"
        "warning: 1 project(s) declare a runtime that is not installed \u2014 see `zv current` in "
        "one of them.\n"
        "Run `zv audit` for the security picture.\n");
}

}  // namespace
}  // namespace zavlin
