// zavlin-gui-invoke as the end-to-end tests and the page's tests run it: a child process with a
// temporary home, printing one line per event and one last line with the answer.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "testing/child_process.hpp"
#include "testing/fixture_server.hpp"
#include "testing/refusing_proxy.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/test_home.hpp"
#include "update/feed.hpp"
#include "update/update_settings.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using zavlin::test_support::ChildRun;
using zavlin::test_support::ChildSpec;
using zavlin::test_support::TestHome;

// Each test gets a fresh TestHome whose service base points at a refusing address, so no command
// reaches an outside service unless the test serves one.
class InvokeHarness : public ::testing::Test {
protected:
    InvokeHarness() { machine.service_base = nowhere.url(""); }

    // Runs the harness binary as a child in the user folder with the home's environment; entries
    // of `extra` add or override variables for this run only.
    ChildRun invoke(const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& extra = {}) const {
        ChildSpec spec;
        spec.exe = ZAVLIN_GUI_INVOKE_PATH;
        spec.args = args;
        spec.cwd = machine.user();
        spec.env = machine.env();
        for (const auto& [name, value] : extra) spec.env[name] = value;
        return zavlin::test_support::run_child(spec);
    }

    // Splits the output into lines without their newline; a final line without one is kept too.
    static std::vector<std::string> lines(const std::string& out) {
        std::vector<std::string> result;
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);) result.push_back(line);
        return result;
    }

    RefusingAddress nowhere;
    TestHome machine;
};

TEST_F(InvokeHarness, AnswersOnTheLastLineWithItsExitStatus) {
    // Each case gives the arguments, the whole standard output and the exit status: one answer
    // line, 0 for a value and 1 for any error, an unknown command name included.
    const struct {
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {{"ignored_projects"}, "{\"ok\":[]}\n", 0},
        {{"ignored_projects", "{}"}, "{\"ok\":[]}\n", 0},
        {{"unpin", R"({"project":"/nowhere","runtimes":[]})"}, "{\"ok\":[]}\n", 0},
        {{"set_default", "{}"},
         "{\"error\":\"invalid args `spec` for command `set_default`: command set_default "
         "missing required key spec\"}\n",
         1},
        {{"Rehash"}, "{\"error\":\"Command Rehash not found\"}\n", 1},
        {{"uninstall", R"({"runtime":"node","version":"18.20.4"})"},
         "{\"error\":\"node@18.20.4 is not installed\"}\n",
         1},
    };
    for (const auto& c : cases) {
        const ChildRun run = invoke(c.args);
        // The command name labels a failing case, and the child's standard error is shown when the
        // status differs.
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.err;
    }
}

TEST_F(InvokeHarness, RefusesWrongUsage) {
    // No arguments, a JSON text that does not parse, and one argument too many each end with
    // status 2, nothing on standard output and the usage note on standard error.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"rehash", "{"}, {"rehash", "{}", "extra"}}) {
        const ChildRun run = invoke(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: zavlin-gui-invoke NAME ['JSON']"), std::string::npos);
    }
}

TEST_F(InvokeHarness, PrintsInstallProgressBeforeTheAnswer) {
    FixtureServer server;
    zavlin::test_support::ReleaseFixtures releases(server);
    // One Node release served locally; the lts spec resolves to it.
    const auto served = releases.add({RuntimeKind::node, "20.18.0", "iron"});
    machine.service_base = server.base_url();

    const ChildRun run = invoke({"install", R"({"spec":"node@lts"})"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto printed = lines(run.out);
    ASSERT_GE(printed.size(), 4u);
    const std::string total = std::to_string(served.archive.size());
    // The first line is progress at zero bytes and the second to last is the finished progress at
    // the archive's full size, just before the answer.
    EXPECT_EQ(printed.front(),
              R"({"event":"zavlin://install-progress","payload":{"done":false,"downloaded":0,)"
              R"("label":")" +
                  served.file_name + R"(","total":)" + total + "}}");
    EXPECT_EQ(printed[printed.size() - 2],
              R"({"event":"zavlin://install-progress","payload":{"done":true,"downloaded":)" +
                  total + R"(,"label":")" + served.file_name + R"(","total":)" + total + "}}");
    EXPECT_EQ(printed.back(), R"({"ok":"node@20.18.0"})");

    // The page's next reads see it.
    const ChildRun runtimes = invoke({"runtimes"});
    ASSERT_EQ(runtimes.status, 0);
    const auto rows = nlohmann::json::parse(runtimes.out)["ok"];
    ASSERT_EQ(rows.size(), 1u);
    // The only installed version became the default.
    EXPECT_EQ(rows[0]["is_default"], true);
}

TEST_F(InvokeHarness, SetupFindsTheProgramsOfTheBuildBesideItself) {
    // The build keeps its programs together, so what the harness finds beside itself, the app
    // started from the build finds too.
    const fs::path programs = fs::path(ZAVLIN_GUI_INVOKE_PATH).parent_path();
    // The test relies on the harness and the app sharing one build folder.
    EXPECT_EQ(fs::path(ZAVLIN_GUI_PATH).parent_path(), programs);
    FixtureServer server;
    // Node's index answers 404, so setup stops after the shims, with an error naming that address.
    server.route("/node/index.json", FixtureResponse::status_only(404));
    machine.service_base = server.base_url();
    machine.with_shim = false;

    const ChildRun run = invoke({"setup_now", R"({"writeRc":true})"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "{\"error\":\"the shims are installed, but Node could not be: unexpected "
              "response from " +
                  server.url("/node/index.json") + ": HTTP 404\"}\n");
    // libexec/zavlin in the home is the same file as the zavlin program beside the harness.
    EXPECT_TRUE(fs::equivalent(machine.home() / "libexec" / "zavlin", programs / "zavlin"));
    EXPECT_TRUE(fs::exists(machine.bin() / "npx"));

    // Everything before the Node install is in place.
    const ChildRun status = invoke({"setup_status"});
    const auto view = nlohmann::json::parse(status.out)["ok"];
    // Setup counts as configured although Node failed.
    EXPECT_EQ(view["shims_installed"], true);
    EXPECT_EQ(view["configured"], true);
}

TEST_F(InvokeHarness, UpdatesFromTheFeedUnderTheServiceBase) {
    // The expectations below hold for a build without an update key, so a build that has one skips
    // the test.
    if (!compiled_update_settings().public_key.empty())
        GTEST_SKIP() << "this build carries an update key";
    FixtureServer server;
    // A 4096-byte archive that must never be fetched.
    server.route("/releases/zavlin-gui.tar.gz", FixtureResponse::ok(std::string(4096, 'z')));
    const nlohmann::json feed = {
        {"version", "99.0.0"},
        {"platforms",
         {{feed_platform_key(),
           {{"url", server.url("/releases/zavlin-gui.tar.gz")}, {"signature", "unused"}}}}}};
    server.route("/updates/updates.json", FixtureResponse::ok(feed.dump(), "application/json"));
    machine.service_base = server.base_url();

    const ChildRun check = invoke({"check_update"});
    EXPECT_EQ(check.status, 0) << check.err;
    // The check reports the feed's version as available against the running 0.1.0; notes is null
    // because the feed has none.
    EXPECT_EQ(check.out,
              "{\"ok\":{\"available\":true,\"version\":\"99.0.0\",\"notes\":null,"
              "\"current\":\"0.1.0\"}}\n");

    // A build without a key refuses before anything is downloaded or written.
    const ChildRun install = invoke({"install_update"});
    EXPECT_EQ(install.status, 1);
    EXPECT_EQ(install.out, "{\"error\":\"updates are not configured for this build\"}\n");
    // Nothing was downloaded and nothing was created under the user's .local folder.
    EXPECT_EQ(server.request_count("/releases/zavlin-gui.tar.gz"), 0u);
    EXPECT_FALSE(fs::exists(machine.user() / ".local"));
}

TEST_F(InvokeHarness, UpdateChecksGoThroughTheEnvironmentsProxy) {
    const RefusingProxy proxy;
    const std::map<std::string, std::string> through_proxy = {{"https_proxy", proxy.url()}};

    // A feed elsewhere is asked for through the proxy, which here refuses.
    machine.service_base = "https://updates.example.invalid";
    const ChildRun refused = invoke({"check_update"}, through_proxy);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("CONNECT tunnel failed, response 403"), std::string::npos)
        << refused.out;
    const auto lines = proxy.request_lines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line, "CONNECT updates.example.invalid:443 HTTP/1.1");

    // A feed on this machine is fetched directly.
    FixtureServer server;
    const nlohmann::json feed = {
        {"version", "0.1.0"},
        {"platforms",
         {{feed_platform_key(), {{"url", server.url("/a.tar.gz")}, {"signature", "unused"}}}}}};
    server.route("/updates/updates.json", FixtureResponse::ok(feed.dump(), "application/json"));
    machine.service_base = server.base_url();
    const ChildRun direct = invoke({"check_update"}, through_proxy);
    EXPECT_EQ(direct.status, 0) << direct.out << direct.err;
    // The proxy's count is unchanged, so the local feed was fetched without it.
    EXPECT_EQ(proxy.request_lines().size(), lines.size());
}

}  // namespace
}  // namespace zavlin::gui
