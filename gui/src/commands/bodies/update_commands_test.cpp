// check_update and install_update through a real updater, fed by a loopback update feed.

#include "commands/bodies/update_commands.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "commands/testing/command_fixture.hpp"
#include "testing/archive_builder.hpp"
#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"
#include "update/feed.hpp"
#include "update/testing/test_signer.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Both paths live on the fixture server. publish routes both of them, and the updater's feed_url
// points at the first.
constexpr char k_feed_path[] = "/updates.json";
constexpr char k_archive_path[] = "/zavlin-gui.tar.gz";

// Each test gets a temporary app root holding version 0.1.0 behind a "current" symlink, a loopback
// server and a signer. The host's updater factory builds a real Updater against all three.
class UpdateCommands : public test_support::CommandFixture {
protected:
    UpdateCommands() {
        // The running version, installed the way an update leaves it.
        zavlin::test_support::write_text(root / "versions" / "0.1.0" / "zavlin-gui", "#!/bin/sh\n");
        // The link target is relative, and the install test later reads it back with read_symlink
        // to see versions/0.2.0.
        fs::create_directory_symlink(fs::path("versions") / "0.1.0", root / "current");
        // The factory captures this, so every command that asks the host for an updater gets one
        // built from this fixture's server, key and root.
        m_host.set_updater_factory([this] {
            return Updater::make({.feed_url = server.url(k_feed_path),
                                  .public_key = signer.public_key_setting(),
                                  .current_version = "0.1.0",
                                  .install_root = root});
        });
    }

    // The feed offering `version` (with its signed archive), notes as JSON text.
    void publish(const std::string& version, const std::string& notes_json) {
        // The fixed seed makes the noise the same on every run. 300 KiB of pseudo-random bytes
        // barely compresses, so the download is long enough to report progress more than once, as
        // the install test expects.
        std::mt19937 rng(7);
        std::string noise(300 * 1024, '\0');
        for (char& c : noise) c = static_cast<char>(rng());
        // Kept as a member so the install test can compare the progress totals with the exact
        // archive size.
        archive = zavlin::test_support::tar_gz_bytes({
            {"zavlin-gui", "#!/bin/sh\necho " + version + "\n", 0755},
            {"zavlin", "#!/bin/sh\n", 0755},
            {"zavlin-shim", "#!/bin/sh\n", 0755},
            {"icons/noise.bin", noise},
        });
        // The archive is signed with the same signer whose public_key_setting the factory hands to
        // the updater, so each publish signs its own new archive.
        const std::string signature =
            signer.sign(archive, "version:" + version + " file:zavlin-gui.tar.gz");
        // notes_json is parsed, so "null" becomes a JSON null and "\"Faster start.\"" becomes a
        // string. The single platform entry carries the archive URL and its signature.
        const nlohmann::json feed = {
            {"version", version},
            {"notes", nlohmann::json::parse(notes_json)},
            {"platforms",
             {{feed_platform_key(),
               {{"url", server.url(k_archive_path)}, {"signature", signature}}}}}};
        // Calling publish again re-routes both paths. The tests rely on this to move the feed from
        // 0.1.0 to 0.2.0 within one test.
        server.route(k_feed_path, FixtureResponse::ok(feed.dump(), "application/json"));
        server.route(k_archive_path, FixtureResponse::ok(archive, "application/gzip"));
    }

    // root is declared after dir, so dir is already built when root is taken from it.
    zavlin::test_support::TempDir dir{"zavlin-app"};
    fs::path root = dir / "app";
    FixtureServer server;
    zavlin::test_support::TestSigner signer;
    std::string archive;
};

TEST_F(UpdateCommands, CheckTellsWhetherANewerVersionExists) {
    // Nothing is routed at the feed path yet, so the check fails with the no-feed text, which
    // wraps the underlying release error in parentheses.
    const std::string missing = error_of("check_update");
    EXPECT_TRUE(missing.starts_with(
        "no update feed is published yet, so there is nothing to check against. The app is "
        "working; the download host has no updates.json. (" +
        std::string(k_release_json_error)))
        << missing;
    EXPECT_TRUE(missing.ends_with(")"));

    // A feed at the running version answers not available, with a null version and null notes.
    publish("0.1.0", "null");
    EXPECT_EQ(value_of("check_update").dump(),
              R"({"available":false,"version":null,"notes":null,"current":"0.1.0"})");
    publish("0.2.0", "null");
    EXPECT_EQ(value_of("check_update").dump(),
              R"({"available":true,"version":"0.2.0","notes":null,"current":"0.1.0"})");
    publish("0.2.0", R"("Faster start.")");
    EXPECT_EQ(value_of("check_update")["notes"], "Faster start.");
}

// With the feed pointed at an unreachable server, the network error passes through instead of the
// no-feed text, and install_update fails with the same text.
TEST_F(UpdateCommands, OtherCheckFailuresPassUnchanged) {
    m_host.set_updater_factory([this] {
        return Updater::make({.feed_url = m_nowhere.url(k_feed_path),
                              .public_key = signer.public_key_setting(),
                              .current_version = "0.1.0",
                              .install_root = root});
    });
    const std::string text = error_of("check_update");
    EXPECT_TRUE(text.starts_with("network error while fetching " + m_nowhere.url(k_feed_path)))
        << text;
    // curl's text names how long the attempt took, which may differ between the two.
    const auto without_duration = [](const std::string& error) {
        // The millisecond count is blanked so that the two errors can be compared.
        return std::regex_replace(error, std::regex("after [0-9]+ ms"), "after … ms");
    };
    EXPECT_EQ(without_duration(error_of("install_update")), without_duration(text));
}

TEST_F(UpdateCommands, InstallReportsTheDownloadThenRestarts) {
    publish("0.1.0", "null");
    // Without a newer version, the install fails before any event is sent.
    EXPECT_EQ(error_of("install_update"), "there is no update to install");
    EXPECT_TRUE(m_host.events().empty());

    publish("0.2.0", "null");
    // The answer is null because this host's restart records the request and returns ok.
    EXPECT_EQ(value_of("install_update"), nullptr);
    const auto events = m_host.events();
    ASSERT_GE(events.size(), 3u);
    std::uint64_t last = 0;
    // Every event but the last is a progress event whose total is the archive size and whose
    // downloaded count strictly grows. The loop stops one short because the last event is the
    // install label.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].event, "zavlin://update-progress");
        EXPECT_EQ(events[i].payload["total"], archive.size());
        EXPECT_GT(events[i].payload["downloaded"].get<std::uint64_t>(), last);
        last = events[i].payload["downloaded"];
    }
    // The final progress event reached the full archive size.
    EXPECT_EQ(last, archive.size());
    EXPECT_EQ(events.back().payload.dump(), R"({"label":"Installing the update"})");
    EXPECT_EQ(m_host.restarts(), 1);
    // The install switched "current" to the new version's folder.
    EXPECT_EQ(fs::read_symlink(root / "current"), fs::path("versions") / "0.2.0");
}

}  // namespace
}  // namespace zavlin::gui
