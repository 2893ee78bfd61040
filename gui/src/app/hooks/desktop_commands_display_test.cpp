// The built app's commands on a fixture home, driven through WebKitWebDriver: real records over
// the bridge, a reveal that nothing can show, and an install's progress in the page's panel. One
// app serves the whole suite.

#include <gtest/gtest.h>

#include "model/config.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/gate.hpp"
#include "testing/release_fixtures.hpp"

namespace zavlin::test_support {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr std::size_t k_piece = 64 * 1024;

class AppOnAHome : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new FixtureServer;
        s_gate = new Gate;
        publish_release();
        // The search path holds the built programs and no xdg-open.
        s_fixture =
            new DesktopFixture("commands", DesktopFixture::Automation::Allowed,
                               {{"ZAVLIN_SERVICE_BASE", s_server->base_url()},
                                {"PATH", fs::path(ZAVLIN_CLI_PATH).parent_path().string()}});
        // node 18.20.4 installed and the default; security data fresh, so nothing is fetched.
        const fs::path home = s_fixture->home();
        add_installed(home, RuntimeKind::node, "18.20.4",
                      metadata_of(RuntimeKind::node, "18.20.4", k_build_arch, false, "hydrogen"));
        Config config;
        config.defaults = {{RuntimeKind::node, "18.20.4"}};
        ASSERT_TRUE(save_config(home, config));
        write_cache_aged(home, {}, {}, 0s);
        s_app = s_fixture->start_app().release();
    }
    static void TearDownTestSuite() {
        s_gate->open();
        delete s_app;
        delete s_fixture;
        delete s_server;
        delete s_gate;
    }

    // node 20.18.0, its archive sent in pieces, held after the first.
    static void publish_release() {
        ReleaseFixtures releases(*s_server);
        const ServedRelease served =
            releases.add({RuntimeKind::node, "20.18.0", "iron", false, 4 * k_piece});
        s_file_name = served.file_name;
        s_server->route(served.archive_path,
                        FixtureResponse::ok(served.archive).paced(k_piece, [](std::size_t sent) {
                            if (sent <= k_piece) s_gate->wait();
                            return true;
                        }));
    }

    // Runs the promise-valued `expression` in the page and answers {ok: value} or {error}.
    static Json settle(const std::string& expression) {
        return s_app->execute("return (" + expression +
                              ").then((ok) => ({ ok }), (error) => ({ error }));");
    }

    static std::string text_of(const std::string& selector) {
        return s_app
            ->execute(
                "const node = document.querySelector(arguments[0]); "
                "return node ? node.textContent : null;",
                Json::array({selector}))
            .get<std::string>();
    }

    static FixtureServer* s_server;
    static Gate* s_gate;
    static std::string s_file_name;
    static DesktopFixture* s_fixture;
    static WebDriverSession* s_app;
};

FixtureServer* AppOnAHome::s_server = nullptr;
Gate* AppOnAHome::s_gate = nullptr;
std::string AppOnAHome::s_file_name;
DesktopFixture* AppOnAHome::s_fixture = nullptr;
WebDriverSession* AppOnAHome::s_app = nullptr;

TEST_F(AppOnAHome, BridgeAnswersWithTheHomesRecords) {
    const Json answer = settle("__SHELL__.core.invoke('runtimes')");
    ASSERT_TRUE(answer.contains("ok")) << answer;
    const Json& rows = answer["ok"];
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const Json& r) { return r["version"] == "18.20.4"; });
    ASSERT_NE(row, rows.end()) << rows;
    EXPECT_EQ((*row)["runtime"], "node");
    EXPECT_EQ((*row)["is_default"], true);
    EXPECT_EQ(settle("__SHELL__.core.invoke('set_default', {spec: 'node@16'})"),
              Json({{"error", "no installed runtime matches node@16"}}));
}

TEST_F(AppOnAHome, RevealFailsWhenNothingCanShowThePath) {
    // The private session bus has no file manager, and the fallback is not on the search path.
    const Json answer = settle(
        "__SHELL__.core.invoke('reveal', {path: " + Json(s_fixture->home().string()).dump() + "})");
    ASSERT_TRUE(answer.contains("error")) << answer;
    const std::string error = answer["error"].get<std::string>();
    EXPECT_NE(error.find("xdg-open"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(AppOnAHome, InstallProgressMovesThePanelThenHidesIt) {
    s_app->execute(R"JS(
        window.installed = undefined;
        __SHELL__.core.invoke("install", { spec: "node@20" }).then(
            (ok) => { window.installed = { ok }; }, (error) => { window.installed = { error }; });
        return null;)JS");

    // Held after the first piece: the panel shows part of the download.
    s_app->wait_for(R"JS(!document.getElementById("progress").hidden &&
        parseFloat(document.getElementById("p-fill").style.width) > 0 &&
        parseFloat(document.getElementById("p-fill").style.width) < 100)JS");
    EXPECT_EQ(text_of("#p-label"), s_file_name);
    const std::string partial = text_of("#p-right");
    EXPECT_NE(partial.find(" / "), std::string::npos) << partial;

    s_gate->open();
    s_app->wait_for("window.installed !== undefined", 30s);
    EXPECT_EQ(s_app->execute("return window.installed;"), Json({{"ok", "node@20.18.0"}}));
    s_app->wait_for("document.getElementById('progress').hidden");
    EXPECT_NE(text_of("#p-right"), partial);
}

}  // namespace
}  // namespace zavlin::test_support
