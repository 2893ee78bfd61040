/*
 * Tests the hourly release-index cache against a local fixture server standing in for every feed
 * and a clock fixed at one instant. The fixture routes the node feed by default, and `write_cache`
 * and `set_age` plant cache files with chosen modification times. Each test then calls `list` and
 * checks three things: how many requests reached the server, which versions came back, and what
 * text the cache file holds afterwards. The error tests replace the cache file or folder with a
 * directory, a named pipe or a plain file.
 */
#include "install/sources/release_index_cache.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"
#include "workflow/release_list.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Listed with the older version first, yet a fetch must return "23.1.0" before "22.11.0", which
// shows the parse sorts newest first.
constexpr std::string_view k_node_index = R"([
  {"version": "v22.11.0", "date": "2024-10-29", "files": ["osx-arm64-tar"], "lts": "Jod"},
  {"version": "v23.1.0", "date": "2024-10-24", "files": ["osx-arm64-tar"], "lts": false}
])";
// A one-release index that differs from the feed, so a result of "8.0.0" proves the cache answered
// and no request was made.
constexpr std::string_view k_other_node_index = R"([{"version": "v8.0.0", "lts": false}])";
constexpr std::string_view k_packument = R"({
  "versions": {"4.5.1": {"dist": {"tarball": "https://registry.npmjs.org/yarn/-/yarn-4.5.1.tgz", "integrity": "sha512-A"}}}
})";
// The second entry has a "bun-v" tag and no assets, which lets the bun and deno sources keep
// different subsets of the same page.
constexpr std::string_view k_releases_page = R"([
  {"tag_name": "v2.0.6", "published_at": "2024-11-10T00:00:00Z", "assets": [{"name": "z.zip", "browser_download_url": "https://u/z.zip"}], "draft": false},
  {"tag_name": "bun-v1.1.34", "id": 7}
])";
// What the GitHub sources keep of k_releases_page: one compact array, keys sorted.
constexpr std::string_view k_joined_releases =
    R"([{"assets":[{"browser_download_url":"https://u/z.zip","name":"z.zip"}],"draft":false,)"
    R"("published_at":"2024-11-10T00:00:00Z","tag_name":"v2.0.6"},{"id":7,"tag_name":"bun-v1.1.34"}])";

// A home folder, a fixture server standing in for every feed, and a clock fixed at `now`.
class ReleaseIndexCache : public ::testing::Test {
protected:
    // The agent's pauses return at once. The node feed is routed here so every test starts with a
    // working feed, and later routes replace it.
    ReleaseIndexCache() {
        context.home = home.path();
        context.user_home = home.path();
        context.endpoints = service_endpoints_under(server.base_url());
        context.agent.set_pause([](std::chrono::milliseconds) {});
        server.route("/node/index.json", FixtureResponse::ok(std::string(k_node_index)));
    }

    fs::path cache_file(RuntimeKind kind = RuntimeKind::node) const {
        return release_index_path(home.path(), kind);
    }

    // Writes a cache file modified `age` before now (negative: in the future).
    void write_cache(std::string_view text, seconds age, RuntimeKind kind = RuntimeKind::node) {
        test_support::write_text(cache_file(kind), text);
        set_age(cache_file(kind), age);
    }

    // Only the modification time is set; `UTIME_OMIT` keeps the access time. The stamp is `now -
    // age` split into seconds and nanoseconds: an age of 3600 puts it exactly one hour before
    // `now`, and a negative age puts it in the future.
    void set_age(const fs::path& path, seconds age) const {
        const auto modified =
            std::chrono::duration_cast<std::chrono::nanoseconds>((now - age).time_since_epoch());
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {static_cast<time_t>(modified.count() / 1'000'000'000),
                                    static_cast<long>(modified.count() % 1'000'000'000)}};
        // A failed assert here returns from `set_age` only, so callers go on with the old time.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // The clock always reports `now`, so the age the cache computes equals the age given to
    // `set_age`.
    Result<std::vector<RemoteRelease>> list(RuntimeKind kind = RuntimeKind::node) {
        return cached_release_list(context, kind, fixed_clock(now));
    }

    static std::vector<std::string> versions_of(
        const Result<std::vector<RemoteRelease>>& releases) {
        std::vector<std::string> versions;
        if (releases)
            for (const RemoteRelease& release : *releases)
                versions.push_back(version_to_string(release.version));
        return versions;
    }

    // Truncated to whole seconds, so the nanosecond part of every planted stamp is zero and the
    // 3599/3600 boundary is hit exactly.
    const TimePoint now = std::chrono::time_point_cast<seconds>(system_now());
    test_support::TempDir home;
    FixtureServer server;
    CoreContext context;
};

TEST_F(ReleaseIndexCache, UsesTheCacheForAnHour) {
    struct Case {
        std::string_view cached;
        seconds age;
        bool fetched;
    };
    // Ages 0 and 3599 are fresh because the age must be strictly below 3600. Age 3600 and a stamp
    // 60 seconds ahead are stale. A fresh but truncated file fails to parse and is refetched.
    const Case cases[] = {
        {k_other_node_index, seconds(0), false},
        {k_other_node_index, seconds(3599), false},
        {k_other_node_index, seconds(3600), true},
        {k_other_node_index, seconds(-60), true},       // written "in the future"
        {R"([{"version": "v8.0.)", seconds(10), true},  // truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age.count());
        write_cache(c.cached, c.age);
        // The server's counts add up across cases, so each case measures only its own difference.
        const std::size_t before = server.request_count("/node/index.json");
        auto releases = list();
        ASSERT_TRUE(releases) << releases.error().message();
        EXPECT_EQ(server.request_count("/node/index.json") - before, c.fetched ? 1u : 0u);
        if (c.fetched) {
            EXPECT_EQ(versions_of(releases), (std::vector<std::string>{"23.1.0", "22.11.0"}));
            // After a fetch the cache holds the feed text byte for byte, overwriting the planted
            // text.
            EXPECT_EQ(test_support::read_text(cache_file()), k_node_index);
        } else {
            EXPECT_EQ(versions_of(releases), std::vector<std::string>{"8.0.0"});
            EXPECT_EQ(test_support::read_text(cache_file()), c.cached);
        }
    }
}

// Each family is checked for the request target it sends, the file name it caches under and the
// text it stores. For the GitHub families the stored text is the compact joined array, not the
// page as served.
TEST_F(ReleaseIndexCache, EveryFamilyHasItsFeedAndCacheFile) {
    server.route("/npm/pnpm", FixtureResponse::ok(std::string(k_packument)));
    server.route("/npm/yarn", FixtureResponse::ok(std::string(k_packument)));
    server.route("/github/repos/oven-sh/bun/releases",
                 FixtureResponse::ok(std::string(k_releases_page)));
    server.route("/github/repos/denoland/deno/releases",
                 FixtureResponse::ok(std::string(k_releases_page)));
    struct Case {
        RuntimeKind kind;
        std::string_view file;
        std::string_view target;
        std::string_view cached;
        std::string_view newest;
    };
    const Case cases[] = {
        {RuntimeKind::node, "node-index.json", "/node/index.json", k_node_index, "23.1.0"},
        {RuntimeKind::bun, "bun-index.json",
         "/github/repos/oven-sh/bun/releases?per_page=100&page=1", k_joined_releases, "2.0.6"},
        {RuntimeKind::deno, "deno-index.json",
         "/github/repos/denoland/deno/releases?per_page=100&page=1", k_joined_releases, "2.0.6"},
        {RuntimeKind::pnpm, "pnpm-index.json", "/npm/pnpm", k_packument, "4.5.1"},
        {RuntimeKind::yarn, "yarn-index.json", "/npm/yarn", k_packument, "4.5.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto releases = list(c.kind);
        ASSERT_TRUE(releases) << releases.error().message();
        ASSERT_FALSE(releases->empty());
        EXPECT_EQ(version_to_string(releases->front().version), c.newest);
        EXPECT_EQ(releases->front().kind, c.kind);
        EXPECT_EQ(server.requests().back().target, c.target);
        // The cache path is home/cache/<kind>-index.json for every kind.
        EXPECT_EQ(cache_file(c.kind), home / "cache" / c.file);
        EXPECT_EQ(test_support::read_text(cache_file(c.kind)), c.cached);
    }
    // bun reads "bun-v" tags, deno only "v" tags.
    EXPECT_EQ(versions_of(list(RuntimeKind::bun)), (std::vector<std::string>{"2.0.6", "1.1.34"}));
    // The bun source keeps both tags, while deno keeps only the "v" tag and so returns a single
    // version.
    EXPECT_EQ(versions_of(list(RuntimeKind::deno)), std::vector<std::string>{"2.0.6"});
}

// The refused address makes the fetch fail with an Http error before anything is written. The
// planted cache, 100 seconds old, then answers with no network at all.
TEST_F(ReleaseIndexCache, WithoutNetworkOnlyAFreshCacheAnswers) {
    RefusingAddress nowhere;
    context.endpoints = service_endpoints_under(nowhere.url("/"));
    auto offline = list();
    ASSERT_FALSE(offline);
    EXPECT_TRUE(offline.error().is<CoreError::Http>()) << offline.error().message();
    EXPECT_FALSE(fs::exists(cache_file()));

    write_cache(k_node_index, seconds(100));
    EXPECT_EQ(versions_of(list()), (std::vector<std::string>{"23.1.0", "22.11.0"}));
}

TEST_F(ReleaseIndexCache, FeedErrorsLeaveTheOldCacheAlone) {
    // Two hours old, so every call below goes to the feed.
    write_cache(k_other_node_index, seconds(7200));
    // A body that is not JSON fails parsing, and the error message names the feed.
    server.route("/node/index.json", FixtureResponse::ok("<html>maintenance</html>"));
    auto garbled = list();
    ASSERT_FALSE(garbled);
    EXPECT_TRUE(garbled.error().message().starts_with("could not parse nodejs.org dist index: "))
        << garbled.error().message();

    // A bare 404 gives the status error, and after both failures the stale cache still holds its
    // old text.
    server.route("/node/index.json", FixtureResponse::status_only(404));
    auto missing = list();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              "unexpected response from " + server.url("/node/index.json") + ": HTTP 404");
    EXPECT_EQ(test_support::read_text(cache_file()), k_other_node_index);
}

// A directory can be inspected, so the stale state leads to a fetch. The write then fails on the
// directory, the failure is ignored, and the list is still returned.
TEST_F(ReleaseIndexCache, AFailedCacheWriteStillReturnsTheList) {
    // A folder in the cache file's place: old enough to refetch, impossible to replace.
    fs::create_directories(cache_file());
    set_age(cache_file(), seconds(7200));
    EXPECT_EQ(versions_of(list()), (std::vector<std::string>{"23.1.0", "22.11.0"}));
    EXPECT_TRUE(fs::is_directory(cache_file()));
}

TEST_F(ReleaseIndexCache, UnreadableCacheFilesAreIoErrors) {
    // A fresh folder in the file's place cannot be read.
    fs::create_directories(cache_file());
    set_age(cache_file(), seconds(5));
    auto unreadable = list();
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().is<CoreError::Io>());
    EXPECT_TRUE(unreadable.error().message().starts_with("io error at " + cache_file().string()));

    // A fresh named pipe in its place is refused at once, not waited on.
    fs::remove(cache_file());
    // Reading a FIFO could block until a writer appears, so the read must refuse it by file type.
    ASSERT_EQ(::mkfifo(cache_file().c_str(), 0600), 0);
    set_age(cache_file(), seconds(5));
    auto pipe = list();
    ASSERT_FALSE(pipe);
    EXPECT_EQ(pipe.error().message(),
              "io error at " + cache_file().string() + ": not a regular file (a named pipe)");

    // A file in the cache folder's place: the cache file cannot even be looked at.
    fs::remove(cache_file());
    // With a plain file where the cache folder should be, inspecting the cache path fails with an
    // error other than "does not exist", which is reported rather than treated as missing.
    fs::remove(home / "cache");
    test_support::write_text(home / "cache", "");
    auto blocked = list();
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().message().starts_with("io error at " + cache_file().string()))
        << blocked.error().message();
    // None of the three failures reached the feed: each was raised before any fetch.
    EXPECT_EQ(server.request_count("/node/index.json"), 0u);
}

}  // namespace
}  // namespace zavlin
