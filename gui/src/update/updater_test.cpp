/*
 * Tests that drive Updater end to end against a local fixture server, which serves a feed and
 * signed tar.gz archives, with a temporary install root in which each UpdaterTest starts with
 * version 0.1.0 installed and current. The fixture signs a release with a test key and publishes
 * the feed JSON and the archive route. It then builds an updater with that key and the root, and
 * compares a listing of the root before and after to show that refused or failed installs change
 * nothing. Further tests cover transfer limits, the install lock, quitting mid-install, roots that
 * cannot be written, settings read from the environment, and restarting through a fork.
 */
#include "update/updater.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <numeric>
#include <random>
#include <thread>

#include "testing/archive_builder.hpp"
#include "testing/fixture_server.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "update/feed.hpp"
#include "update/install_lock.hpp"
#include "update/testing/test_signer.hpp"
#include "update/update_settings.hpp"
#include "util/interrupt_scope.hpp"
#include "util/process.hpp"
#include "util/self_exe.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::ArchiveFile;
using test_support::TempDir;
using test_support::TestSigner;
using Framing = FixtureResponse::Framing;

// The route of the feed on the fixture server; each updater the fixture builds points its feed_url
// here.
constexpr char k_feed_path[] = "/updates/updates.json";
// The route of the archive; the feed's url field names it, so a test can replace its answer
// without touching the feed.
constexpr char k_archive_path[] = "/releases/zavlin-gui.tar.gz";
// The version SetUp installs as current and updaters report as running; signed_release defaults to
// 0.2.0, so a default release is newer.
constexpr char k_running[] = "0.1.0";

// Bytes that do not compress, so that the archive spans several download pieces.
std::string noise(std::size_t size) {
    // A fixed seed gives the same bytes on every call and every run, so archives and their
    // signatures are repeatable.
    std::mt19937 rng(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// The app as an archive holds it: the programs zavlin-gui and zavlin-shim are checked at the top
// of a download, and 300 KiB of noise makes the download span several pieces. The zavlin-gui
// script prints its version, so a test can read which version is current.
std::vector<ArchiveFile> app_files(std::string_view version) {
    return {
        {"./zavlin-gui", fmt::format("#!/bin/sh\necho zavlin-gui {}\n", version), 0755},
        {"./zavlin", "#!/bin/sh\n", 0755},
        {"./zavlin-shim", "#!/bin/sh\n", 0755},
        {"./icons/icon.bin", noise(300 * 1024)},
    };
}

// The app's files of `version` and one entry more.
std::vector<ArchiveFile> app_files_and(std::string_view version, ArchiveFile extra) {
    std::vector<ArchiveFile> files = app_files(version);
    files.push_back(std::move(extra));
    return files;
}

// A release as the test publishes it: the archive served, and the signature the feed carries.
struct Release {
    std::string version = "0.2.0";
    std::string archive;
    std::string signature;
    std::optional<std::string> notes = "Faster start.";
};

// Every entry under `root` (links with their targets), except the lock file.
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> entries;
    std::error_code error;
    // The error_code overloads end the walk at the first error instead of throwing; a missing root
    // gives an empty list.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::string entry = it->path().lexically_relative(root).string();
        // The lock file remains in an existing root after an install (OneInstallAtATime opens it
        // without O_CREAT), so it is kept out of before-and-after comparisons.
        if (entry == ".update.lock") continue;
        // The iterator does not follow directory links by default, so `current` shows up once, as
        // its target, and not with the files of the version again.
        if (it->is_symlink()) entry += " -> " + fs::read_symlink(it->path()).string();
        entries.push_back(entry);
    }
    // Directory iteration order is unspecified; sorting makes lists comparable with EXPECT_EQ.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Installs `version` into `root` the way an update would have, and makes it current.
void install_version(const fs::path& root, std::string_view version) {
    const fs::path folder = root / "versions" / version;
    // write_text creates the missing folders; the leftover-staging test relies on this too.
    test_support::write_text(folder / "zavlin-gui",
                             fmt::format("#!/bin/sh\necho zavlin-gui {}\n", version));
    // Adding owner_all makes the script executable, as an unpacked release's program would be.
    fs::permissions(folder / "zavlin-gui", fs::perms::owner_all, fs::perm_options::add);
    // create_directory_symlink fails on an existing path, so the old link goes first; removing a
    // missing path just returns false.
    fs::remove(root / "current");
    // A relative target keeps the link valid wherever the temporary root lies, and is the form the
    // tests expect to read back, "versions/<version>".
    fs::create_directory_symlink(fs::path("versions") / version, root / "current");
}

// What the callbacks of one install saw: "chunk <length> <total or ->" and "finished".
struct Progress {
    std::vector<std::string> events;
    std::uint64_t downloaded = 0;

    Updater::ChunkCallback on_chunk() {
        // The callbacks capture this Progress, so it must outlive the install that calls them.
        return [this](std::size_t length, std::optional<std::uint64_t> total) {
            downloaded += length;
            // With a chunked answer no total is announced and "-" is recorded; with Content-Length
            // each chunk carries the archive's size.
            events.push_back(
                fmt::format("chunk {} {}", length, total ? std::to_string(*total) : "-"));
        };
    }
    Updater::FinishedCallback on_finished() {
        return [this] { events.push_back("finished"); };
    }
};

class UpdaterTest : public ::testing::Test {
protected:
    // Each test starts with 0.1.0 installed and current, and the root created by this call.
    void SetUp() override { install_version(root, k_running); }

    // The archive of `version`, signed by the test's key for that version.
    Release signed_release(std::string version = "0.2.0") const {
        Release release;
        release.version = version;
        release.archive = test_support::tar_gz_bytes(app_files(version));
        // The trusted comment names the version; the updater compares it with the offered version,
        // which the older-version case in RefusedInstallsChangeNothing shows.
        release.signature =
            signer.sign(release.archive, "version:" + version + " file:zavlin-gui.tar.gz");
        return release;
    }

    void publish(const Release& release, Framing framing = Framing::length) {
        // The feed is published under this platform's key, so check finds an entry; the framing
        // only affects how the archive is sent.
        publish_feed(release, feed_platform_key());
        server.route(
            k_archive_path,
            FixtureResponse::ok(release.archive, "application/gzip").with_framing(framing));
    }

    void publish_feed(const Release& release, std::string_view platform) {
        // A release without notes writes JSON null, which check reports as no notes.
        const std::string notes =
            release.notes ? fmt::format("\"{}\"", *release.notes) : std::string("null");
        std::string signature;
        // A minisign signature file spans several lines; escaping each newline as \n keeps it one
        // JSON string that decodes back to the same text.
        for (char c : release.signature)
            signature += c == '\n' ? std::string("\\n") : std::string(1, c);
        // Doubled braces are fmt's escape for literal JSON braces; the platform is a parameter so
        // a test can publish a feed that lacks this platform.
        server.route(k_feed_path,
                     FixtureResponse::ok(fmt::format(R"({{"version": "{}", "notes": {},
                         "pub_date": "2025-06-01T12:00:00Z", "platforms": {{"{}": {{
                         "url": "{}", "signature": "{}"}}}}}})",
                                                     release.version, notes, platform,
                                                     server.url(k_archive_path), signature),
                                         "application/json"));
    }

    Updater updater(std::optional<std::string> key = std::nullopt,
                    std::string running = k_running) const {
        // The key defaults to the test signer's, so default releases verify; passing "" builds an
        // updater of a build without a key.
        auto made = Updater::make({
            .feed_url = server.url(k_feed_path),
            .public_key = key.value_or(signer.public_key_setting()),
            .current_version = std::move(running),
            .install_root = root,
        });
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_TRUE(made) << made.error().message();
        return std::move(made).value();
    }

    // Checks, then installs what the check offered; the error text, or empty on success.
    std::string check_and_install(const Updater& u, Progress& progress) const {
        // Returns the text of whichever step failed, "nothing offered" when the feed is not newer,
        // and an empty string when the install succeeded; callers compare it whole or by its
        // start.
        auto update = u.check();
        if (!update) return update.error().message();
        if (!*update) return "nothing offered";
        auto installed =
            u.download_and_install(**update, progress.on_chunk(), progress.on_finished());
        return installed ? std::string() : installed.error().message();
    }

    TempDir dir;
    // Only a path here; SetUp creates it by installing the running version.
    fs::path root = dir / "app";
    FixtureServer server;
    // One key pair per test, used both to sign releases and as the updaters' public key.
    TestSigner signer;
};

// Runs the download test once with an announced Content-Length and once chunked, so the callbacks'
// total is checked in both forms.
class UpdaterDownloadTest : public UpdaterTest, public ::testing::WithParamInterface<Framing> {};

TEST_P(UpdaterDownloadTest, CheckThenInstallMakesTheNewVersionCurrent) {
    const Release release = signed_release();
    publish(release, GetParam());
    const Updater u = updater();

    auto update = u.check();
    ASSERT_TRUE(update) << update.error().message();
    ASSERT_TRUE(update->has_value());
    EXPECT_EQ((*update)->version, "0.2.0");
    EXPECT_EQ((*update)->notes, "Faster start.");

    Progress progress;
    auto installed = u.download_and_install(**update, progress.on_chunk(), progress.on_finished());
    ASSERT_TRUE(installed) << installed.error().message();

    // Chunks with the announced total (or none), then "finished" once, at the end.
    ASSERT_GT(progress.events.size(), 2u);
    EXPECT_EQ(progress.events.back(), "finished");
    const std::string total =
        GetParam() == Framing::length ? std::to_string(release.archive.size()) : "-";
    // All events but the last must be chunks carrying the same total, so "finished" came once and
    // only after the data.
    for (std::size_t i = 0; i + 1 < progress.events.size(); ++i) {
        EXPECT_TRUE(progress.events[i].starts_with("chunk ") &&
                    progress.events[i].ends_with(" " + total))
            << progress.events[i];
    }
    EXPECT_EQ(progress.downloaded, release.archive.size());

    // The previous version stays beside the new one, and no temporary download or staging entry is
    // left.
    EXPECT_EQ(tree(root), (std::vector<std::string>{
                              "current -> versions/0.2.0",
                              "versions",
                              "versions/0.1.0",
                              "versions/0.1.0/zavlin-gui",
                              "versions/0.2.0",
                              "versions/0.2.0/icons",
                              "versions/0.2.0/icons/icon.bin",
                              "versions/0.2.0/zavlin",
                              "versions/0.2.0/zavlin-gui",
                              "versions/0.2.0/zavlin-shim",
                          }));
    // Read through the `current` link, which proves the link, and not just the folder, points at
    // the new files.
    EXPECT_EQ(test_support::read_text(root / "current" / "zavlin-gui"),
              "#!/bin/sh\necho zavlin-gui 0.2.0\n");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutLength, UpdaterDownloadTest,
                         ::testing::Values(Framing::length, Framing::chunked));

TEST_F(UpdaterTest, CheckOffersOnlyNewerVersions) {
    const struct {
        const char* feed_version;
        std::optional<std::string> notes;
        bool offered;
    } cases[] = {
        {"0.1.0", "n", false},     {"0.0.9", "n", false},         {"0.1.0+b2", "n", false},
        {"0.1.1-rc.1", "n", true}, {"0.2.0", std::nullopt, true},
    };
    for (const auto& c : cases) {
        // The signature does not matter here: check never downloads, it only compares versions and
        // copies the feed's fields.
        Release release = signed_release();
        release.version = c.feed_version;
        release.notes = c.notes;
        // Publishing again replaces both routes, and a fresh updater asks the feed for each case.
        publish(release);
        auto update = updater().check();
        ASSERT_TRUE(update) << update.error().message();
        EXPECT_EQ(update->has_value(), c.offered) << c.feed_version;
        if (*update) {
            EXPECT_EQ((*update)->version, c.feed_version);
            EXPECT_EQ((*update)->notes, c.notes);
        }
    }
}

TEST_F(UpdaterTest, CheckNamesTheReleaseJsonWhenTheFeedIsNotUsable) {
    const std::string release_json(k_release_json_error);
    const struct {
        const char* name;
        std::function<void()> serve;
        std::string error;
    } cases[] = {
        {"no feed file", [] {}, release_json},
        {"a feed that is no JSON",
         [&] { server.route(k_feed_path, FixtureResponse::ok("<html></html>", "text/html")); },
         release_json + ": the feed is not JSON"},
        {"a feed without this platform", [&] { publish_feed(signed_release(), "plan9-mips"); },
         release_json + ": the feed has no entry for " + feed_platform_key()},
    };
    for (const auto& c : cases) {
        // Every case starts from a 404 feed; the first serves nothing else, the others override
        // the route.
        server.route(k_feed_path, FixtureResponse::status_only(404));
        c.serve();
        auto update = updater().check();
        ASSERT_FALSE(update) << c.name;
        EXPECT_EQ(update.error().message(), c.error) << c.name;
        EXPECT_TRUE(update.error().is<CoreError::Config>()) << c.name;
    }

    // A network failure is not a missing feed.
    const RefusingAddress nowhere;
    auto made =
        Updater::make({nowhere.url(k_feed_path), signer.public_key_setting(), k_running, root});
    ASSERT_TRUE(made);
    auto update = made->check();
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error().message().find("release JSON"), std::string::npos);
    // The failure happens before any answer, so the core's network text comes through without the
    // release-JSON prefix.
    EXPECT_TRUE(update.error().message().starts_with("network error while fetching"))
        << update.error().message();
}

TEST_F(UpdaterTest, RefusedInstallsChangeNothing) {
    const TestSigner other;
    // One flipped bit in the middle byte leaves the archive's size alone but breaks the signature.
    const auto flip_byte = [](Release& r) { r.archive[r.archive.size() / 2] ^= 0x01; };
    const auto sign_with_other_key = [&](Release& r) {
        r.signature = other.sign(r.archive, "version:0.2.0");
    };
    const auto edit_comment = [](Release& r) {
        // Replacing the four characters of "file" with "name" keeps the trusted comment's length
        // but breaks the signature over it.
        const std::size_t at = r.signature.find("file:zavlin-gui");
        r.signature.replace(at, 4, "name");
    };
    const auto sign_as_older = [&](Release& r) {
        // Signed by the right key, so only the version named in the trusted comment differs from
        // the feed's 0.2.0.
        r.signature = signer.sign(r.archive, "version:0.1.0");
    };
    const auto sign_as = [&](std::string archive) {
        // The replacement archive gets a valid signature for 0.2.0, so its failure comes from
        // unpacking or from its contents, not from verification.
        return [this, archive](Release& r) {
            r.archive = archive;
            r.signature = signer.sign(archive, "version:0.2.0");
        };
    };
    const std::string good_archive = test_support::tar_gz_bytes(app_files("0.2.0"));
    const struct {
        const char* name;
        std::function<void(Release&)> change;
        std::string error;  // the start of the error text
    } cases[] = {
        {"a flipped byte in the archive", flip_byte,
         "the update's signature does not verify: the download is damaged or was altered"},
        {"another key", sign_with_other_key, "the update is signed with the key "},
        {"an edited trusted comment", edit_comment,
         "the trusted comment of the update's signature does not verify"},
        {"a signature for an older version", sign_as_older,
         "the update's signature is for version 0.1.0, but the feed offers version 0.2.0"},
        {"an archive that breaks off", sign_as(good_archive.substr(0, good_archive.size() * 2 / 3)),
         "the archive of version 0.2.0 (" + server.url(k_archive_path) + ") cannot be unpacked: "},
        {"an entry above the archive",
         sign_as(test_support::tar_gz_bytes(app_files_and("0.2.0", {"../x", "x"}))),
         "the archive of version 0.2.0 (" + server.url(k_archive_path) +
             ") cannot be unpacked: entry ../x has an unsafe path"},
        {"an entry at an absolute path",
         sign_as(test_support::tar_gz_bytes(app_files_and("0.2.0", {"/abs", "x"}))),
         "the archive of version 0.2.0 (" + server.url(k_archive_path) +
             ") cannot be unpacked: entry /abs has an unsafe path"},
        {"an archive without the app",
         sign_as(
             test_support::tar_gz_bytes({{"bin/zavlin-gui", "x", 0755}, {"zavlin", "x", 0755}})),
         "the update's archive holds no zavlin-gui program at its top; nothing was installed"},
        {"an app that cannot run",
         sign_as(test_support::tar_gz_bytes(
             {{"zavlin-gui", "x", 0644}, {"zavlin", "x", 0755}, {"zavlin-shim", "x", 0755}})),
         "the update's archive holds no zavlin-gui program at its top; nothing was installed"},
        {"an archive without the launcher",
         sign_as(test_support::tar_gz_bytes({{"zavlin-gui", "x", 0755}, {"zavlin", "x", 0755}})),
         "the update's archive holds no zavlin-shim program at its top; nothing was installed"},
    };
    // Taken once: every refusal must leave the root exactly as SetUp made it.
    const std::vector<std::string> before = tree(root);
    for (const auto& c : cases) {
        Release release = signed_release();
        c.change(release);
        publish(release);
        Progress progress;
        const std::string error = check_and_install(updater(), progress);
        EXPECT_TRUE(error.starts_with(c.error)) << c.name << ": " << error;
        // All these refusals come after a complete download, so "finished" is always the last
        // event.
        EXPECT_EQ(progress.events.back(), "finished") << c.name;
        EXPECT_EQ(tree(root), before) << c.name;
    }
}

TEST_F(UpdaterTest, RefusesBeforeDownloadingWhatCannotBeInstalled) {
    Release release = signed_release();
    publish(release);
    const struct {
        const char* name;
        std::optional<std::string> key;
        std::string version;
        std::string error;
    } cases[] = {
        {"a build without a key", "", "0.2.0", "updates are not configured for this build"},
        {"the running version", std::nullopt, "0.1.0",
         "version 0.1.0 is not newer than the running version 0.1.0; nothing was installed"},
        {"an older version", std::nullopt, "0.0.9",
         "version 0.0.9 is not newer than the running version 0.1.0; nothing was installed"},
    };
    const std::vector<std::string> before = tree(root);
    for (const auto& c : cases) {
        const Updater u = updater(c.key);
        // Built by hand to bypass check, which would not offer the running or an older version;
        // fields are version, notes, url, signature.
        const Update update{c.version, std::nullopt, server.url(k_archive_path), release.signature};
        Progress progress;
        auto installed =
            u.download_and_install(update, progress.on_chunk(), progress.on_finished());
        ASSERT_FALSE(installed) << c.name;
        EXPECT_EQ(installed.error().message(), c.error) << c.name;
        // No callback ran, showing the refusal came before any download started.
        EXPECT_TRUE(progress.events.empty()) << c.name;
        EXPECT_EQ(tree(root), before) << c.name;
    }
    // Checked after all cases: none of the three refusals ever requested the archive.
    EXPECT_EQ(server.request_count(k_archive_path), 0u);

    // Without a key the feed is still answered.
    auto update = updater("").check();
    ASSERT_TRUE(update && update->has_value());
}

TEST_F(UpdaterTest, DownloadErrorStatusIsNamed) {
    Release release = signed_release();
    publish(release);
    server.route(k_archive_path, FixtureResponse::status_only(404));
    const std::vector<std::string> before = tree(root);
    Progress progress;
    EXPECT_EQ(check_and_install(updater(), progress),
              "Download request failed with status: 404 Not Found");
    // An error status yields no chunk and no "finished", since no download completed.
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(tree(root), before);
}

TEST_F(UpdaterTest, TricklingFeedIsGivenUp) {
    // Two bytes at a time, a fifth of a second apart: it never ends on its own terms.
    server.route(k_feed_path, FixtureResponse::ok(std::string(1000, ' ')).paced(2, [](std::size_t) {
        // 2 bytes every 200 ms is 10 bytes a second, so the 1000-byte feed would take about 100
        // seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return true;
    }));
    UpdateLimits deadline;
    // With the default speed limit of 1024 bytes a second over 30 seconds, the one-second deadline
    // fires first.
    deadline.feed_deadline = std::chrono::milliseconds(1000);
    UpdateLimits too_slow;
    // 10 bytes a second stays below 100 for the one second required, while the default 60-second
    // deadline is far off.
    too_slow.min_speed = 100;
    too_slow.min_speed_time = std::chrono::seconds(1);
    const struct {
        const char* name;
        UpdateLimits limits;
        std::string error;
    } cases[] = {
        {"the whole feed within its deadline", deadline, "Operation timed out after "},
        {"a transfer faster than the least speed", too_slow, "Operation too slow. "},
    };
    for (const auto& c : cases) {
        UpdateConfig config{server.url(k_feed_path), signer.public_key_setting(), k_running, root};
        config.limits = c.limits;
        auto made = Updater::make(config);
        ASSERT_TRUE(made) << made.error().message();
        auto update = made->check();
        ASSERT_FALSE(update) << c.name;
        const std::string prefix = "network error while fetching " + server.url(k_feed_path) + ": ";
        EXPECT_TRUE(update.error().message().starts_with(prefix + c.error))
            << c.name << ": " << update.error().message();
    }
}

TEST_F(UpdaterTest, ArchivesOverTheLimitAreRefusedAndNothingIsDecoded) {
    // One byte over the 1 MiB limit this test sets.
    const std::string too_large = noise((std::size_t{1} << 20) + 1);
    const std::string refused = "the update's archive " + server.url(k_archive_path) +
                                " is larger than 1 MiB, the most this build downloads; nothing was "
                                "installed";
    const Release release = signed_release();
    const struct {
        const char* name;
        FixtureResponse answer;
        std::string error;
        std::uint64_t downloaded;  // at most
    } cases[] = {
        {"announced", FixtureResponse::ok(too_large), refused, 0},
        {"as it arrives", FixtureResponse::ok(too_large).with_framing(Framing::chunked), refused,
         std::uint64_t{1} << 20},
        // Stored as sent, the compressed bytes fail the signature instead of filling the disk.
        {"compressed for transfer",
         FixtureResponse::ok(release.archive + std::string(4 << 20, '\0')).gzipped(),
         "the update's signature does not verify", std::uint64_t{1} << 20},
    };
    UpdateConfig config{server.url(k_feed_path), signer.public_key_setting(), k_running, root};
    // A 1 MiB limit instead of the build's, so a test archive can exceed it.
    config.limits.archive_bytes = std::uint64_t{1} << 20;
    auto made = Updater::make(config);
    ASSERT_TRUE(made) << made.error().message();
    const std::vector<std::string> before = tree(root);
    for (const auto& c : cases) {
        // Publishing restores the feed, then the archive route is replaced by this case's answer.
        publish(release);
        server.route(k_archive_path, c.answer);
        Progress progress;
        const std::string error = check_and_install(*made, progress);
        EXPECT_TRUE(error.starts_with(c.error)) << c.name << ": " << error;
        EXPECT_LE(progress.downloaded, c.downloaded) << c.name;
        EXPECT_EQ(tree(root), before) << c.name;
    }
}

TEST_F(UpdaterTest, FailedUpdatesLeaveNothingBehind) {
    publish(signed_release());
    server.route(k_archive_path, FixtureResponse::status_only(404));

    // What a killed update left is removed by the next one, even one that fails.
    const std::vector<std::string> before = tree(root);
    // Leftovers under the names the updater gives its temporary download and staging entries.
    test_support::write_text(root / ".download-abc123", "half an archive");
    test_support::write_text(root / ".staging-def456" / "zavlin-gui", "half unpacked");
    Progress progress;
    EXPECT_EQ(check_and_install(updater(), progress),
              "Download request failed with status: 404 Not Found");
    EXPECT_EQ(tree(root), before);

    // An install root the update had to create goes again, lock file and all.
    const fs::path fresh = dir / "fresh";
    // The root lies two folders below `fresh`, none of which exists yet.
    auto made = Updater::make({server.url(k_feed_path), signer.public_key_setting(), k_running,
                               fresh / "lib" / "zavlin-gui"});
    ASSERT_TRUE(made);
    EXPECT_EQ(check_and_install(*made, progress),
              "Download request failed with status: 404 Not Found");
    // Not only the root but `fresh`, the topmost folder the attempt created, must be gone.
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(UpdaterTest, TheNextUpdateRemovesAllButThePreviousVersion) {
    // Installing 0.0.5 and then 0.1.0 leaves two older versions, with 0.1.0 current.
    install_version(root, "0.0.5");
    install_version(root, k_running);
    test_support::write_text(root / "versions" / "0.3.0" / "zavlin-gui", "stale");
    test_support::write_text(root / ".staging-abc123" / "x", "left by a killed update");

    publish(signed_release("0.2.0"));
    Progress first;
    EXPECT_EQ(check_and_install(updater(), first), "");
    // Only 0.1.0, the version that was current, survives beside 0.2.0; 0.0.5, the stale 0.3.0
    // folder and the staging leftover are all removed.
    EXPECT_EQ(tree(root), (std::vector<std::string>{
                              "current -> versions/0.2.0", "versions", "versions/0.1.0",
                              "versions/0.1.0/zavlin-gui", "versions/0.2.0", "versions/0.2.0/icons",
                              "versions/0.2.0/icons/icon.bin", "versions/0.2.0/zavlin",
                              "versions/0.2.0/zavlin-gui", "versions/0.2.0/zavlin-shim"}));

    // The stale folder of 0.3.0 from before is gone; this one is the verified archive's.
    test_support::write_text(root / "versions" / "0.3.0" / "zavlin-gui", "stale");
    publish(signed_release("0.3.0"));
    Progress second;
    // Running 0.2.0 now, so 0.3.0 is newer; 0.2.0 becomes the one previous version kept.
    EXPECT_EQ(check_and_install(updater(std::nullopt, "0.2.0"), second), "");
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.3.0");
    EXPECT_EQ(test_support::read_text(root / "current" / "zavlin-gui"),
              "#!/bin/sh\necho zavlin-gui 0.3.0\n");
    EXPECT_TRUE(fs::exists(root / "versions" / "0.2.0"));
    EXPECT_FALSE(fs::exists(root / "versions" / "0.1.0"));
}

TEST_F(UpdaterTest, OneInstallAtATime) {
    // One archive for the feed and the held download: a second one made later may differ.
    const Release release = signed_release();
    publish(release);
    const Updater u = updater();
    auto update = u.check();
    ASSERT_TRUE(update && update->has_value());

    // The first install waits inside its download while a second one is asked for.
    std::promise<void> entered, release_download;
    std::shared_future<void> released = release_download.get_future().share();
    // The archive request blocks until released, holding the first install inside its download.
    server.route(k_archive_path, [&](const LoggedRequest&) {
        entered.set_value();
        released.wait();
        return FixtureResponse::ok(release.archive);
    });
    Progress progress;
    std::future<Result<void>> first = std::async(std::launch::async, [&] {
        return u.download_and_install(**update, progress.on_chunk(), progress.on_finished());
    });
    // Waits until the first install is in its download and holds the install, so the second call
    // must meet it.
    entered.get_future().wait();
    Progress refused;
    auto second = u.download_and_install(**update, refused.on_chunk(), refused.on_finished());
    // Released only after the second call returned; releasing earlier could let the first finish
    // and the second succeed.
    release_download.set_value();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(), k_install_busy_text);
    auto first_result = first.get();
    EXPECT_TRUE(first_result) << first_result.error().message();
    EXPECT_TRUE(refused.events.empty());

    // Another process holding the root's lock file refuses the install the same way.
    install_version(root, k_running);
    // Opening without O_CREAT works because the first install left the lock file in the root.
    const int held = ::open((root / ".update.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    auto blocked = u.download_and_install(**update, refused.on_chunk(), refused.on_finished());
    ::close(held);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message(), k_install_busy_text);
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.1.0");
}

// The app quitting while an update is installed: as its download ends (when the page shows it
// being installed), or once it has made the new version current. Either way the install stops
// or stands as it was, nothing of the attempt is left, and the app is not started again.
TEST_F(UpdaterTest, AQuitDuringAnInstallRestartsNothing) {
    // The running version and the release note in a file when they are started.
    const fs::path started = dir / "started";
    // The script creates or truncates `started`, so any app that restart runs, old or new, leaves
    // the file behind.
    const std::string app = fmt::format("#!/bin/sh\n: > '{}'\n", started.string());
    const fs::path running = root / "versions" / k_running / "zavlin-gui";
    test_support::write_text(running, app);
    fs::permissions(running, fs::perms::owner_all, fs::perm_options::add);
    std::vector<ArchiveFile> files = app_files("0.2.0");
    // The front entry is ./zavlin-gui, so the new version runs the same marking script.
    files.front().content = app;
    Release release;
    release.archive = test_support::tar_gz_bytes(files);
    // Signed by hand, as signed_release would sign app_files unchanged.
    release.signature = signer.sign(release.archive, "version:0.2.0 file:zavlin-gui.tar.gz");
    publish(release);
    const Updater u = updater();
    auto update = u.check();
    ASSERT_TRUE(update && update->has_value());

    const struct {
        const char* name;
        bool quit_as_download_ends;  // else once the install has succeeded
        std::string current;
    } cases[] = {
        {"as the download ends", true, "versions/0.1.0"},
        {"once the new version is current", false, "versions/0.2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request lasts for the process, so the install runs in a child, which exits with 0
        // when the install answered as expected and the restart was refused.
        const pid_t child = ::fork();
        if (child == 0) {
            // The empty chunk callback goes unused; on_finished asks for the quit right as the
            // download completes.
            const auto installed = u.download_and_install(**update, {}, [&] {
                if (c.quit_as_download_ends) request_interrupt();
            });
            // In the other case the quit is asked for only after the install returned, with the
            // new version already current.
            if (!c.quit_as_download_ends) request_interrupt();
            const bool as_expected =
                c.quit_as_download_ends
                    ? !installed && installed.error().message() == interrupted_error().message()
                    : installed.has_value();
            const auto restarted = u.restart();
            ::_exit(as_expected && !restarted &&
                            restarted.error().message() == interrupted_error().message()
                        ? 0
                        : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(fs::exists(started));
        EXPECT_EQ(fs::read_symlink(root / "current"), c.current);
        // No entry beginning with a dot, such as a download or staging leftover, remains in either
        // case.
        for (const std::string& entry : tree(root)) EXPECT_FALSE(entry.starts_with('.')) << entry;
    }
}

// The variable through which the read-only test hands its folder to itself run in a user
// namespace, where root's permission to write anywhere no longer applies.
constexpr char k_read_only_env[] = "ZAVLIN_TEST_READ_ONLY_PARENT";

// The errors of installs into an existing and a missing install root in `parent`.
std::vector<std::string> install_into_read_only(const fs::path& parent) {
    std::vector<std::string> errors;
    const TestSigner signer;
    for (const char* name : {"app", "missing"}) {
        // One root that exists and one that does not; both refusals come before any download, so
        // nothing is fetched from the feed or archive address.
        auto u = Updater::make({"http://127.0.0.1:9/updates.json", signer.public_key_setting(),
                                k_running, parent / name});
        // A failed make returns its text alone, so the caller's comparison shows it.
        if (!u) return {u.error().message()};
        const Update update{"0.2.0", std::nullopt, "http://127.0.0.1:9/a.tar.gz", "sig"};
        auto installed = u->download_and_install(update, {}, {});
        errors.push_back(installed ? "installed" : installed.error().message());
    }
    return errors;
}

TEST(UpdaterReadOnly, AFolderThatIsNotWritableIsLeftAlone) {
    const std::string not_writable =
        " is not writable (an app installed for the whole system is updated the way it was "
        "installed); nothing was changed";
    // Set only in the copy of this test run inside the user namespace, which checks the errors and
    // returns.
    if (const char* parent = std::getenv(k_read_only_env)) {
        const fs::path p(parent);
        EXPECT_EQ(install_into_read_only(p),
                  (std::vector<std::string>{
                      "cannot install the update: " + (p / "app").string() + not_writable,
                      "cannot install the update: " + (p / "missing").string() + not_writable}));
        return;
    }

    const TempDir dir;
    const fs::path parent = dir / "system";
    install_version(parent / "app", k_running);
    const std::vector<std::string> before = tree(dir.path());
    // Drops write permission from versions, the root and its parent, leaving read and search.
    for (const fs::path& folder : {parent / "app" / "versions", parent / "app", parent}) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    if (::geteuid() != 0) {
        const auto errors = install_into_read_only(parent);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0],
                  "cannot install the update: " + (parent / "app").string() + not_writable);
        EXPECT_EQ(errors[1],
                  "cannot install the update: " + (parent / "missing").string() + not_writable);
    } else {
        // Root may write anywhere; in a user namespace of its own it may not.
        const auto self = self_exe_path();
        ASSERT_TRUE(self);
        auto ran =
            run_process({"unshare", "--user", self->string(),
                         "--gtest_filter=UpdaterReadOnly.AFolderThatIsNotWritableIsLeftAlone"},
                        {{k_read_only_env, parent.string()}});
        ASSERT_TRUE(ran);
        // A system without user namespaces skips the test rather than failing it.
        if (ran->exit_code != 0 && ran->out.find("unshare failed") != std::string::npos) {
            GTEST_SKIP() << "no user namespaces here: " << ran->out;
        }
        EXPECT_EQ(ran->exit_code, 0) << ran->out;
        EXPECT_NE(ran->out.find("[  PASSED  ] 1 test"), std::string::npos) << ran->out;
    }
    // Write permission is restored so the temporary folder can be removed.
    for (const fs::path& folder : {parent, parent / "app", parent / "app" / "versions"}) {
        fs::permissions(folder, fs::perms::owner_all);
    }
    // The listing of the whole temporary folder also shows that `missing` was never created.
    EXPECT_EQ(tree(dir.path()), before);
}

TEST(UpdaterSettings, ServiceBaseMovesTheFeed) {
    {
        // The trailing double slash of the base collapses to one before the feed path is appended.
        const ScopedEnv base("ZAVLIN_SERVICE_BASE", "http://127.0.0.1:5/base//");
        EXPECT_EQ(update_settings_from_environment().feed_url,
                  "http://127.0.0.1:5/base/updates/updates.json");
    }
    const ScopedEnv no_base("ZAVLIN_SERVICE_BASE", nullptr);
    EXPECT_EQ(update_settings_from_environment().feed_url, compiled_update_settings().feed_url);

    // What this build was configured with makes an updater (a key set at build time is valid).
    const ScopedEnv home("HOME", "/home/someone");
    auto config = build_update_config(k_running);
    ASSERT_TRUE(config);
    // The default root is .local/lib/zavlin-gui under HOME.
    EXPECT_EQ(config->install_root, "/home/someone/.local/lib/zavlin-gui");
    auto made = Updater::make(*config);
    EXPECT_TRUE(made) << made.error().message();
}

TEST(UpdaterSettings, ProxyComesFromTheEnvironment) {
    const char* const loopback = "localhost,127.0.0.0/8,::1";
    const struct {
        const char* https_proxy;
        const char* upper_https_proxy;
        const char* no_proxy;
        const char* upper_no_proxy;
        ProxySetting expected;
    } cases[] = {
        {nullptr, nullptr, "example.org", nullptr, {"", ""}},
        {"http://proxy:3128",
         "http://other:8080",
         nullptr,
         nullptr,
         {"http://proxy:3128", loopback}},
        {"",
         "http://other:8080",
         nullptr,
         ".corp,10.0.0.0/8",
         {"http://other:8080", std::string(".corp,10.0.0.0/8,") + loopback}},
        {"http://proxy:3128", nullptr, "*", nullptr, {"", ""}},
    };
    for (const auto& c : cases) {
        const ScopedEnv a("https_proxy", c.https_proxy);
        const ScopedEnv b("HTTPS_PROXY", c.upper_https_proxy);
        const ScopedEnv d("no_proxy", c.no_proxy);
        const ScopedEnv e("NO_PROXY", c.upper_no_proxy);
        const ProxySetting setting = proxy_from_environment();
        EXPECT_EQ(setting.proxy, c.expected.proxy);
        EXPECT_EQ(setting.no_proxy, c.expected.no_proxy);
    }
}

TEST(UpdaterSettings, MakeRefusesAConfigurationItCannotUse) {
    const TestSigner signer;
    const struct {
        UpdateConfig config;
        std::string error;
    } cases[] = {
        {{"http://example.com/updates.json", "", k_running, "/tmp/a"},
         "the update feed address http://example.com/updates.json cannot be used: plain http is "
         "allowed only for loopback hosts; use https"},
        {{"https://example.com/updates.json", "", "v0.1.0", "/tmp/a"},
         "the app's version v0.1.0 is not a semantic version"},
        {{"https://example.com/updates.json", "RWQ=", k_running, "/tmp/a"},
         "the update key of this build is not valid: it does not encode a minisign public-key "
         "file"},
    };
    for (const auto& c : cases) {
        auto made = Updater::make(c.config);
        ASSERT_FALSE(made) << c.error;
        EXPECT_EQ(made.error().message(), c.error);
    }
}

TEST(UpdaterRestart, StartsTheCurrentProgram) {
    const TempDir dir;
    const fs::path root = dir / "app";
    // An empty key is enough here: restart needs no key.
    auto u = Updater::make({"https://example.com/updates.json", "", k_running, root});
    ASSERT_TRUE(u);
    auto failed = u->restart();
    ASSERT_FALSE(failed);
    // Without a `current` link the exec fails and restart returns the system's error text.
    EXPECT_EQ(failed.error().message(), "could not restart the app from " +
                                            (root / "current" / "zavlin-gui").string() +
                                            ": No such file or directory");

    install_version(root, "0.2.0");
    test_support::write_text(
        root / "versions" / "0.2.0" / "zavlin-gui",
        fmt::format("#!/bin/sh\necho \"$0\" > '{}'\n", (dir / "started").string()));
    const pid_t child = ::fork();
    if (child == 0) {
        (void)u->restart();
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // $0 is the path through `current`, not the versions folder it resolves to.
    EXPECT_EQ(test_support::read_text(dir / "started"),
              (root / "current" / "zavlin-gui").string() + "\n");
}

}  // namespace
}  // namespace zavlin
