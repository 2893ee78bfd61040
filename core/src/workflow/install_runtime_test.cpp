/*
 * Runs the install pipeline end to end against a local fixture server that serves release indexes,
 * archives and checksum files. Each test installs into one or more homes under a single temporary
 * folder. The tests cover a successful install of every runtime kind, defaults and reinstall
 * refusal, failures that must leave runtimes empty, archives whose links lead out of the version,
 * two installs racing to one version, and a quit request after the unpack. The race and quit tests
 * call choose_release and install_release separately, so they can pass a before_move hook that
 * acts between the finished staging copy and the rename.
 */
#include "workflow/install_runtime.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/config.hpp"
#include "model/home.hpp"
#include "testing/archive_builder.hpp"
#include "testing/fixture_server.hpp"
#include "testing/recording_progress.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/temp_dir.hpp"
#include "util/interrupt_scope.hpp"
#include "util/process.hpp"
#include "util/time.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::FixtureRelease;
using test_support::RecordingProgress;
using test_support::ReleaseFixtures;
using test_support::TempDir;

// Members are initialized in declaration order, so m_server exists before m_releases, which is
// built on it and registers releases there. Each test gets its own temporary folder, server and
// release set.
class InstallRuntime : public ::testing::Test {
protected:
    // A context whose home is the folder `home` of the test's temporary folder.
    CoreContext context(std::string_view home = "zavlin") const {
        // The service endpoints are rooted at the fixture server's base URL, which points the
        // index, archive and checksum fetches at it. An empty Config means the context starts with
        // no defaults.
        return CoreContext{m_tmp / home, m_tmp.path(), Config{}, HttpAgent{},
                           service_endpoints_under(m_server.base_url())};
    }

    Result<InstalledRuntime> install(CoreContext& ctx, std::string_view spec,
                                     RecordingProgress& progress) {
        auto parsed = parse_runtime_spec(spec);
        EXPECT_TRUE(parsed) << spec;
        // Goes through install_runtime, which creates the home's folders before reading the
        // release list, so the list it fetches is kept in the cache.
        return install_runtime(ctx, *parsed, progress);
    }

    // Every path below runtimes, relative to it; kind folders alone mean nothing was left.
    std::vector<std::string> runtimes_content(std::string_view home = "zavlin") const {
        std::vector<std::string> found;
        const fs::path runtimes = runtimes_dir(m_tmp / home);
        for (auto it = fs::recursive_directory_iterator(runtimes); it != fs::end(it); ++it) {
            found.push_back(fs::relative(it->path(), runtimes).string());
        }
        // Sorted so the comparisons do not depend on the order of directory iteration.
        std::sort(found.begin(), found.end());
        return found;
    }

    TempDir m_tmp{"zavlin-install"};
    FixtureServer m_server;
    ReleaseFixtures m_releases{m_server};
};

TEST_F(InstallRuntime, InstallsEveryKindWithMetadataAndFirstDefaults) {
    struct Case {
        FixtureRelease release;
        std::string spec;
        std::string bin_dir;
        std::string executable;  // below the folder of executables
        std::optional<std::string> lts;
    };
    const Case cases[] = {
        {{.kind = RuntimeKind::node, .version = "20.11.1", .lts = "iron"},
         "node@lts",
         "bin",
         "node",
         "iron"},
        {{.kind = RuntimeKind::bun, .version = "1.1.34"}, "bun@1.1", ".", "bunx", std::nullopt},
        {{.kind = RuntimeKind::deno, .version = "2.0.6"}, "deno", ".", "deno", std::nullopt},
        {{.kind = RuntimeKind::pnpm, .version = "9.12.0"},
         "pnpm@9",
         ".zavlin-bin",
         "pnpx",
         std::nullopt},
        {{.kind = RuntimeKind::yarn, .version = "1.22.22"},
         "yarn@1.22.22",
         ".zavlin-bin",
         "yarn",
         std::nullopt},
    };
    // One context is shared across all kinds, so each install sees the config left by the earlier
    // ones; each kind is still new, so each install still becomes its kind's default.
    CoreContext ctx = context();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        const auto served = m_releases.add(c.release);
        RecordingProgress progress;
        // Floored to whole seconds because installed_at is stored as RFC 3339 text and may keep
        // only seconds; an unfloored lower bound could fall after the parsed value.
        const TimePoint before = std::chrono::floor<std::chrono::seconds>(system_now());

        const auto installed = install(ctx, c.spec, progress);
        ASSERT_TRUE(installed) << installed.error().message();

        const RuntimeKind kind = c.release.kind;
        const fs::path dir = version_dir(ctx.home, kind, c.release.version);
        EXPECT_EQ(installed->dir, dir);
        EXPECT_EQ(installed->bin, dir / c.bin_dir);
        ASSERT_TRUE(installed->metadata);
        const RuntimeMetadata& meta = *installed->metadata;
        EXPECT_EQ(meta.kind, kind);
        EXPECT_EQ(version_to_string(meta.version), c.release.version);
        EXPECT_EQ(meta.arch, k_build_arch);
        EXPECT_FALSE(meta.rosetta);
        EXPECT_EQ(meta.lts.named, c.lts);
        EXPECT_EQ(meta.source_url, m_server.url(served.archive_path));
        EXPECT_EQ(meta.sha256, served.published_sha256);
        EXPECT_EQ(meta.bin_dir, c.bin_dir);
        const auto installed_at = parse_rfc3339(meta.installed_at);
        ASSERT_TRUE(installed_at) << meta.installed_at;
        EXPECT_GE(*installed_at, before);
        EXPECT_EQ(meta.installed_at.back(), 'Z');

        // The executable runs and says who it is.
        const auto ran = run_process({(installed->bin / c.executable).string()});
        ASSERT_TRUE(ran);
        EXPECT_EQ(ran->out, std::string(runtime_kind_name(kind)) + " " + c.release.version + "\n");

        // The archive was streamed once, with the progress in order.
        ASSERT_GE(progress.calls.size(), 3u);
        EXPECT_EQ(progress.calls.front(),
                  "start " + served.file_name + " " + std::to_string(served.archive.size()));
        EXPECT_EQ(progress.calls[progress.calls.size() - 2],
                  "advance " + std::to_string(served.archive.size()));
        EXPECT_EQ(progress.calls.back(), "finish");

        // The first version of a kind becomes its default, in memory and on disk.
        EXPECT_EQ(ctx.config.defaults.at(kind), c.release.version);
        EXPECT_EQ(load_config(ctx.home)->defaults.at(kind), c.release.version);
    }
    // No staging folder is left: runtimes holds the five kinds with one version each.
    std::vector<std::string> top;
    // Keeping only entries with at most one slash leaves the kind folders and their version
    // folders; a leftover staging folder would also show up at this depth.
    for (const std::string& entry : runtimes_content()) {
        if (std::count(entry.begin(), entry.end(), '/') <= 1) top.push_back(entry);
    }
    EXPECT_EQ(top, (std::vector<std::string>{"bun", "bun/1.1.34", "deno", "deno/2.0.6", "node",
                                             "node/20.11.1", "pnpm", "pnpm/9.12.0", "yarn",
                                             "yarn/1.22.22"}));
}

// 18.19.0 is installed after 20.11.1 and must not take over as default. 21.0.0 is registered now,
// but its folder is first made by hand without metadata.
TEST_F(InstallRuntime, KeepsDefaultsRefusesReinstallsAndReplacesLeftovers) {
    m_releases.add({.kind = RuntimeKind::node, .version = "20.11.1"});
    m_releases.add({.kind = RuntimeKind::node, .version = "18.19.0"});
    const auto leftover = m_releases.add({.kind = RuntimeKind::node, .version = "21.0.0"});
    CoreContext ctx = context();
    RecordingProgress progress;

    ASSERT_TRUE(install(ctx, "node@20.11.1", progress));
    ASSERT_TRUE(install(ctx, "node@18", progress));
    EXPECT_EQ(ctx.config.defaults.at(RuntimeKind::node), "20.11.1");
    EXPECT_EQ(load_config(ctx.home)->defaults.at(RuntimeKind::node), "20.11.1");

    // An installed version is refused before its archive is asked for again.
    const std::size_t requests = m_server.requests().size();
    RecordingProgress again;
    const auto reinstalled = install(ctx, "node@20.11.1", again);
    ASSERT_FALSE(reinstalled);
    const fs::path dir = version_dir(ctx.home, RuntimeKind::node, "20.11.1");
    EXPECT_EQ(reinstalled.error().message(),
              "node@20.11.1 is already installed at " + dir.string());
    EXPECT_EQ(m_server.requests().size(), requests);
    EXPECT_TRUE(again.calls.empty());

    // A folder without metadata is a leftover: replaced whole.
    const fs::path stale = version_dir(ctx.home, RuntimeKind::node, "21.0.0");
    // This makes the version folder with only a stray file and no metadata file, so the install
    // treats it as a leftover and clears it before the new copy is renamed in.
    test_support::write_text(stale / "stray.txt", "copied by hand");
    const auto replaced = install(ctx, "node@21.0.0", progress);
    ASSERT_TRUE(replaced) << replaced.error().message();
    EXPECT_FALSE(fs::exists(stale / "stray.txt"));
    EXPECT_TRUE(fs::is_regular_file(stale / "bin" / "node"));
    EXPECT_EQ(replaced->metadata->sha256, leftover.published_sha256);
}

// Each case uses its own home, so runtimes_content and the config checks see only that case's
// install.
TEST_F(InstallRuntime, FailuresLeaveNothingBehind) {
    struct Case {
        std::string name;
        FixtureRelease release;
        std::function<void(const test_support::ServedRelease&)> break_it;  // may be empty
        std::function<std::string(const test_support::ServedRelease&)> message;
        bool finished;  // whether the sink saw the end of the download
    };
    // Builds the full address of a served path, used in the messages that name a URL.
    const auto url = [this](std::string_view path) { return m_server.url(path); };
    const Case cases[] = {
        {"tampered tarball",
         {.kind = RuntimeKind::node, .version = "20.11.1", .tampered = true},
         {},
         [](const test_support::ServedRelease& s) {
             return "checksum mismatch for " + s.file_name +
                    "\n  expected sha256: " + s.published_sha256 +
                    "\n  actual   sha256: " + test_support::sha256_hex_of(s.archive) +
                    "\nThe download was discarded. This may indicate a corrupted transfer or a "
                    "compromised mirror.";
         },
         true},
        {"tampered npm tarball",
         {.kind = RuntimeKind::pnpm, .version = "9.12.0", .tampered = true},
         {},
         [](const test_support::ServedRelease& s) {
             // The npm tarball's published digest is an sha512 integrity value, and the expected
             // message stops right after its prefix.
             return "checksum mismatch for " + s.file_name + "\n  expected sha256: sha512-";
         },
         true},
        {"checksum list missing",
         {.kind = RuntimeKind::node, .version = "20.12.0"},
         [this](const test_support::ServedRelease&) {
             // The 404 comes only after the archive has been downloaded in full, which is why this
             // case expects finished.
             m_server.route("/node/v20.12.0/SHASUMS256.txt", FixtureResponse::status_only(404));
         },
         [url](const test_support::ServedRelease&) {
             return "unexpected response from " + url("/node/v20.12.0/SHASUMS256.txt") +
                    ": HTTP 404";
         },
         true},
        {"connection cut",
         {.kind = RuntimeKind::deno, .version = "2.0.6"},
         [this](const test_support::ServedRelease& s) {
             // Truncated framing ends the body early, so the download fails before the sink sees
             // its finish, and verification never starts.
             m_server.route(s.archive_path, FixtureResponse::ok(s.archive).with_framing(
                                                FixtureResponse::Framing::truncated));
         },
         [](const test_support::ServedRelease&) { return std::string("io error: "); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto served = m_releases.add(c.release);
        if (c.break_it) c.break_it(served);
        CoreContext ctx = context(c.name);
        RecordingProgress progress;

        const auto installed =
            install(ctx, std::string(runtime_kind_name(c.release.kind)) + "@" + c.release.version,
                    progress);
        ASSERT_FALSE(installed);
        // rfind from position 0 matches only at the start, so this checks that the message begins
        // with the expected text.
        EXPECT_EQ(installed.error().message().rfind(c.message(served), 0), 0u)
            << installed.error().message();
        EXPECT_EQ(!progress.calls.empty() && progress.calls.back() == "finish", c.finished);
        // Empty, not even a kind folder: that folder is made just before the rename, which none of
        // these cases reaches.
        EXPECT_EQ(runtimes_content(c.name), std::vector<std::string>{});
        // config.json would be written only after the version is in place, by the default update.
        EXPECT_FALSE(fs::exists(config_path(ctx.home)));
        EXPECT_TRUE(ctx.config.defaults.empty());
    }
}

TEST_F(InstallRuntime, ALinkReRootedOutOfTheVersionIsRefused) {
    // A link twelve folders down that climbs twelve levels stays inside where it stands; a hard
    // link gives it a second place near the top, where the same target leads out.
    std::string deep;
    std::string climb;
    // After twelve rounds, deep is d0/ through d11/ and climb is twelve ../, so deep + "x" sits
    // twelve folders down and its target climbs back exactly to the version's top.
    for (int i = 0; i < 12; ++i) {
        deep += "d" + std::to_string(i) + "/";
        climb += "../";
    }
    using Type = test_support::ArchiveFile::Type;
    struct Case {
        std::string name;
        FixtureRelease release;
        std::string refused;  // the entry named in the refusal; empty: installed
    };
    const Case cases[] = {
        {"node tarball",
         {.kind = RuntimeKind::node,
          .version = "20.11.1",
          .extra_entries = {{deep + "x", climb + "bin/sh", 0777, Type::symlink},
                            {"bin/node", deep + "x", 0755, Type::hard_link}}},
         "bin/node"},
        {"npm tarball",
         {.kind = RuntimeKind::pnpm,
          .version = "9.12.0",
          .extra_entries = {{deep + "x", climb + "etc/passwd", 0777, Type::symlink},
                            {"bin/pnpm.cjs", deep + "x", 0644, Type::hard_link}}},
         "bin/pnpm.cjs"},
        // A zip makes no links: its link entries become plain files holding their targets.
        {"zip",
         {.kind = RuntimeKind::bun,
          .version = "1.1.34",
          .extra_entries = {{deep + "x", climb + "bin/sh", 0777, Type::symlink},
                            {"sh", deep + "x", 0777, Type::symlink}}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto served = m_releases.add(c.release);
        CoreContext ctx = context(c.name);
        RecordingProgress progress;
        const std::string kind(runtime_kind_name(c.release.kind));
        const auto installed = install(ctx, kind + "@" + c.release.version, progress);
        // The zip case must install.
        if (c.refused.empty()) {
            ASSERT_TRUE(installed) << installed.error().message();
            std::vector<std::string> links;
            for (const auto& entry : fs::recursive_directory_iterator(installed->dir)) {
                if (entry.is_symlink()) links.push_back(entry.path().filename().string());
            }
            // The only symlink in the installed zip is bunx, which the layout step adds; the zip's
            // own link entries made none.
            EXPECT_EQ(links, std::vector<std::string>{"bunx"});
            // sh holds its entry's link text as plain bytes, so it points nowhere.
            EXPECT_EQ(test_support::read_text(installed->dir / "sh"), deep + "x");
            continue;
        }
        ASSERT_FALSE(installed);
        const std::string message = installed.error().message();
        // The message begins with the staging folder under runtimes, named with a dot, the kind
        // and a dash. It ends with the archive name and the refused entry, and the part between
        // the two is not checked.
        EXPECT_EQ(message.rfind("archive error while unpacking " +
                                    (runtimes_dir(ctx.home) / ("." + kind + "-")).string(),
                                0),
                  0u)
            << message;
        EXPECT_TRUE(message.ends_with("/" + served.file_name + ": entry " + c.refused +
                                      " has an unsafe path"))
            << message;
        // The refusal comes during the unpack, and removing the staging folder leaves runtimes
        // empty.
        EXPECT_EQ(runtimes_content(c.name), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(config_path(ctx.home)));
    }
}

// Two installs of one version at once: the one that moves its copy into place second finds the
// version there. Whole (with its metadata), it is the version this install wanted; anything else
// is not replaced.
TEST_F(InstallRuntime, AVersionMovedInMeanwhileCountsAsInstalled) {
    const auto served = m_releases.add({.kind = RuntimeKind::bun, .version = "1.1.34"});
    const auto version = [](const CoreContext& ctx) {
        return version_dir(ctx.home, RuntimeKind::bun, "1.1.34");
    };
    // The other install, which leaves a mark in the version it puts in place.
    const auto install_marked = [&](CoreContext& other) {
        RecordingProgress progress;
        ASSERT_TRUE(install(other, "bun@1.1.34", progress));
        test_support::write_text(version(other) / "the-other-install", "");
    };
    struct Case {
        std::string name;
        std::function<void(const CoreContext&)> meanwhile;
        bool installed;
    };
    // First case: the other context uses this home's own name, so its copy lands at the very path
    // this install is about to use. Second: the other install uses a sibling home and its whole
    // folder is moved over, so the version is complete but this home's config has no default yet.
    // Third: a folder holding only the marker and no metadata.
    const Case cases[] = {
        {"another install finished first",
         [&](const CoreContext& ctx) {
             CoreContext other = context(ctx.home.filename().native());
             install_marked(other);
         },
         true},
        {"another install stopped before storing the default",
         [&](const CoreContext& ctx) {
             CoreContext other = context(ctx.home.filename().native() + "-other");
             install_marked(other);
             // This home's kind folder may not exist yet, because this install creates it only
             // after the hook returns.
             fs::create_directories(version(ctx).parent_path());
             fs::rename(version(other), version(ctx));
         },
         true},
        {"a folder without metadata appeared",
         [&](const CoreContext& ctx) {
             test_support::write_text(version(ctx) / "the-other-install", "");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreContext ctx = context(c.name);
        // Called separately from install_release so the hook can be passed; install_runtime takes
        // none.
        auto chosen = choose_release(ctx, *parse_runtime_spec("bun@1.1.34"));
        ASSERT_TRUE(chosen) << chosen.error().message();
        RecordingProgress progress;

        // The hook runs after the metadata is written and any config lock is taken, just before
        // the rename.
        const auto installed = install_release(ctx, *chosen, progress, [&] { c.meanwhile(ctx); });

        // What the other left stays, listed once; no staging folder is left behind.
        std::vector<std::string> top;
        for (const std::string& entry : runtimes_content(c.name)) {
            if (std::count(entry.begin(), entry.end(), '/') <= 1) top.push_back(entry);
        }
        // Exactly one version folder and no staging folder remain; when the rename was not needed,
        // this install's own copy went away with its staging folder.
        EXPECT_EQ(top, (std::vector<std::string>{"bun", "bun/1.1.34"}));
        EXPECT_TRUE(fs::exists(version(ctx) / "the-other-install"));
        if (!c.installed) {
            ASSERT_FALSE(installed);
            // rename cannot replace a non-empty folder, and with no metadata there,
            // move_into_place returns the rename's errno as an Io error naming the version path.
            EXPECT_EQ(installed.error().message(),
                      "io error at " + version(ctx).string() + ": Directory not empty");
            continue;
        }
        ASSERT_TRUE(installed) << installed.error().message();
        EXPECT_EQ(installed->dir, version(ctx));
        ASSERT_TRUE(installed->metadata);
        EXPECT_EQ(installed->metadata->sha256, served.published_sha256);
        // The default is stored as by any first install.
        EXPECT_EQ(ctx.config.defaults.at(RuntimeKind::bun), "1.1.34");
        EXPECT_EQ(load_config(ctx.home)->defaults.at(RuntimeKind::bun), "1.1.34");
    }
}

// The program asked to end (the desktop app's Quit) once the version is unpacked: its staging
// folder, thousands of entries for a real runtime, is left hidden and whole rather than deleted
// entry by entry, and the next install sweeps it.
TEST_F(InstallRuntime, QuitAfterTheUnpackLeavesTheStagingFolderToTheNextInstall) {
    m_releases.add({.kind = RuntimeKind::node, .version = "20.11.1"});
    CoreContext ctx = context();
    // The request lasts for the process, so the install runs in a child, which exits with 0
    // when it answered that it was stopped.
    const pid_t child = ::fork();
    if (child == 0) {
        auto chosen = choose_release(ctx, *parse_runtime_spec("node@20.11.1"));
        RecordingProgress progress;
        // The hook asks the program to end once the version is complete. interrupt_requested is
        // checked right after the hook, so install_release returns interrupted_error; the exit
        // status reports whether that exact error came back.
        const auto installed =
            chosen ? install_release(ctx, *chosen, progress, [] { request_interrupt(); })
                   : Result<InstalledRuntime>(chosen.error());
        ::_exit(!installed && installed.error().message() == interrupted_error().message() ? 0
                                                                                          : 1);
    }
    int status = 0;
    // Waits for the child and requires a normal exit with status 0.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Nothing is listed; the unpacked version waits, hidden, in its staging folder.
    EXPECT_TRUE(list_installed(ctx.home, RuntimeKind::node)->empty());
    std::vector<std::string> hidden;
    for (const std::string& entry : runtimes_content()) {
        // Staging folders sit directly under runtimes, so only top-level names starting with a dot
        // are collected.
        if (entry.starts_with(".") && entry.find('/') == std::string::npos) hidden.push_back(entry);
    }
    ASSERT_EQ(hidden.size(), 1u);
    // The staging folder is named with a dot, kind, version and a dash, and the unpacked tree sits
    // under its root folder.
    EXPECT_TRUE(hidden[0].starts_with(".node-20.11.1-")) << hidden[0];
    EXPECT_TRUE(fs::is_regular_file(runtimes_dir(ctx.home) / hidden[0] / "root/bin/node"));

    RecordingProgress progress;
    // This install first runs remove_abandoned_staging, so afterwards no top-level dot entry
    // remains under runtimes.
    const auto installed = install(ctx, "node@20.11.1", progress);
    ASSERT_TRUE(installed) << installed.error().message();
    for (const std::string& entry : runtimes_content()) EXPECT_FALSE(entry.starts_with(".")) << entry;
}

}  // namespace
}  // namespace zavlin
