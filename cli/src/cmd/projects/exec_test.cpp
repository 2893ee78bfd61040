// `zavlin __exec` run as a real process: it resolves, registers, rebuilds shim.db and becomes
// the runtime (here a script reporting $0, its working folder and its arguments).

#include <gtest/gtest.h>

#include <functional>

#include "model/home.hpp"
#include "model/registry.hpp"
#include "shimdb/read.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::write_text;
using Fields = std::vector<std::string>;

class Exec : public ::testing::Test {
protected:
    void SetUp() override {
        h.install("node", "18.20.4", {"node", "npm"});
        h.install("node", "20.18.0", {"node", "npm"});
    }
    std::vector<std::string> registered() const {
        std::vector<std::string> out;
        const auto registry = load_registry(h.home());
        EXPECT_TRUE(registry);
        if (registry)
            for (const auto& project : registry->projects)
                out.push_back(project.path.native() + " " + project.name);
        return out;
    }
    std::vector<std::string> cached_entries() const {
        std::vector<std::string> out;
        const auto db = read_shim_db(shim_db_path(h.home()));
        if (db)
            for (const auto& entry : db->entries) out.emplace_back(entry.path);
        return out;
    }
    test_support::TestHome h;
};

TEST_F(Exec, BecomesTheResolvedExecutableWithArgumentsUnchanged) {
    const fs::path app = h.folder("dev/app");
    write_text(app / ".nvmrc", "20\n");
    const fs::path src = h.folder("dev/app/src");
    const std::string node20 = h.executable("node", "20.18.0", "node").native();
    const std::string npm18 = h.executable("node", "18.20.4", "npm").native();
    h.set_defaults({{"node", "18"}});

    struct Case {
        const char* name;
        std::vector<std::string> args;
        fs::path cwd;
        std::map<std::string, std::string> env;
        int status;
        Fields fields;
    };
    const Case cases[] = {
        {"the separator is dropped",
         {"node", "--", "--version"},
         src,
         {},
         0,
         {"runtime", node20, src, "--version"}},
        {"no arguments", {"node"}, app, {}, 0, {"runtime", node20, app}},
        {"words byte for byte",
         {"node", "--", "a b", "", "\xff\xfe", "-x", "--", "--help"},
         src,
         {},
         0,
         {"runtime", node20, src, "a b", "", "\xff\xfe", "-x", "--", "--help"}},
        {"options without a separator", {"node", "-v"}, src, {}, 0, {"runtime", node20, src, "-v"}},
        {"the exit status passes through",
         {"node", "--", "x"},
         src,
         {{"ZAVLIN_TEST_EXIT", "7"}},
         7,
         {"runtime", node20, src, "x"}},
        {"the global default outside projects",
         {"npm", "--", "ls"},
         h.user(),
         {},
         0,
         {"runtime", npm18, h.user(), "ls"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"__exec"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test_support::ChildRun run = h.zavlin(args, c.cwd, c.env);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
        EXPECT_EQ(run.fields(), c.fields) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

TEST_F(Exec, RegistersTheProjectAndRebuildsTheCache) {
    const fs::path app = h.folder("dev/app");
    write_text(app / "package.json", R"({"engines": {"node": "18"}})");
    const fs::path deep = h.folder("dev/app/lib/x");
    const fs::path loose = h.folder("dev/loose");
    write_text(h.home() / "shim.stale", "node");

    // Below the user's home without a version file: nothing registered, the cache still rebuilt.
    h.set_defaults({{"node", "20"}});
    test_support::ChildRun run = h.zavlin({"__exec", "node"}, loose);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(registered(), std::vector<std::string>{});
    EXPECT_EQ(cached_entries(), std::vector<std::string>{""});
    EXPECT_FALSE(fs::exists(h.home() / "shim.stale"));

    // From deep inside a project: the folder holding the version file joins, under its name.
    run = h.zavlin({"__exec", "node"}, deep);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.fields().at(1), h.executable("node", "18.20.4", "node").native());
    EXPECT_EQ(registered(), std::vector<std::string>{app.native() + " app"});
    EXPECT_EQ(cached_entries(), (std::vector<std::string>{"", app.native()}));

    // A registered folder is left as it is.
    ProjectRegistry registry = *load_registry(h.home());
    registry.projects[0].name = "renamed";
    registry.projects[0].pinned = true;
    ASSERT_TRUE(save_registry(h.home(), registry));
    run = h.zavlin({"__exec", "node"}, app);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(*load_registry(h.home()), registry);
}

// projects.json holds paths as text: a folder whose path is not UTF-8 would be recorded under
// another folder's name (U+FFFD in place of the bad byte), once more on every call.
TEST_F(Exec, LeavesAFolderThatIsNotUtf8Unregistered) {
    const fs::path odd = h.folder("dev/x\xff");
    write_text(odd / ".nvmrc", "20\n");
    const fs::path mended = h.folder("dev/x\uFFFD");
    ProjectRegistry registry;
    registry.projects.push_back(new_project_record(mended));
    ASSERT_TRUE(save_registry(h.home(), registry));
    const test_support::FileState before = test_support::file_state(registry_path(h.home()));

    for (int call = 0; call < 3; ++call) {
        const test_support::ChildRun run = h.zavlin({"__exec", "node", "--", "-v"}, odd);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.fields(),
                  (Fields{"runtime", h.executable("node", "20.18.0", "node"), odd, "-v"}));
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(test_support::file_state(registry_path(h.home())), before);
    EXPECT_EQ(registered(), std::vector<std::string>{mended.native() + " x\uFFFD"});
}

TEST_F(Exec, RewritesTheCacheOnlyWhenItChanges) {
    const fs::path loose = h.folder("dev/loose");
    const auto inode = [&] { return test_support::file_state(shim_db_path(h.home())).inode; };
    h.set_defaults({{"node", "20"}});
    ASSERT_EQ(h.zavlin({"__exec", "node"}, loose).status, 0);
    const auto first = inode();

    // Nothing changed: the file stays (the stale marker goes all the same); a changed default
    // replaces it; a rehash asked for replaces it whatever changed.
    write_text(h.home() / "shim.stale", "node");
    test_support::ChildRun run = h.zavlin({"__exec", "node"}, loose);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(inode(), first);
    EXPECT_FALSE(fs::exists(h.home() / "shim.stale"));
    h.set_defaults({{"node", "18"}});
    run = h.zavlin({"__exec", "node"}, loose);
    EXPECT_EQ(run.fields().at(1), h.executable("node", "18.20.4", "node").native());
    const auto second = inode();
    EXPECT_NE(second, first);
    ASSERT_EQ(h.zavlin({"rehash"}).status, 0);
    EXPECT_NE(inode(), second);
}

TEST_F(Exec, FailsWithoutRunningAnything) {
    const fs::path plain = h.folder("plain");
    const fs::path wants99 = h.folder("wants99");
    write_text(wants99 / ".nvmrc", "99");
    const fs::path broken = h.folder("broken");
    write_text(broken / ".nvmrc", "20");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        fs::path cwd;
        std::string projects_json;  // written before the run when not empty
        std::string err;
    };
    const Case cases[] = {
        {"a name no runtime provides",
         {"ruby"},
         plain,
         "",
         "error: `ruby` is not provided by any runtime zavlin manages\n"},
        {"nothing declared",
         {"node", "--", "x"},
         plain,
         "",
         "error: nothing here declares a node version, and none of the 2 installed version(s) is "
         "the default.\n"
         "  Use it everywhere: zv use node@20.18.0\n  Or just here:      zv pin node@20.18.0\n"},
        {"nothing installed satisfies",
         {"npm"},
         wants99,
         "",
         "error: this directory requires node `99`, and no installed version satisfies it.\n"
         "  Declared in: " +
             (wants99 / ".nvmrc").native() + " (.nvmrc)\n  Install one: zv install node@99\n"},
        {"the command is missing from the install",
         {"npx"},
         broken,
         "",
         "error: node v20.18.0 is resolved from " + (broken / ".nvmrc").native() +
             " (.nvmrc), but `npx` is missing from that install.\n"
             "  Reinstall it: zv uninstall node@20.18.0 && zv install node@20.18.0\n"},
        {"the registry cannot be read",
         {"node"},
         broken,
         "{\"projects\": 5}",
         "error: could not parse " + (h.home() / "projects.json").native()},
    };
    for (const auto& c : cases) {
        if (!c.projects_json.empty()) write_text(h.home() / "projects.json", c.projects_json);
        std::vector<std::string> args = {"__exec"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test_support::ChildRun failed = h.zavlin(args, c.cwd);
        EXPECT_EQ(failed.status, 1) << c.name;
        EXPECT_EQ(failed.out, "") << c.name;
        EXPECT_EQ(failed.err.substr(0, c.err.size()), c.err) << c.name << "\n" << failed.err;
        EXPECT_FALSE(fs::exists(h.home() / "shim.db")) << c.name;
        if (!c.projects_json.empty()) {
            EXPECT_EQ(read_text(h.home() / "projects.json"), c.projects_json) << c.name;
        }
    }
}

TEST_F(Exec, ReportsAnExecThatFails) {
    const fs::path app = h.folder("app");
    write_text(app / ".nvmrc", "20");
    const fs::path node = h.executable("node", "20.18.0", "node");
    fs::permissions(node, fs::perms(0644));
    const test_support::ChildRun run = h.zavlin({"__exec", "node"}, app);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: could not execute " + node.native() + ": Permission denied\n");
    // The work before the exec was done.
    EXPECT_EQ(registered(), std::vector<std::string>{app.native() + " app"});
    EXPECT_TRUE(fs::exists(h.home() / "shim.db"));
}

// The whole road of a managed command: the launcher installed as <home>/bin/node hands what its
// cache cannot answer to the real `zavlin __exec`, which runs the right version and rebuilds the
// cache, so the next call is answered by the launcher alone. The launcher's debug traces tell
// which way each call went.

bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(LauncherRoad, SlowPathThenCache) {
    test_support::TestHome h;
    h.install("node", "18.20.4", {"node", "npm"});
    h.install("node", "20.18.0", {"node", "npm"});
    const fs::path app = h.folder("dev/app");
    write_text(app / ".nvmrc", "18");
    const fs::path src = h.folder("dev/app/src");
    const fs::path elsewhere = h.folder("elsewhere");

    h.install_launcher({"node"});

    const std::string node18 = h.executable("node", "18.20.4", "node").native();
    const std::string node20 = h.executable("node", "20.18.0", "node").native();
    const std::string slow = "zavlin: slow path via " + (h.home() / "libexec/zavlin").native();
    const std::string hit = "zavlin: cache hit for " + app.native();

    struct Step {
        const char* name;
        std::function<void()> before;
        fs::path cwd;
        std::map<std::string, std::string> env;
        int status;
        Fields fields;
        std::vector<std::string> traces;  // lines expected on standard error
        bool through_cli;
    };
    const Step steps[] = {
        {"no shim.db: the tool resolves",
         [] {},
         src,
         {},
         0,
         {"runtime", node18, src, "-e", "a b", "", "\xff"},
         {"zavlin: no usable shim.db, taking the slow path", slow},
         true},
        {"the next call comes from the cache",
         [] {},
         src,
         {},
         0,
         {"runtime", node18, src, "-e", "a b", "", "\xff"},
         {hit, "zavlin: exec " + node18},
         false},
        {"the exit status passes through the cache",
         [] {},
         app,
         {{"ZAVLIN_TEST_EXIT", "5"}},
         5,
         {"runtime", node18, app, "-e", "a b", "", "\xff"},
         {"zavlin: exec " + node18},
         false},
        {"a changed version file goes back to the tool",
         [&] { write_text(app / ".nvmrc", "20\n"); },
         src,
         {},
         0,
         {"runtime", node20, src, "-e", "a b", "", "\xff"},
         {"zavlin: " + (app / ".nvmrc").native() + " changed since the cache was built", slow},
         true},
        {"which the cache then knows",
         [] {},
         src,
         {},
         0,
         {"runtime", node20, src, "-e", "a b", "", "\xff"},
         {hit, "zavlin: exec " + node20},
         false},
        {"the exit status passes through the tool",
         [&] { write_text(app / ".nvmrc", "18\n"); },
         src,
         {{"ZAVLIN_TEST_EXIT", "3"}},
         3,
         {"runtime", node18, src, "-e", "a b", "", "\xff"},
         {slow},
         true},
        {"nothing to run: the tool explains",
         [] {},
         elsewhere,
         {},
         1,
         {},
         {"zavlin: the cached entry has no answer for `node`", slow,
          "error: nothing here declares a node version, and none of the 2 installed version(s) is "
          "the default."},
         true},
    };
    for (const auto& step : steps) {
        step.before();
        const test_support::ChildRun run =
            h.launch("node", {"-e", "a b", "", "\xff"}, step.cwd, step.env);
        EXPECT_EQ(run.status, step.status) << step.name << "\n" << run.err;
        EXPECT_EQ(run.fields(), step.fields) << step.name;
        for (const std::string& trace : step.traces)
            EXPECT_TRUE(has_line(run.err, trace)) << step.name << ": " << trace << "\n" << run.err;
        EXPECT_EQ(has_line(run.err, slow), step.through_cli) << step.name << "\n" << run.err;
        // A hand-over that runs the tool first rebuilds the cache, which clears the launcher's
        // marker; one that fails leaves the marker for status and doctor to report.
        const bool failed_hand_over = step.through_cli && step.fields.empty();
        EXPECT_TRUE(fs::exists(h.home() / "shim.db")) << step.name;
        EXPECT_EQ(test_support::read_text(h.home() / "shim.stale"), failed_hand_over ? "node" : "")
            << step.name;
    }

    // The project was registered by the first hand-over, once.
    const auto registry = load_registry(h.home());
    ASSERT_TRUE(registry);
    ASSERT_EQ(registry->projects.size(), 1u);
    EXPECT_EQ(registry->projects[0].path, app);
    EXPECT_EQ(registry->projects[0].name, "app");
}

// Changes the cache must notice although they happen outside the project folder: the next call
// runs what `zv which` names, and the one after comes from the cache again.
TEST(LauncherRoad, RunsWhatWhichNamesAfterChangesAboveTheProject) {
    struct Case {
        const char* name;
        std::function<void(const test_support::TestHome&)>
            before;       // the state the cache is built on
        std::string cwd;  // below the user's home
        std::function<void(const test_support::TestHome&)> change;
    };
    const Case cases[] = {
        // ~/o/.nvmrc declares node for ~/o/m/p; then ~/o/m gets its own.
        {"a version file between the project and its declaration",
         [](const test_support::TestHome& h) {
             write_text(h.user() / "o/.nvmrc", "18\n");
             write_text(h.user() / "o/m/p/package.json", "{}");
         },
         "o/m/p",
         [](const test_support::TestHome& h) { write_text(h.user() / "o/m/.nvmrc", "20\n"); }},
        // p takes node from the global default, which is then edited by hand.
        {"a global default changed in config.json",
         [](const test_support::TestHome& h) {
             h.set_defaults({{"node", "18"}});
             write_text(h.user() / "p/package.json", "{}");
         },
         "p",
         [](const test_support::TestHome& h) {
             h.set_defaults({{"node", "20.18"}});
         }},
        // No project: the global default, until the user's home declares a version.
        {"a version file in the user's home",
         [](const test_support::TestHome& h) {
             h.set_defaults({{"node", "18"}});
             h.folder("x/y");
         },
         "x/y", [](const test_support::TestHome& h) { write_text(h.user() / ".nvmrc", "20\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TestHome h;
        h.install("node", "18.20.4", {"node"});
        h.install("node", "20.18.0", {"node"});
        h.install_launcher({"node"});
        c.before(h);
        const fs::path cwd = h.user() / c.cwd;
        const std::string node18 = h.executable("node", "18.20.4", "node").native();
        const std::string node20 = h.executable("node", "20.18.0", "node").native();
        const std::string exec18 = "zavlin: exec " + node18;
        const std::string exec20 = "zavlin: exec " + node20;

        // The cache is built with the project registered, and answers.
        if (fs::exists(cwd / "package.json")) {
            ASSERT_EQ(h.zavlin({"scan", cwd.native()}).status, 0);
        } else {
            ASSERT_EQ(h.zavlin({"rehash"}).status, 0);
        }
        test_support::ChildRun run = h.launch("node", {}, cwd);
        EXPECT_EQ(run.fields().at(1), node18) << run.err;
        EXPECT_TRUE(has_line(run.err, exec18)) << run.err;

        // After the change: what `which` names, first through the tool, then from the cache.
        c.change(h);
        const test_support::ChildRun which = h.zavlin({"which", "node"}, cwd);
        EXPECT_EQ(which.out, node20 + "\n") << which.err;
        run = h.launch("node", {}, cwd);
        EXPECT_EQ(run.fields().at(1), node20) << run.err;
        EXPECT_FALSE(has_line(run.err, exec18)) << run.err;
        run = h.launch("node", {}, cwd);
        EXPECT_EQ(run.fields().at(1), node20) << run.err;
        EXPECT_TRUE(has_line(run.err, exec20)) << run.err;
    }
}

// Where resolution stops short of a cached folder, the launcher runs what `zv which` names too:
// inside the user's home no folder above it decides, not even a registered project enclosing it
// (which still answers outside the home); and a folder whose name is not UTF-8 never takes the
// entry of a registered folder whose name is that text mended with U+FFFD.
TEST(LauncherRoad, RunsWhatWhichNamesWhereResolutionStops) {
    test_support::TestHome h;
    h.install("node", "18.20.4", {"node"});
    h.install("node", "20.18.0", {"node"});
    h.set_defaults({{"node", "18"}});
    h.install_launcher({"node"});
    const fs::path above = h.root();  // encloses the user's home
    const fs::path mended = h.folder("dev/a\xEF\xBF\xBD");
    for (const fs::path& project : {above, mended})
        ASSERT_EQ(h.zavlin({"pin", "node@20", "--dir", project.native()}).status, 0);
    const fs::path outside = above / "srv/app";
    fs::create_directories(outside);

    const std::string node18 = h.executable("node", "18.20.4", "node").native();
    const std::string node20 = h.executable("node", "20.18.0", "node").native();
    const struct {
        fs::path cwd;
        std::string runs;
    } cases[] = {
        {h.user(), node18},
        {h.folder("dev/app"), node18},
        {h.folder("dev/a\xff"), node18},
        {outside, node20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd.native());
        const test_support::ChildRun which = h.zavlin({"which", "node"}, c.cwd);
        EXPECT_EQ(which.out, c.runs + "\n") << which.err;
        // Twice: the second call may be answered from the cache the first one rebuilt.
        for (int call = 0; call < 2; ++call) {
            const test_support::ChildRun run = h.launch("node", {}, c.cwd);
            EXPECT_EQ(run.fields().at(1), c.runs) << run.err;
        }
    }
}

}  // namespace
}  // namespace zavlin
