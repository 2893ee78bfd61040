// install and uninstall against a temporary home, the install fed by a loopback release server.

#include "commands/bodies/install_commands.hpp"

#include <gtest/gtest.h>

#include "commands/testing/command_fixture.hpp"
#include "model/config.hpp"
#include "model/home.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;

class InstallCommands : public test_support::CommandFixture {
protected:
    InstallCommands() {
        served = releases.add({RuntimeKind::node, "20.18.0", "iron", false, 300 * 1024});
        releases.add({RuntimeKind::node, "22.11.0"});
        serve_from(server.base_url());
    }

    FixtureServer server;
    zavlin::test_support::ReleaseFixtures releases{server};
    zavlin::test_support::ServedRelease served;
};

// One download: start with 0 bytes, cumulative advances, then the total with done.
TEST_F(InstallCommands, InstallsWhatTheSpecSelectsAndReportsTheDownload) {
    EXPECT_EQ(value_of("install", {{"spec", "node@lts"}}), "node@20.18.0");

    const auto events = m_host.events();
    ASSERT_GE(events.size(), 4u);
    const std::uint64_t total = served.archive.size();
    for (const RecordedEvent& event : events) {
        EXPECT_EQ(event.event, "zavlin://install-progress");
        EXPECT_EQ(event.payload["label"], served.file_name);
        EXPECT_EQ(event.payload["total"], total);
    }
    EXPECT_EQ(events.front().payload.dump(), R"({"done":false,"downloaded":0,"label":")" +
                                                 served.file_name + R"(","total":)" +
                                                 std::to_string(total) + "}");
    std::uint64_t last = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].payload["done"], false);
        EXPECT_GT(events[i].payload["downloaded"].get<std::uint64_t>(), last);
        last = events[i].payload["downloaded"];
    }
    EXPECT_EQ(last, total);
    EXPECT_EQ(events.back().payload["done"], true);
    EXPECT_EQ(events.back().payload["downloaded"], total);

    // The first version of a family becomes its default; the shims know it.
    auto config = load_config(home());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->defaults.at(RuntimeKind::node), "20.18.0");
    EXPECT_TRUE(fs::exists(shim_db_path(home())));

    // Installed already: refused before any download, without an event.
    const std::size_t before = m_host.events().size();
    EXPECT_EQ(error_of("install", {{"spec", "nodejs@20.18.0"}}),
              "node@20.18.0 is already installed at " +
                  (home() / "runtimes" / "node" / "20.18.0").string());
    EXPECT_EQ(m_host.events().size(), before);
}

TEST_F(InstallCommands, RefusesSpecsThatDoNotParse) {
    EXPECT_EQ(error_of("install", {{"spec", "  "}}), "invalid runtime spec ``: empty runtime spec");
    EXPECT_EQ(error_of("install", {{"spec", "npm@10"}}),
              "unknown runtime `npm` (expected one of: node, bun, deno, pnpm, yarn)");
    EXPECT_EQ(error_of("install", {{"spec", "node@99"}}), "no node release matches `99`");
    EXPECT_TRUE(m_host.events().empty());
}

TEST_F(InstallCommands, UninstallTakesOneExactVersion) {
    zavlin::test_support::add_installed(home(), RuntimeKind::node, "22.11.0");
    Config config;
    config.defaults[RuntimeKind::node] = "22.11.0";
    ASSERT_TRUE(save_config(home(), config));
    const struct {
        const char* runtime;
        const char* version;
        std::string answer;
        bool ok;
    } cases[] = {
        {"node", "v22.11.0", "unexpected character `v` in the major version number", false},
        {"node", "22", "unexpected end of input, expected the minor version number", false},
        {"node", "", "empty version", false},
        {"node", "22.011.0", "leading zero in the minor version number", false},
        {"npm", "22.11.0", "unknown runtime `npm` (expected one of: node, bun, deno, pnpm, yarn)",
         false},
        {"node", "18.20.4", "node@18.20.4 is not installed", false},
        {" Node ", "22.11.0", "node@22.11.0", true},
        {"node", "22.11.0", "node@22.11.0 is not installed", false},
    };
    for (const auto& c : cases) {
        const CommandAnswer answer =
            invoke("uninstall", {{"runtime", c.runtime}, {"version", c.version}});
        EXPECT_EQ(answer.ok(), c.ok) << c.runtime << "@" << c.version;
        EXPECT_EQ(answer.ok() ? nlohmann::json::parse(answer.text).get<std::string>() : answer.text,
                  c.answer);
    }
    EXPECT_FALSE(fs::exists(home() / "runtimes" / "node" / "22.11.0"));
    // The removed default stays configured.
    EXPECT_EQ(load_config(home())->defaults.at(RuntimeKind::node), "22.11.0");
}

}  // namespace
}  // namespace zavlin::gui
