// `zavlin which` run as a real process against a temporary home.

#include <gtest/gtest.h>

#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::write_text;

// One home holds two node installs, a project whose .nvmrc asks for "20", a subfolder of it, an
// undeclared folder and a link to the project; each case then runs the program as a child process
// and checks status and both streams.
TEST(Which, NamesTheExecutableOrExplains) {
    test_support::TestHome h;
    // Two installs make the undeclared case ambiguous when no default is set, which gives the
    // "none of the 2 installed version(s)" error.
    h.install("node", "18.20.4", {"node", "npm", "npx"});
    h.install("node", "20.18.0", {"node", "npm", "npx"});
    const fs::path project = h.folder("dev/app");
    // The text "20" matches only 20.18.0 of the two installs, so the declared cases expect the
    // node20 paths.
    write_text(project / ".nvmrc", "20\n");
    const fs::path sub = h.folder("dev/app/src");
    const fs::path plain = h.folder("plain");
    const fs::path link = h.user() / "app-link";
    // The link lets a --dir case check that the origin still names the project's real .nvmrc path,
    // not the link.
    fs::create_directory_symlink(project, link);
    const fs::path node20 = h.executable("node", "20.18.0", "node");
    // The origin line shared by the three cases that resolve through this .nvmrc, written on
    // standard error.
    const std::string from_nvmrc = "  from " + (project / ".nvmrc").native() + " (.nvmrc)\n";

    struct Case {
        const char* name;
        std::vector<std::string> args;
        fs::path cwd;
        std::map<std::string, std::string> defaults;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"command of the declared version",
         {"which", "npx"},
         sub,
         {},
         0,
         h.executable("node", "20.18.0", "npx").native() + "\n",
         from_nvmrc},
        {"another folder through --dir",
         {"which", "node", "--dir", project.native()},
         h.root(),
         {},
         0,
         node20.native() + "\n",
         from_nvmrc},
        {"--dir through a link resolves it",
         {"which", "node", "--dir", link.native()},
         h.root(),
         {},
         0,
         node20.native() + "\n",
         from_nvmrc},
        {"the global default",
         {"which", "node"},
         plain,
         {{"node", "18"}},
         0,
         h.executable("node", "18.20.4", "node").native() + "\n",
         "  from global default (config.json)\n"},
        {"a name no runtime provides",
         {"which", "ruby"},
         plain,
         {},
         1,
         "",
         "error: `ruby` is not provided by any runtime zavlin manages\n"},
        {"names are case-sensitive",
         {"which", "Node"},
         plain,
         {},
         1,
         "",
         "error: `Node` is not provided by any runtime zavlin manages\n"},
        {"the command is missing from the install",
         {"which", "corepack"},
         sub,
         {},
         1,
         "",
         "error: node v20.18.0 is resolved from " + (project / ".nvmrc").native() +
             " (.nvmrc), but `corepack` is missing from that install.\n"
             "  Reinstall it: zv uninstall node@20.18.0 && zv install node@20.18.0\n"},
        {"nothing declared, two versions installed",
         {"which", "node"},
         plain,
         {},
         1,
         "",
         "error: nothing here declares a node version, and none of the 2 installed version(s) is "
         "the "
         "default.\n  Use it everywhere: zv use node@20.18.0\n  Or just here:      zv pin "
         "node@20.18.0\n"},
        {"a folder that does not exist",
         {"which", "node", "--dir", (h.user() / "gone").native()},
         plain,
         {},
         1,
         "",
         "error: no such directory: " + (h.user() / "gone").native() +
             "\n  caused by: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        // Defaults are reset on every pass, and most cases give an empty map, so only the
        // global-default case sees node set to "18".
        h.set_defaults(c.defaults);
        const test_support::ChildRun run = h.zavlin(c.args, c.cwd);
        // On a status mismatch the child's standard error is printed as well, to show the
        // explanation it gave.
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
    }
    // Only reading: nothing was registered or cached.
    EXPECT_FALSE(fs::exists(h.home() / "projects.json"));
    EXPECT_FALSE(fs::exists(h.home() / "shim.db"));
}

// With HOME removed the command must fail before resolving anything; only the "error: " prefix is
// checked, so the wording of that message can change freely.
TEST(Which, NeedsAHome) {
    test_support::TestHome h;
    auto env = h.env();
    env.erase("HOME");
    // The child is started through run_child rather than h.zavlin so that it gets exactly the
    // edited environment.
    const test_support::ChildRun run = test_support::run_child({.exe = ZAVLIN_CLI_PATH,
                                                                .argv0 = std::nullopt,
                                                                .args = {"which", "node"},
                                                                .cwd = h.root(),
                                                                .env = env});
    EXPECT_EQ(run.status, 1);
    // rfind starting at 0 returns 0 only when the text begins with the prefix.
    EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace zavlin
