// `zavlin __exec` run as a real process: it resolves, registers, rebuilds shim.db and becomes
// the runtime (here a script reporting $0, its working folder and its arguments).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/home.hpp"
#include "model/registry.hpp"
#include "shimdb/read.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;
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
    testing::TestHome h;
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
        const testing::ChildRun run = h.zavlin(args, c.cwd, c.env);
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
    testing::ChildRun run = h.zavlin({"__exec", "node"}, loose);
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

TEST_F(Exec, RewritesTheCacheOnlyWhenItChanges) {
    const fs::path loose = h.folder("dev/loose");
    const fs::path db = shim_db_path(h.home());
    const auto inode = [&] {
        struct ::stat status {};
        EXPECT_EQ(::stat(db.c_str(), &status), 0);
        return status.st_ino;
    };
    h.set_defaults({{"node", "20"}});
    ASSERT_EQ(h.zavlin({"__exec", "node"}, loose).status, 0);
    const ino_t first = inode();

    // Nothing changed: the file stays (the stale marker goes all the same); a changed default
    // replaces it; a rehash asked for replaces it whatever changed.
    write_text(h.home() / "shim.stale", "node");
    testing::ChildRun run = h.zavlin({"__exec", "node"}, loose);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(inode(), first);
    EXPECT_FALSE(fs::exists(h.home() / "shim.stale"));
    h.set_defaults({{"node", "18"}});
    run = h.zavlin({"__exec", "node"}, loose);
    EXPECT_EQ(run.fields().at(1), h.executable("node", "18.20.4", "node").native());
    const ino_t second = inode();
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
        const testing::ChildRun failed = h.zavlin(args, c.cwd);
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
    const testing::ChildRun run = h.zavlin({"__exec", "node"}, app);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: could not execute " + node.native() + ": Permission denied\n");
    // The work before the exec was done.
    EXPECT_EQ(registered(), std::vector<std::string>{app.native() + " app"});
    EXPECT_TRUE(fs::exists(h.home() / "shim.db"));
}

}  // namespace
}  // namespace zavlin
