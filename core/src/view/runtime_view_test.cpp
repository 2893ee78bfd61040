/*
 * Tests the installed and remote runtime views against a temporary home. The home holds three node
 * versions and one bun version, with node 22.11.0 named as default. Its registry has a stored
 * entry that resolves node 20.18.0, and a ten-day-old security cache holds a node 18 line. A
 * fixture server serves the release index, and its request log shows whether the network was used.
 * The remote rows are also built directly with next_remote_version_view from hand-made releases.
 */
#include "view/runtime_view.hpp"

#include <gtest/gtest.h>

#include "model/home.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"
#include "util/path_text.hpp"
#include "view/remote_version_view.hpp"
#include "view/runtime_view_json.hpp"

namespace zavlin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const CalendarDate k_today = *parse_iso_date("2024-06-01");

class RuntimeViews : public ::testing::Test {
protected:
    RuntimeViews() {
        using test_support::metadata_of;
        // 22.11.0 gets arm64 metadata, no rosetta, the LTS name "jod" and the extra 2000, which
        // the test checks as a size above 2000 bytes. 18.20.4 gets x64 with rosetta, shown as
        // "x86_64".
        test_support::add_installed(
            home(), RuntimeKind::node, "22.11.0",
            metadata_of(RuntimeKind::node, "22.11.0", Arch::arm64, false, "jod"), 2000);
        test_support::add_installed(home(), RuntimeKind::node, "20.18.0");
        test_support::add_installed(home(), RuntimeKind::node, "18.20.4",
                                    metadata_of(RuntimeKind::node, "18.20.4", Arch::x64, true));
        test_support::add_installed(home(), RuntimeKind::bun, "1.1.0");
        Config config;
        // Named exactly, 22.11.0 is the default and so never listed as unused.
        config.defaults[RuntimeKind::node] = "22.11.0";
        config.defaults[RuntimeKind::bun] = "1";  // a range never names a version as default
        EXPECT_TRUE(save_config(home(), config));

        // The registry remembers node 20.18.0; the folder asks for 22 by now.
        ProjectRecord app = test_support::project_at(m_tmp / "dev", "app", {{".nvmrc", "22"}});
        ProjectRuntime stored;
        stored.kind = RuntimeKind::node;
        stored.declared = "20";
        stored.resolved = *parse_version("20.18.0");
        // Overwriting the runtimes makes the stored registry hold 20.18.0 while the .nvmrc says
        // 22, which is why 20.18.0 shows used_by 1 and 22.11.0 shows 0.
        app.runtimes = {stored};
        test_support::register_projects(home(), {app});

        // Ten days old, and node 18's security support ends in 29 days.
        test_support::write_cache_aged(
            home(),
            {{RuntimeKind::node, Schedule{{test_support::line("18", "2024-06-30", "2023-10-18")}}}},
            {}, 864000s);
    }

    fs::path home() const { return m_tmp / "zavlin"; }
    // The context points at the fixture server, so any request a view makes is recorded.
    CoreContext context() const {
        return test_support::context_for(home(), m_tmp.path(), m_server.base_url());
    }

    test_support::TempDir m_tmp;
    FixtureServer m_server;
};

TEST_F(RuntimeViews, InstalledVersionsFromTheCacheWithoutTheNetwork) {
    const auto views = runtime_views(context(), k_today);
    ASSERT_TRUE(views) << views.error().message();
    EXPECT_TRUE(m_server.requests().empty());  // however old the cache

    const auto dir = [&](RuntimeKind kind, std::string_view version) {
        return version_dir(home(), kind, version);
    };
    const auto size = [&](RuntimeKind kind, std::string_view version) {
        return *directory_size(dir(kind, version));
    };
    const auto text = [&](RuntimeKind kind, std::string_view version) {
        return path_to_text(dir(kind, version));
    };
    using K = RuntimeKind;
    // Node comes first, newest first, then bun. Only 18.20.4 has a line in the cache, so it alone
    // reads other than "current". No version has advisories, so every severity is "unknown".
    const std::vector<RuntimeView> expected = {
        {"node", "22.11.0", text(K::node, "22.11.0"), size(K::node, "22.11.0"), "arm64", false,
         "jod", true, 0, "current", "unknown"},
        {"node", "20.18.0", text(K::node, "20.18.0"), size(K::node, "20.18.0"), std::nullopt, false,
         std::nullopt, false, 1, "current", "unknown"},
        {"node", "18.20.4", text(K::node, "18.20.4"), size(K::node, "18.20.4"), "x86_64", true,
         std::nullopt, false, 0, "eol-soon", "unknown"},
        {"bun", "1.1.0", text(K::bun, "1.1.0"), size(K::bun, "1.1.0"), std::nullopt, false,
         std::nullopt, false, 0, "current", "unknown"},
    };
    EXPECT_EQ(*views, expected);
    EXPECT_GT((*views)[0].size_bytes, 2000u);

    // The 20.18.0 row has no metadata, so its JSON has no "arch" or "lts" key.
    const auto json = write_json((*views)[1], JsonStyle::compact);
    ASSERT_TRUE(json);
    EXPECT_EQ(
        *json,
        R"({"runtime":"node","version":"20.18.0","path":")" + text(K::node, "20.18.0") +
            R"(","size_bytes":)" + std::to_string(size(K::node, "20.18.0")) +
            R"(,"rosetta":false,"is_default":false,"used_by":1,"support":"current","severity":"unknown"})");
}

TEST_F(RuntimeViews, UnusedVersionsAreNeitherUsedNorDefaults) {
    const auto rows = unused_runtime_views(context());
    ASSERT_TRUE(rows) << rows.error().message();
    // 22.11.0 is the default and 20.18.0 is used, which leaves 18.20.4 and bun 1.1.0. The bun
    // default "1" does not protect 1.1.0.
    const std::vector<UnusedRuntimeView> expected = {
        {"node", "18.20.4", *directory_size(version_dir(home(), RuntimeKind::node, "18.20.4")),
         path_to_text(version_dir(home(), RuntimeKind::node, "18.20.4"))},
        {"bun", "1.1.0", *directory_size(version_dir(home(), RuntimeKind::bun, "1.1.0")),
         path_to_text(version_dir(home(), RuntimeKind::bun, "1.1.0"))},
    };
    EXPECT_EQ(*rows, expected);
    const auto json = write_json(expected[1], JsonStyle::compact);
    ASSERT_TRUE(json);
    // The measured size differs between machines, so only the start of the text is checked: rfind
    // from 0 returns 0 only for a prefix.
    EXPECT_EQ(json->rfind(R"({"runtime":"bun","version":"1.1.0","size_bytes":)", 0), 0u);
}

TEST_F(RuntimeViews, UnreadableRegistryFailsTheViews) {
    // A registry file holding "{" makes both views fail.
    test_support::write_text(registry_path(home()), "{");
    EXPECT_FALSE(runtime_views(context(), k_today));
    EXPECT_FALSE(unused_runtime_views(context()));
}

// Every release carries the same date; lts and the security flag are set only when given.
RemoteRelease release(std::string_view version, std::optional<std::string> lts = std::nullopt,
                      bool security = false) {
    RemoteRelease r;
    r.version = *parse_version(version);
    r.date = "2024-01-01";
    r.lts = std::move(lts);
    r.security = security;
    return r;
}

TEST(RemoteVersionViews, ReleasesWithLineSupportAndInstalledFlag) {
    const std::vector<RemoteRelease> releases = {release("21.0.0-rc.1"),
                                                 release("20.18.0", "Iron", true),
                                                 release("19.9.0"), release("0.12.18")};
    const std::vector<Cycle> cycles = {test_support::line("20", "2026-04-30", "2024-10-22"),
                                       test_support::line("0.12", "2016-12-31")};
    const std::set<std::string> installed = {"20.18.0"};
    std::vector<RemoteVersionView> views;
    std::size_t position = 0;
    // The rc is skipped, leaving three rows. 19.9.0 matches no cycle and reads "unknown". 0.12.18
    // falls on the "0.12" cycle that ended in 2016, so it is eol even though its line reads "0.x".
    while (auto view = next_remote_version_view(releases, position, installed, cycles, k_today))
        views.push_back(*view);
    const std::vector<RemoteVersionView> expected = {
        {"20.18.0", "2024-01-01", "Iron", true, true, "20.x", "current", false},
        {"19.9.0", "2024-01-01", std::nullopt, false, false, "19.x", "unknown", false},
        {"0.12.18", "2024-01-01", std::nullopt, false, false, "0.x", "eol", true},
    };
    EXPECT_EQ(views, expected);
    // After the final empty return, the cursor rests at the end of the list.
    EXPECT_EQ(position, releases.size());

    // Package managers have no release lines: every release's support is unknown.
    position = 0;
    // With no cycles and nothing installed, the first row is 20.18.0, since the rc is skipped,
    // with support "unknown".
    const auto pnpm = next_remote_version_view(releases, position, {}, {}, k_today);
    ASSERT_TRUE(pnpm);
    EXPECT_EQ(pnpm->support, "unknown");
    EXPECT_FALSE(pnpm->eol);

    RemoteVersionView bare{"9.1.0", std::nullopt, std::nullopt, false,
                           false,   "9.x",        "unknown",    false};
    // With no date and no lts, those keys are left out, while the false bools are still written.
    const auto json = write_json(bare, JsonStyle::compact);
    ASSERT_TRUE(json);
    EXPECT_EQ(
        *json,
        R"({"version":"9.1.0","security":false,"installed":false,"line":"9.x","support":"unknown","eol":false})");
}

TEST_F(RuntimeViews, RemoteViewsFromTheReleaseIndex) {
    // The rc is dropped, so two rows remain. 20.18.0 has no cached line. 18.20.4 is installed by
    // the fixture, and its line ends within 29 days, so it reads "eol-soon".
    m_server.route("/node/index.json", FixtureResponse::ok(R"([
      {"version":"v20.18.0","date":"2024-10-03","files":[],"lts":"Iron","security":false},
      {"version":"v18.20.4","date":"2024-07-08","files":[],"lts":"Hydrogen","security":true},
      {"version":"v23.0.0-rc.1","date":"2024-10-01","files":[],"lts":false,"security":false}
    ])"));
    const auto views = remote_version_views(context(), RuntimeKind::node, k_today);
    ASSERT_TRUE(views) << views.error().message();
    ASSERT_EQ(views->size(), 2u);
    EXPECT_EQ((*views)[0].version, "20.18.0");
    EXPECT_EQ((*views)[0].support, "unknown");  // no line 20 in the cache
    EXPECT_EQ((*views)[1].version, "18.20.4");
    EXPECT_TRUE((*views)[1].installed);
    EXPECT_TRUE((*views)[1].security);
    EXPECT_EQ((*views)[1].support, "eol-soon");
    // Only the release index was fetched, never the security feeds.
    EXPECT_EQ(m_server.requests().size(), 1u);
}

}  // namespace
}  // namespace zavlin
