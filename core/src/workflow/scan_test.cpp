/*
 * Tests scan_projects on a fixed tree under a temporary user home, checking both the outcome it
 * returns and what load_registry then reads back from projects.json, plus whether shim.db exists.
 * The fixture builds the tree and an installed node 20.18.0 once per test, and each test may first
 * save a registry of its own so the scan has records to replace, keep or drop. The scan helper
 * always turns on git's ignore rules, and GIT_CONFIG_GLOBAL and GIT_CONFIG_NOSYSTEM are set before
 * each test body so that no user or system git configuration reaches the walk.
 */
#include "workflow/scan.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <functional>

#include "model/home.hpp"
#include "testing/git_repo.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "util/file_descriptor.hpp"
#include "util/time.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

class ScanTest : public ::testing::Test {
protected:
    ScanTest() {
        m_context.home = m_tmp / "zhome";
        m_context.user_home = m_tmp / "user";
        // An installed node 20.18.0, so that the "node 20" declared in Build/app resolves to it
        // while solo's "18" stays unresolved.
        fs::create_directories(version_dir(m_context.home, RuntimeKind::node, "20.18.0") / "bin");
        const fs::path d = dev();
        // A monorepo whose members are not registered on their own, one undeclared project below
        // it, an example below a library, and folders a scan never enters.
        write_text(d / "mono/package.json",
                   R"({"name": "mono", "workspaces": {"packages": ["apps/*", "libs/core"]}})");
        write_text(d / "mono/apps/web/package.json", R"({"name": "web"})");
        write_text(d / "mono/libs/core/package.json", R"({"name": "core"})");
        write_text(d / "mono/tools/gen/.nvmrc", "20\n");
        // "workspaces" here is a number rather than a list or an object; lib is still expected as
        // a project, and lib/examples/app is never listed on its own.
        write_text(d / "lib/package.json", R"({"name": "lib", "workspaces": 3})");
        write_text(d / "lib/examples/app/package.json", "{}");
        write_text(d / "solo/.nvmrc", "18\n");
        write_text(d / "solo/node_modules/dep/package.json", "{}");
        // Build and build differ only in case: the expectations show Build/app registered and
        // build, vendor, solo/node_modules and .hidden never entered by a default scan.
        write_text(d / "Build/app/.zavlinrc", "node 20\n");
        write_text(d / "build/app/package.json", "{}");
        write_text(d / "vendor/x/package.json", "{}");
        write_text(d / ".hidden/app/package.json", "{}");
    }

    fs::path dev() const { return m_context.user_home / "dev"; }

    // Paths relative to dev() in forward-slash form, so expectations do not depend on the
    // temporary folder's name.
    std::vector<std::string> names(const std::vector<ProjectRecord>& records) const {
        std::vector<std::string> out;
        for (const auto& r : records)
            out.push_back(r.path.lexically_relative(dev()).generic_string());
        return out;
    }

    // The options are taken by value, so forcing ignore_files leaves the caller's copy unchanged.
    Result<ScanOutcome> scan(const std::vector<fs::path>& roots, ScanOptions options = {}) {
        options.ignore_files = true;
        return scan_projects(m_context, roots, options);
    }

    TempDir m_tmp{"zavlin-scan"};
    CoreContext m_context;
    ScopedEnv m_git_global{"GIT_CONFIG_GLOBAL", "/dev/null"};
    ScopedEnv m_git_system{"GIT_CONFIG_NOSYSTEM", "1"};
};

TEST_F(ScanTest, RecordsProjectsWorkspacesAndTheScan) {
    const auto outcome = scan({dev()});
    ASSERT_TRUE(outcome) << outcome.error().message();
    // The order is by path bytes: "Build/app" comes first because an upper-case letter sorts
    // before any lower-case one, which puts mono at index 2 and solo at index 3.
    EXPECT_EQ(names(outcome->projects),
              (std::vector<std::string>{"Build/app", "lib", "mono", "solo"}));
    const ProjectRecord& mono = outcome->projects[2];
    EXPECT_EQ(mono.name, "mono");
    EXPECT_EQ(mono.workspace_members,
              (std::vector<fs::path>{dev() / "mono/apps/web", dev() / "mono/libs/core",
                                     dev() / "mono/tools/gen"}));
    EXPECT_TRUE(mono.runtimes.empty());
    const ProjectRecord& solo = outcome->projects[3];
    EXPECT_EQ(solo.name, "solo");
    ASSERT_EQ(solo.runtimes.size(), 1u);
    EXPECT_EQ(solo.runtimes[0].declared, "18");
    EXPECT_EQ(solo.runtimes[0].resolved, std::nullopt);  // not installed
    EXPECT_EQ(outcome->projects[0].runtimes.at(0).resolved, parse_version("20.18.0").value());
    // dev, Build, Build/app, lib, lib/examples, lib/examples/app, mono, mono/apps,
    // mono/apps/web, mono/libs, mono/libs/core, mono/tools, mono/tools/gen, solo.
    EXPECT_EQ(outcome->visited, 14u);

    // What was saved matches what was returned, along with the roots as given, an RFC 3339 scan
    // time and a rebuilt shim.db.
    auto registry = load_registry(m_context.home);
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->projects, outcome->projects);
    EXPECT_EQ(registry->scan_roots, std::vector<fs::path>{dev()});
    ASSERT_TRUE(registry->scanned_at);
    EXPECT_TRUE(parse_rfc3339(*registry->scanned_at));
    EXPECT_TRUE(fs::exists(shim_db_path(m_context.home)));
}

// The saved ignore rule for lib lasts through every scan below, so lib is missing in each case.
// With max_depth 1, dev is level 0 and mono and solo are level 1, so Build/app at level 2 is out
// of reach; the hidden case adds .hidden/app, which sorts first because "." comes before "B".
TEST_F(ScanTest, OptionsAndTheIgnoreList) {
    ProjectRegistry registry;
    registry.ignored = {dev() / "lib"};
    ASSERT_TRUE(save_registry(m_context.home, registry));

    ScanOptions hidden;
    hidden.hidden = true;
    ScanOptions excluded;
    excluded.excludes = {dev() / "mono"};
    ScanOptions shallow;
    shallow.max_depth = 1;
    const struct {
        std::string_view label;
        ScanOptions options;
        std::vector<std::string> projects;
    } cases[] = {
        {"ignored lib", {}, {"Build/app", "mono", "solo"}},
        {"hidden", hidden, {".hidden/app", "Build/app", "mono", "solo"}},
        {"excluded", excluded, {"Build/app", "solo"}},
        {"depth 1", shallow, {"mono", "solo"}},
    };
    for (const auto& c : cases) {
        const auto outcome = scan({dev()}, c.options);
        ASSERT_TRUE(outcome) << outcome.error().message();
        EXPECT_EQ(names(outcome->projects), c.projects) << c.label;
    }
}

TEST_F(ScanTest, ReplacesRegisteredProjectsButKeepsPins) {
    ProjectRegistry registry;
    // A pinned record at solo under an old name, and one elsewhere that no root covers.
    ProjectRecord pinned;
    pinned.path = dev() / "solo";
    pinned.name = "old";
    pinned.pinned = true;
    ProjectRecord elsewhere;
    elsewhere.path = m_tmp / "elsewhere";
    elsewhere.name = "elsewhere";
    registry.projects = {pinned, elsewhere};
    fs::create_directories(m_tmp / "elsewhere");
    ASSERT_TRUE(save_registry(m_context.home, registry));

    // Each root is itself a project folder. Solo is replaced by the scan's record (name "solo")
    // and keeps its pin; elsewhere, unchanged since the walk began, is dropped, leaving mono and
    // solo.
    ASSERT_TRUE(scan({dev() / "solo", dev() / "mono"}));
    auto loaded = load_registry(m_context.home);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->projects.size(), 2u);
    EXPECT_EQ(loaded->projects[0].path, dev() / "mono");
    EXPECT_FALSE(loaded->projects[0].pinned);
    EXPECT_EQ(loaded->projects[1].name, "solo");
    EXPECT_TRUE(loaded->projects[1].pinned);
    // The roots are saved in the order given, not sorted.
    EXPECT_EQ(loaded->scan_roots, (std::vector<fs::path>{dev() / "solo", dev() / "mono"}));
}

TEST_F(ScanTest, BadRootsAndABadRegistryWriteNothing) {
    write_text(dev() / "notes.txt", "x");
    // The projects.json text is compared byte for byte, so a rewrite that kept the same data would
    // still be caught.
    const std::string before = R"({"projects": [], "ignored": ["/x"]})";
    write_text(registry_path(m_context.home), before);
    const struct { fs::path root; } cases[] = {{dev() / "notes.txt"}, {dev() / "missing"}};
    for (const auto& c : cases) {
        // A good second root does not rescue a bad first one.
        const auto outcome = scan({c.root, dev()});
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().message(), c.root.string() + " is not a directory");
        EXPECT_EQ(read_text(registry_path(m_context.home)), before);
        EXPECT_FALSE(fs::exists(shim_db_path(m_context.home)));
    }

    // Only the first root must be a folder.
    const auto outcome = scan({dev() / "solo", dev() / "notes.txt", dev() / "missing"});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(names(outcome->projects), std::vector<std::string>{"solo"});

    // A project entry with only a path makes the registry unreadable (CoreError::Json), so the
    // scan writes neither file.
    const std::string broken = R"({"projects": [{"path": "/a"}]})";
    write_text(registry_path(m_context.home), broken);
    // The earlier successful scan created shim.db; removing it lets the check below show that the
    // failed scan did not create it again.
    fs::remove(shim_db_path(m_context.home));
    const auto failed = scan({dev()});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is<CoreError::Json>());
    EXPECT_EQ(read_text(registry_path(m_context.home)), broken);
    EXPECT_FALSE(fs::exists(shim_db_path(m_context.home)));
}

TEST_F(ScanTest, AProjectWhosePathIsNotUtf8IsSkippedAndNamed) {
    // A project named in Latin-1, and a workspace member beside it.
    const std::string odd = "caf\xE9";
    write_text(dev() / odd / ".nvmrc", "20\n");
    write_text(dev() / "mono/apps" / odd / "package.json", "{}");

    const auto outcome = scan({dev()});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(names(outcome->projects),
              (std::vector<std::string>{"Build/app", "lib", "mono", "solo"}));
    // The skipped project does not fail the scan; its warning shows the odd byte in lower-case
    // hex.
    EXPECT_EQ(outcome->skipped, std::vector<fs::path>{dev() / odd});
    EXPECT_EQ(skipped_project_warning(dev() / odd),
              (dev() / "caf\\xe9").native() + " was not registered: its path is not valid UTF-8");

    // The other projects are all registered; the member is listed by its path as text.
    const auto loaded = load_registry(m_context.home);
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(names(loaded->projects),
              (std::vector<std::string>{"Build/app", "lib", "mono", "solo"}));
    EXPECT_EQ(loaded->projects[2].workspace_members.at(0), dev() / "mono/apps/caf\uFFFD");
}

TEST_F(ScanTest, EditsMadeWhileTheScanWalksAreKept) {
    // Before the scan: solo is registered unpinned, and so is a project the scan will not find.
    for (const char* folder : {"pinned", "registered", "dropped"})
        fs::create_directories(m_tmp / folder);
    // Before the scan solo is registered unpinned and so is dropped, which the scan will not find;
    // pinned and registered exist as folders but are not yet registered.
    ASSERT_TRUE(update_registry(m_context.home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
        upsert_project(stored.projects, new_project_record(dev() / "solo"));
        upsert_project(stored.projects, new_project_record(m_tmp / "dropped"));
        return SaveChoice::save;
    }));

    // Between the walk and the write, other commands pin, register and ignore, each under the
    // registry's lock, which the scan does not hold meanwhile.
    const auto edit = [&](const std::function<void(ProjectRegistry&)>& change) {
        ASSERT_TRUE(
            update_registry(m_context.home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
                change(stored);
                return SaveChoice::save;
            }));
    };
    // Copies the stored record when there is one, else starts a new one, and saves it pinned.
    const auto pin = [&](const fs::path& folder) {
        edit([&](ProjectRegistry& stored) {
            const ProjectRecord* found = find_project_by_path(stored.projects, folder);
            ProjectRecord record = found != nullptr ? *found : new_project_record(folder);
            record.pinned = true;
            upsert_project(stored.projects, std::move(record));
        });
    };
    const auto meanwhile = [&] {
        FileDescriptor lock(
            ::open(registry_lock_path(m_context.home).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        // LOCK_NB makes flock fail at once instead of waiting, so success proves the scan does not
        // hold the lock while the interlude runs.
        ASSERT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0) << "the scan holds the lock";
        // Released before the edits, which take the registry's lock themselves.
        lock.reset();
        pin(dev() / "solo");
        pin(m_tmp / "pinned");
        edit([&](ProjectRegistry& stored) {
            upsert_project(stored.projects, new_project_record(m_tmp / "registered"));
            add_ignore_rule(stored, dev() / "mono");
        });
    };
    ScanOptions options;
    options.ignore_files = true;
    // Called directly, since the helper cannot pass an interlude.
    const auto outcome = scan_projects(m_context, {dev()}, options, meanwhile);
    ASSERT_TRUE(outcome) << outcome.error().message();

    // The scan's findings, less what was ignored, plus what the other commands left.
    const auto loaded = load_registry(m_context.home);
    ASSERT_TRUE(loaded) << loaded.error().message();
    std::vector<std::pair<std::string, bool>> registered;
    for (const ProjectRecord& project : loaded->projects)
        registered.emplace_back(project.path.lexically_relative(m_tmp.path()).generic_string(),
                                project.pinned);
    // Pinned and registered are kept because they were not in the registry when the walk began;
    // dropped was, unchanged, so it goes. Solo is found, so it takes the scan's record with the
    // pin ORed in. Mono is found but newly ignored, so it is left out. Sorting by path puts
    // m_tmp's own folders before user/dev.
    EXPECT_EQ(registered, (std::vector<std::pair<std::string, bool>>{
                              {"pinned", true},
                              {"registered", false},
                              {"user/dev/Build/app", false},
                              {"user/dev/lib", false},
                              {"user/dev/solo", true},
                          }));
    EXPECT_EQ(loaded->ignored, std::vector<fs::path>{dev() / "mono"});
    // The found record itself is the scan's.
    EXPECT_EQ(loaded->projects[4].runtimes.at(0).declared, "18");
}

// A folder too deep for its path to be opened cannot be read: the project in it is neither
// registered nor counted, and the project registered below it keeps its record and its pin.
TEST_F(ScanTest, AFolderThatCannotBeReadKeepsTheProjectsRegisteredBelowIt) {
    // The returned folder's path is too long to open, so the .nvmrc inside it can be neither read
    // nor counted.
    const fs::path unread = test_support::write_too_deep_file(dev() / "deep", ".nvmrc", "20\n");
    ProjectRecord pinned = new_project_record(unread / unread.filename());
    pinned.pinned = true;
    ProjectRegistry registry;
    // Gone is registered but absent, so it is dropped; the pinned record lies below the unread
    // folder, so it is kept.
    registry.projects = {pinned, new_project_record(dev() / "gone")};
    ASSERT_TRUE(save_registry(m_context.home, registry));

    const auto outcome = scan({dev()});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(names(outcome->projects),
              (std::vector<std::string>{"Build/app", "lib", "mono", "solo"}));
    ASSERT_EQ(outcome->unread, (std::vector<UnreadFolder>{{unread, "File name too long"}}));
    EXPECT_EQ(unread_folder_warning(outcome->unread[0]),
              "could not read " + unread.native() +
                  ": File name too long; the projects registered below it were kept");

    const auto loaded = load_registry(m_context.home);
    ASSERT_TRUE(loaded) << loaded.error().message();
    // The kept record's relative path begins with "deep", so it sorts between Build/app and lib.
    EXPECT_EQ(names(loaded->projects),
              (std::vector<std::string>{"Build/app",
                                        pinned.path.lexically_relative(dev()).generic_string(),
                                        "lib", "mono", "solo"}));
    // The whole record is unchanged, pin included, not merely present.
    EXPECT_EQ(*find_project_by_path(loaded->projects, pinned.path), pinned);
}

TEST_F(ScanTest, GitDetailsAndSizes) {
    test_support::make_git_repo(dev() / "solo", "2024-02-03T04:05:06+00:00");
    write_text(dev() / "solo/node_modules/dep/index.js", std::string(2048, 'x'));
    ScanOptions sizes;
    sizes.sizes = true;
    // Scanning solo alone also puts solo/node_modules within reach of the size measurement.
    const auto outcome = scan({dev() / "solo"}, sizes);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->projects.size(), 1u);
    const ProjectRecord& solo = outcome->projects[0];
    ASSERT_TRUE(solo.git);
    EXPECT_EQ(solo.git->last_commit_date, "2024-02-03");
    EXPECT_EQ(solo.git->branch, "main");
    // At least 2048 because index.js alone is that size, and the dependency's package.json counts
    // too.
    EXPECT_GE(solo.node_modules_bytes, 2048u);
}

}  // namespace
}  // namespace zavlin
