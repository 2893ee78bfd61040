// The whole road of a managed command: the launcher installed as <home>/bin/node hands what its
// cache cannot answer to the real `zavlin __exec`, which runs the right version and rebuilds the
// cache, so the next call is answered by the launcher alone. The launcher's debug traces tell
// which way each call went.

#include <gtest/gtest.h>

#include <functional>

#include "model/registry.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using testing::write_text;
using Fields = std::vector<std::string>;

bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(LauncherRoad, SlowPathThenCache) {
    testing::TestHome h;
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
        const testing::ChildRun run =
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
        EXPECT_EQ(testing::read_text(h.home() / "shim.stale"), failed_hand_over ? "node" : "")
            << step.name;
    }

    // The project was registered by the first hand-over, once.
    const auto registry = load_registry(h.home());
    ASSERT_TRUE(registry);
    ASSERT_EQ(registry->projects.size(), 1u);
    EXPECT_EQ(registry->projects[0].path, app);
    EXPECT_EQ(registry->projects[0].name, "app");
}

}  // namespace
}  // namespace zavlin
