// `zv scan` end to end, through the built program.

#include "cmd/projects/scan.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <nlohmann/json.hpp>

#include "model/home.hpp"
#include "model/registry.hpp"
#include "testing/git_repo.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::write_text;

constexpr std::string_view k_csv_header =
    "path,name,runtime,declared,resolved,source,last_commit,active,node_modules_bytes\n";

class ScanCommand : public ::testing::Test {
protected:
    ScanCommand() {
        m_zv.install("node", "20.18.0", {});
        write_text(dev() / "web/package.json", R"({"name": "web", "engines": {"node": ">=20"}})");
        write_text(dev() / ".hidden/.nvmrc", "18\n");
        write_text(dev() / "deep/a/b/.nvmrc", "18\n");
        test_support::make_git_repo(dev() / "web", "2020-03-04T05:06:07+00:00",
                                    "https://example.com/web.git");
        fs::create_directories(m_zv.user() / "empty");
    }

    fs::path dev() const { return m_zv.user() / "dev"; }

    // `zavlin words...` run from the user's home, git kept to its private settings.
    test_support::ChildRun zv(const std::vector<std::string>& words,
                              const fs::path& cwd = {}) const {
        return test_support::run_child(zv_spec(words, cwd));
    }
    test_support::ChildSpec zv_spec(const std::vector<std::string>& words,
                                    const fs::path& cwd = {}) const {
        test_support::ChildSpec spec = m_zv.zavlin_spec(words, cwd.empty() ? m_zv.user() : cwd);
        for (const auto& setting : test_support::private_git_env())
            spec.env[setting.name] = setting.value;
        return spec;
    }

    test_support::TestHome m_zv;
};

// A pin that lands while a scan walks is kept: both change projects.json under its lock, each on
// the file as the other left it.
TEST_F(ScanCommand, APinRacingAScanLosesNothing) {
    const fs::path web = dev() / "web";
    for (int round = 0; round < 6; ++round) {
        fs::remove(registry_path(m_zv.home()));
        auto scan = std::async(std::launch::async, [&] { return zv({"scan", dev().string()}); });
        auto pin = std::async(std::launch::async, [&] {
            return zv({"pin", "node@20", "--dir", web.string()});
        });
        const auto scanned = scan.get();
        const auto pinned = pin.get();
        ASSERT_EQ(scanned.status, 0) << scanned.err;
        ASSERT_EQ(pinned.status, 0) << pinned.err;
        const auto registry = load_registry(m_zv.home());
        ASSERT_TRUE(registry);
        const ProjectRecord* record = find_project_by_path(registry->projects, web);
        ASSERT_NE(record, nullptr) << "round " << round;
        EXPECT_TRUE(record->pinned) << "round " << round;
    }
}

TEST_F(ScanCommand, NeedsRootsTheFirstTime) {
    const auto run = zv({"scan"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: nothing has been scanned yet. Try `zv scan ~/dev`.\n");

    const auto bad = zv({"scan", "nope"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "error: nope: No such file or directory\n");

    const auto both = zv({"scan", dev().string(), "--json", "--format", "csv"});
    EXPECT_EQ(both.status, 2);
    EXPECT_FALSE(fs::exists(registry_path(m_zv.home())));
}

TEST_F(ScanCommand, TableThenStoredRoots) {
    auto run = zv({"scan", dev().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Scanning " + dev().string() + "\u2026\n");
    const std::string head =
        "\n"
        "project  node     source                activity  other runtimes  node_modules\n"
        "b        18 \u2717     .nvmrc                no git\n"
        "web      20.18.0  package.json engines  ";
    EXPECT_EQ(run.out.substr(0, head.size()), head) << run.out;
    EXPECT_NE(run.out.find("\n2 projects, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("warning: 1 project(s) declare a runtime that is not installed"),
              std::string::npos);

    // Without roots: the ones stored by the last scan.
    run = zv({"scan", "--max-depth", "1"});
    EXPECT_EQ(run.err, "Scanning " + dev().string() + "\u2026\n");
    EXPECT_NE(run.out.find("\n1 projects, "), std::string::npos) << run.out;
    auto registry = load_registry(m_zv.home());
    ASSERT_TRUE(registry);
    ASSERT_EQ(registry->projects.size(), 1u);
    EXPECT_EQ(registry->projects[0].name, "web");
}

TEST_F(ScanCommand, CsvAndJsonForms) {
    const std::string web = (dev() / "web").string();
    auto run =
        zv({"scan", dev().string(), "--format", "csv", "--exclude", (dev() / "deep").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string(k_csv_header) + web + ",web,node,>=20,20.18.0," + web +
                           "/package.json,2020-03-04,false,0\n");

    run = zv({"scan", dev().string(), "--json", "--hidden", "--max-depth", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.front(), '[');
    EXPECT_NE(run.out.find("\"name\": \"web\""), std::string::npos);
    EXPECT_NE(run.out.find("\"last_commit_date\": \"2020-03-04\""), std::string::npos);
    EXPECT_NE(run.out.find("\"remote\": \"https://example.com/web.git\""), std::string::npos);
    EXPECT_NE(run.out.find("\"name\": \".hidden\""), std::string::npos);
    EXPECT_EQ(run.out.find("deep"), std::string::npos);  // deep/a/b lies below the depth limit
    EXPECT_TRUE(run.out.ends_with("}\n]\n"));

    // A project whose path is not UTF-8 is named in a warning and found in no form.
    const std::string empty = (m_zv.user() / "empty").string();
    write_text(m_zv.user() / "empty/caf\xE9/.nvmrc", "20\n");
    const std::string warning =
        "warning: " + empty + "/caf\\xe9 was not registered: its path is not valid UTF-8\n";
    const struct {
        std::string format;
        std::string out;
    } nothing[] = {
        {"table", "No projects found under " + empty + ".\n"},
        {"json", "[]\n"},
        {"csv", std::string(k_csv_header)},
    };
    for (const auto& c : nothing) {
        run = zv({"scan", empty, "--format", c.format});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out) << c.format;
        EXPECT_TRUE(run.err.ends_with(warning)) << run.err;
    }
}

// A folder the scan cannot read is named on standard error in every form: standard output holds
// only the table, the CSV or the JSON.
TEST_F(ScanCommand, NamesTheFoldersItCouldNotRead) {
    const fs::path unread = test_support::write_too_deep_file(dev() / "deep", ".nvmrc", "20\n");
    const std::string warning =
        "warning: could not read " + unread.string() +
        ": File name too long; the projects registered below it were kept\n";
    auto run = zv({"scan", dev().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "Scanning " + dev().string() + "\u2026\n" + warning);
    EXPECT_NE(run.out.find("\n2 projects, "), std::string::npos) << run.out;

    run = zv({"scan", dev().string(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, warning);
    EXPECT_TRUE(nlohmann::json::accept(run.out)) << run.out;
}

// A project folder that may be listed but not entered (read permission without search
// permission, as `chmod -R 644` leaves it) is not taken for a folder without a project, whether
// the walk lists it or looks at it at the depth limit: it is named once (with the folder below
// it, which cannot be opened either), its record stays as it was, pin included, and the count is
// of the projects registered. Root ignores modes: a preloaded library refuses the lookups.
TEST_F(ScanCommand, AProjectFolderThatCannotBeEnteredKeepsItsRecordAndPin) {
    const fs::path web = dev() / "web";
    write_text(web / "src/index.js", "");
    ASSERT_EQ(zv({"scan", dev().string()}).status, 0);
    ASSERT_EQ(zv({"pin", "node@20", "--dir", web.string()}).status, 0);
    const auto before = load_registry(m_zv.home());
    ASSERT_TRUE(before);
    const ProjectRecord* pinned = find_project_by_path(before->projects, web);
    ASSERT_NE(pinned, nullptr);
    ASSERT_TRUE(pinned->pinned);

    const struct {
        std::vector<std::string> words;
        std::string count;
    } cases[] = {
        {{"scan", dev().string()}, "\n1 projects, "},  // deep/a/b
        {{"scan", dev().string(), "--max-depth", "1"}, "No projects found under "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.size() > 2 ? "at the depth limit" : "listed");
        std::map<std::string, std::string> env = {
            {"LD_PRELOAD", ZAVLIN_DENIED_ACCESS_PATH},
            {"ZAVLIN_TEST_UNENTERABLE", web.string()}};
        for (const auto& setting : test_support::private_git_env())
            env[setting.name] = setting.value;
        const auto run = m_zv.zavlin(c.words, m_zv.user(), env);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "Scanning " + dev().string() + "\u2026\nwarning: could not read " +
                               web.string() +
                               ": Permission denied; the projects registered below it were kept\n");
        EXPECT_NE(run.out.find(c.count), std::string::npos) << run.out;
        const auto after = load_registry(m_zv.home());
        ASSERT_TRUE(after);
        const ProjectRecord* kept = find_project_by_path(after->projects, web);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(*kept, *pinned);
    }
}

// With few descriptors to spare a scan walks more slowly (32), or cannot read some folders (6),
// but it loses no project: everything registered before is registered after, the pin included.
// The projects wait beside a chain of folders, which a walk holding its folders open would run
// out of descriptors for.
TEST_F(ScanCommand, ALowDescriptorLimitLosesNoProject) {
    std::vector<fs::path> projects = {dev() / "web", dev() / "deep/a/b"};
    fs::path folder = dev() / "many";
    for (int level = 0; level < 40; ++level, folder /= "d") {
        for (const char* leaf : {"x", "y", "z"}) {
            write_text(folder / leaf / ".nvmrc", "20\n");
            projects.push_back(folder / leaf);
        }
    }
    const fs::path pinned = dev() / "many/d/d/d/x";
    ASSERT_EQ(zv({"scan", dev().string()}).status, 0);
    ASSERT_EQ(zv({"pin", "node@20", "--dir", pinned.string()}).status, 0);

    for (const int limit : {32, 6}) {
        test_support::ChildSpec spec = zv_spec({"scan", dev().string()});
        spec.args.insert(spec.args.begin(),
                         {"-c", "ulimit -n " + std::to_string(limit) + " && exec \"$0\" \"$@\"",
                          spec.exe.string()});
        spec.exe = "/bin/sh";
        const auto run = test_support::run_child(spec);
        // A scan that runs out of descriptors before it may write changes nothing; one that
        // finishes names what it could not read.
        if (run.status == 0) {
            for (std::size_t start = 0; start < run.err.size();) {
                const std::size_t end = run.err.find('\n', start);
                const std::string line = run.err.substr(start, end - start);
                EXPECT_TRUE(line.starts_with("Scanning ") ||
                            (line.starts_with("warning: could not read ") &&
                             line.ends_with("; the projects registered below it were kept")))
                    << "limit " << limit << ": " << line;
                start = end + 1;
            }
        }
        const auto registry = load_registry(m_zv.home());
        ASSERT_TRUE(registry) << registry.error().message();
        for (const fs::path& project : projects) {
            const ProjectRecord* record = find_project_by_path(registry->projects, project);
            ASSERT_NE(record, nullptr) << "limit " << limit << ": " << project << "\n" << run.err;
            EXPECT_EQ(record->pinned, project == pinned) << "limit " << limit << ": " << project;
        }
    }
}

}  // namespace
}  // namespace zavlin
