/*
 * Tests the GitHub release source. The paged releases list is fetched and joined against a local
 * fixture server, and the index is decoded into releases. The zip and checksum are planned for
 * every platform and architecture, unacceptable feed addresses are refused, and the unpacked
 * layout is checked. The helpers build RemoteRelease values whose GitHubAssets share one download
 * prefix, so each expected address can be formed from the file name.
 */
#include "install/sources/github_source.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// Renders a checksum source as one comparable string: a kind word followed by url and file, or the
// integrity text.
std::string describe(const ChecksumSource& checksum) {
    if (const auto* list = std::get_if<ChecksumList>(&checksum))
        return "list " + list->url + " " + list->file;
    if (const auto* file = std::get_if<ChecksumFile>(&checksum))
        return "file " + file->url + " " + file->file;
    return "integrity " + std::get<Integrity>(checksum).text;
}

RemoteRelease github_release(RuntimeKind kind, std::string_view version,
                             std::vector<std::string> asset_names) {
    RemoteRelease release;
    release.kind = kind;
    release.version = *parse_version(version);
    GitHubAssets assets;
    for (std::string& name : asset_names)
        assets.assets.push_back({name, "https://github.com/download/" + name});
    release.payload = std::move(assets);
    return release;
}

// Versions as text in release order, so a test can check the newest-first sorting.
std::vector<std::string> versions_of(const std::vector<RemoteRelease>& releases) {
    std::vector<std::string> versions;
    for (const RemoteRelease& release : releases)
        versions.push_back(version_to_string(release.version));
    return versions;
}

// A GitHub API stand-in: releases of oven-sh/bun, and of test/r<N> with N releases, by page.
class GitHubPages : public ::testing::Test {
protected:
    static constexpr std::string_view k_path = "/github/repos/oven-sh/bun/releases";

    // Serves count releases, 100 per page. Page p holds the indices (p-1)*100 up to min(count,
    // p*100)-1, so a count of 250 gives pages of 100, 100 and 50.
    void serve(const std::string& repository, int count) {
        const std::string path = "/github/repos/" + repository + "/releases";
        server.route(path, [path, count](const LoggedRequest& request) {
            const std::string prefix = path + "?per_page=100&page=";
            // A request without the exact per_page=100 query prefix gets status 400, so any change
            // to the query string fails these tests.
            if (!request.target.starts_with(prefix)) return FixtureResponse::status_only(400);
            const int page = std::stoi(request.target.substr(prefix.size()));
            nlohmann::json items = nlohmann::json::array();
            for (int i = (page - 1) * 100; i < std::min(count, page * 100); ++i)
                items.push_back({{"tag_name", fmt::format("v1.0.{}", i)}, {"zeta", i}});
            // The page is sent indented, which lets the joining test show that the output is
            // compacted.
            return FixtureResponse::ok(items.dump(2), "application/json");
        });
    }

    FixtureServer server;
    HttpAgent agent;
};

TEST_F(GitHubPages, ReadsUpToThreePagesOfAHundred) {
    // Pairs of release count and expected requests. Counts of 0 and 99 need one page, exactly 100
    // needs a second, empty page, 250 needs three, and 450 is cut after three pages at 300
    // releases.
    const std::pair<int, std::size_t> cases[] = {{0, 1}, {99, 1}, {100, 2}, {250, 3}, {450, 3}};
    for (const auto& [count, requests] : cases) {
        const std::string repository = fmt::format("test/r{}", count);
        // Each case uses its own repository path, so request counts do not mix between cases.
        serve(repository, count);
        auto text = fetch_github_releases(agent, server.url("/github"), repository);
        ASSERT_TRUE(text) << text.error().message();
        EXPECT_EQ(server.request_count("/github/repos/" + repository + "/releases"), requests)
            << count;
        const auto joined = nlohmann::json::parse(*text);
        EXPECT_EQ(joined.size(), static_cast<std::size_t>(std::min(count, 300))) << count;
        if (count > 0) {
            // With 450 releases the last item is index 299, the end of page 3, showing that pages
            // are appended in order.
            EXPECT_EQ(joined.back()["zeta"], std::min(count, 300) - 1);  // feed order
        }
    }
    // The first request, for the empty repository, shows the exact address built from base,
    // repository and query.
    EXPECT_EQ(server.requests().front().target,
              "/github/repos/test/r0/releases?per_page=100&page=1");
}

TEST_F(GitHubPages, JoinsPagesCompactlyWithSortedKeys) {
    server.route(
        std::string(k_path),
        FixtureResponse::ok(
            R"([ {"tag_name": "v1.0.0", "assets": [{"name": "a", "browser_download_url": "u", "id": 1.5}], "body": null} ])"));
    auto text = fetch_github_releases(agent, server.url("/github"), "oven-sh/bun");
    ASSERT_TRUE(text) << text.error().message();
    // Keys come back sorted at every depth and whitespace is dropped. Fields no reader uses, such
    // as id and body, survive with their values 1.5 and null.
    EXPECT_EQ(
        *text,
        R"([{"assets":[{"browser_download_url":"u","id":1.5,"name":"a"}],"body":null,"tag_name":"v1.0.0"}])");
}

TEST_F(GitHubPages, PageFailuresEndTheFetch) {
    // An object body, as an error reply might send, is not an array, so it fails with the page
    // label.
    server.route(std::string(k_path), FixtureResponse::ok(R"({"message":"rate limited"})"));
    auto not_array = fetch_github_releases(agent, server.url("/github"), "oven-sh/bun");
    ASSERT_FALSE(not_array);
    EXPECT_TRUE(
        not_array.error().message().starts_with("could not parse oven-sh/bun releases page 1: "))
        << not_array.error().message();

    server.route(std::string(k_path), FixtureResponse::ok("[1,"));
    // Truncated text fails at parsing and is also reported as a Json error.
    EXPECT_TRUE(fetch_github_releases(agent, server.url("/github"), "oven-sh/bun")
                    .error()
                    .is<CoreError::Json>());

    // No route exists for this repository, so the fixture answers 404 and the error names the
    // first page's address.
    auto missing = fetch_github_releases(agent, server.url("/github"), "denoland/deno");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              "unexpected response from " + server.url("/github") +
                  "/repos/denoland/deno/releases?per_page=100&page=1: HTTP 404");
}

TEST(GitHubSource, ParsesTagsDraftsAndDates) {
    const GitHubReleaseSource bun(RuntimeKind::bun, "https://api.github.com", "darwin");
    // Of six tags, three survive: canary has no readable prefix, 9.9.9 is a draft and the canary
    // version is a prerelease. 1.1.35 sorts first although it comes last in the feed.
    auto releases = bun.parse_index(R"([
        {"tag_name":"bun-v1.1.34","published_at":"2024-11-02T07:00:00Z","assets":[{"name":"x","browser_download_url":"https://u/x"}]},
        {"tag_name":"v1.0.0","published_at":null},
        {"tag_name":"canary"},
        {"tag_name":"bun-v9.9.9","draft":true},
        {"tag_name":"bun-v1.2.0-canary.1"},
        {"tag_name":"bun-v1.1.35","draft":false,"published_at":"2024"}
    ])");
    ASSERT_TRUE(releases) << releases.error().message();
    EXPECT_EQ(versions_of(*releases), (std::vector<std::string>{"1.1.35", "1.1.34", "1.0.0"}));
    // [0] is 1.1.35, whose date "2024" is kept as given; [1] is 1.1.34, whose timestamp is cut to
    // its date; [2] is 1.0.0, whose published_at is null.
    EXPECT_EQ((*releases)[0].date, "2024");
    EXPECT_EQ((*releases)[1].date, "2024-11-02");
    EXPECT_EQ((*releases)[2].date, std::nullopt);
    EXPECT_EQ((*releases)[1].payload, ReleasePayload(GitHubAssets{{{"x", "https://u/x"}}}));
    EXPECT_EQ((*releases)[1].kind, RuntimeKind::bun);
    EXPECT_EQ((*releases)[1].lts, std::nullopt);

    const GitHubReleaseSource deno(RuntimeKind::deno, "https://api.github.com", "darwin");
    // For deno, vv2.0.6 reads as 2.0.6 and the bare 1.46.3 is accepted. The release candidate and
    // the bun-style tag are dropped.
    auto deno_releases = deno.parse_index(
        R"([{"tag_name":"v2.0.0-rc.1"},{"tag_name":"vv2.0.6"},{"tag_name":"1.46.3"},{"tag_name":"bun-v1.0.0"}])");
    ASSERT_TRUE(deno_releases) << deno_releases.error().message();
    EXPECT_EQ(versions_of(*deno_releases), (std::vector<std::string>{"2.0.6", "1.46.3"}));
    EXPECT_EQ((*deno_releases)[0].kind, RuntimeKind::deno);
}

TEST(GitHubSource, MalformedReleasesFailWithTheRepositoryLabel) {
    // Each case pairs malformed text with part of its expected message. Duplicate keys fail here,
    // unlike in the fetch step, which keeps the later one. Releases may also come as arrays of
    // fields in declared order. There, 0 elements is too few for a Release, 1 is too few for an
    // Asset, and an element past the declared fields is reported as trailing characters.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({})", "invalid type: object, expected a sequence"},
        {R"([{"draft":true}])", "missing field `tag_name`"},
        {R"([{"tag_name":"v1.0.0","tag_name":"v1.0.1"}])", "duplicate field `tag_name`"},
        {R"([{"tag_name":"v1.0.0","assets":null}])", "invalid type: null, expected a sequence"},
        {R"([[]])", "invalid length 0, expected struct Release with 4 elements"},
        {R"([["v1.0.0",false,null,[],5]])", "trailing characters"},
        {R"([["v1.0.0",false,null,[["a"]]]])",
         "invalid length 1, expected struct Asset with 2 elements"},
        {R"([["v1.0.0",false,null,[["a","u","x"]]]])", "trailing characters"},
        {R"([{"tag_name":"v1.0.0","assets":[{"name":"a"}]}])",
         "missing field `browser_download_url`"},
        {R"(["v1.0.0"])", "invalid type: string \"v1.0.0\", expected struct Release"},
        {R"([{"tag_name":"v1.0.0","assets":[7]}])",
         "invalid type: integer `7`, expected struct Asset"},
        {R"([{"tag_name":"v1.0.0","draft":"no"}])", "invalid type: string"},
    };
    const GitHubReleaseSource deno(RuntimeKind::deno, "https://api.github.com", "darwin");
    // Every failure, whatever its cause, must carry the repository label prefix.
    for (const auto& [text, expected] : cases) {
        auto releases = deno.parse_index(text);
        ASSERT_FALSE(releases) << text;
        const std::string message = releases.error().message();
        EXPECT_TRUE(message.starts_with("could not parse denoland/deno releases: ")) << message;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
    // Array form: the first release gives every field, with an asset as a two-element array, and
    // the second gives only tag_name, which is enough.
    auto arrays = deno.parse_index(
        R"([["v1.0.0",false,null,[["deno.zip","https://u/deno.zip"]]],["v1.0.1"]])");
    ASSERT_TRUE(arrays) << arrays.error().message();
    // Index 1 is v1.0.0, because newest-first sorting moves v1.0.1 to the front.
    EXPECT_EQ(find_asset_url((*arrays)[1], "deno.zip"), "https://u/deno.zip");
}

TEST(GitHubSource, PlansTheZipOfThePlatformAndArchitecture) {
    struct Case {
        RuntimeKind kind;
        std::string_view platform;
        Arch arch;
        std::string file_name;
        unsigned strip;
    };
    // All eight combinations of kind, platform and architecture, each with the zip name and strip
    // count it must produce.
    const Case cases[] = {
        {RuntimeKind::bun, "darwin", Arch::arm64, "bun-darwin-aarch64.zip", 1},
        {RuntimeKind::bun, "darwin", Arch::x64, "bun-darwin-x64.zip", 1},
        {RuntimeKind::bun, "linux", Arch::arm64, "bun-linux-aarch64.zip", 1},
        {RuntimeKind::bun, "linux", Arch::x64, "bun-linux-x64.zip", 1},
        {RuntimeKind::deno, "darwin", Arch::arm64, "deno-aarch64-apple-darwin.zip", 0},
        {RuntimeKind::deno, "darwin", Arch::x64, "deno-x86_64-apple-darwin.zip", 0},
        {RuntimeKind::deno, "linux", Arch::arm64, "deno-aarch64-unknown-linux-gnu.zip", 0},
        {RuntimeKind::deno, "linux", Arch::x64, "deno-x86_64-unknown-linux-gnu.zip", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_name);
        const GitHubReleaseSource source(c.kind, "https://api.github.com", c.platform);
        const RemoteRelease release =
            github_release(c.kind, "1.2.3", {"other.zip", c.file_name, "SHASUMS256.txt"});
        // With one release and Latest, resolve chooses that release. An exact architecture match
        // leaves rosetta false.
        auto resolved = source.resolve({release}, VersionSpec::Latest{}, c.arch);
        ASSERT_TRUE(resolved) << resolved.error().message();
        const AssetPlan& plan = resolved->plan;
        EXPECT_EQ(plan.file_name, c.file_name);
        EXPECT_EQ(plan.url, "https://github.com/download/" + c.file_name);
        EXPECT_EQ(describe(plan.checksum),
                  "list https://github.com/download/SHASUMS256.txt " + c.file_name);
        EXPECT_EQ(plan.strip_components, c.strip);
        EXPECT_EQ(plan.arch, c.arch);
        EXPECT_EQ(plan.format, ArchiveFormat::Zip);
        EXPECT_FALSE(resolved->rosetta);

        // Only the other architecture's zip: no fallback.
        const Arch other = c.arch == Arch::arm64 ? Arch::x64 : Arch::arm64;
        // The other architecture's zip is absent, so planning it must fail instead of substituting
        // the zip that does exist.
        auto missing = source.plan_asset(release, other);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().message(),
                  fmt::format("{} 1.2.3 does not ship a {} {} build, and no fallback is available",
                              runtime_kind_name(c.kind), c.platform == "darwin" ? "macOS" : "Linux",
                              arch_display_name(other)));
    }
}

TEST(GitHubSource, ChoosesTheChecksumSource) {
    const std::string zip = "bun-darwin-aarch64.zip";
    auto both = github_checksum_source(
        github_release(RuntimeKind::bun, "1.1.34", {"SHASUMS256.txt", zip + ".sha256sum"}), zip);
    ASSERT_TRUE(both);
    EXPECT_EQ(describe(*both), "file https://github.com/download/" + zip + ".sha256sum " + zip);

    // With only the zip itself published, the result is ChecksumMissing, and its message names the
    // file and the release.
    auto neither = github_checksum_source(github_release(RuntimeKind::bun, "1.1.34", {zip}), zip);
    ASSERT_FALSE(neither);
    EXPECT_EQ(neither.error().message(),
              "checksum for `bun-darwin-aarch64.zip` was not published in the bun v1.1.34 release "
              "assets; refusing to install unverified bytes");

    const GitHubReleaseSource bun(RuntimeKind::bun, "https://api.github.com", "darwin");
    // The zip is found, so this failure comes from the checksum lookup and is passed through
    // unchanged.
    auto plan = bun.plan_asset(github_release(RuntimeKind::bun, "1.1.34", {zip}), Arch::arm64);
    ASSERT_FALSE(plan);
    EXPECT_TRUE(plan.error().is<CoreError::ChecksumMissing>());
    EXPECT_EQ(find_asset_url(RemoteRelease{}, zip), std::nullopt);
}

TEST(GitHubSource, RefusesFeedAddressesTheDownloadWouldRefuse) {
    const GitHubReleaseSource deno(RuntimeKind::deno, "https://api.github.com", "linux");
    const std::string zip = "deno-x86_64-unknown-linux-gnu.zip";
    // The release is reused while its asset addresses are replaced for each case.
    RemoteRelease release = github_release(RuntimeKind::deno, "2.0.6", {});
    auto& assets = std::get<GitHubAssets>(release.payload).assets;
    assets = {{zip, "http://example.com/" + zip}, {zip + ".sha256sum", "https://example.com/sum"}};
    // Plain http to an outside host is refused before anything is fetched, and the message names
    // the zip's address.
    auto plain = deno.plan_asset(release, Arch::x64);
    ASSERT_FALSE(plain);
    EXPECT_TRUE(plain.error().message().starts_with(
        "network error while fetching http://example.com/" + zip + ": refused: "))
        << plain.error().message();

    // A file: checksum address fails as an Http error even though the zip address is acceptable,
    // showing that both addresses are checked.
    assets = {{zip, "https://example.com/" + zip}, {zip + ".sha256sum", "file:///etc/passwd"}};
    EXPECT_TRUE(deno.plan_asset(release, Arch::x64).error().is<CoreError::Http>());

    assets = {{zip, "http://127.0.0.1:9/" + zip}, {zip + ".sha256sum", "http://localhost/sum"}};
    // Loopback hosts may use plain http. Planning fetches nothing, so nothing needs to listen on
    // the port.
    EXPECT_TRUE(deno.plan_asset(release, Arch::x64));
}

TEST(GitHubSource, FinishLayoutChecksTheExecutableAndLinksBunx) {
    const GitHubReleaseSource bun(RuntimeKind::bun, "https://api.github.com", "darwin");
    const GitHubReleaseSource deno(RuntimeKind::deno, "https://api.github.com", "darwin");
    test_support::TempDir dir;
    const fs::path first = dir / "1.1.34";
    const fs::path second = dir / "1.1.35";
    // Only first is created here; second comes into being when write_text puts bun into it below.
    fs::create_directories(first);

    // An empty folder fails, with the label "bun v1.1.34" and the full expected path in the
    // message.
    auto missing = bun.finish_layout(first, github_release(RuntimeKind::bun, "1.1.34", {}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              "unexpected layout in bun v1.1.34 archive: expected an "
              "executable at " +
                  (first / "bun").string());
    auto no_deno = deno.finish_layout(first, github_release(RuntimeKind::deno, "2.0.6", {}));
    ASSERT_FALSE(no_deno);
    EXPECT_EQ(no_deno.error().message(),
              "unexpected layout in deno v2.0.6 archive: expected an "
              "executable at " +
                  (first / "deno").string());

    for (const fs::path& version : {first, second}) {
        test_support::write_text(version / "bun", "bun");
        auto bin = bun.finish_layout(version, github_release(RuntimeKind::bun, "1.1.34", {}));
        ASSERT_TRUE(bin) << bin.error().message();
        EXPECT_EQ(*bin, ".");
        // read_symlink returning "bun" shows that the link is relative to its own folder.
        EXPECT_EQ(fs::read_symlink(version / "bunx"), "bun");
    }
    // An existing bunx is left alone.
    fs::remove(second / "bunx");
    test_support::write_text(second / "bunx", "own");
    ASSERT_TRUE(bun.finish_layout(second, github_release(RuntimeKind::bun, "1.1.35", {})));
    EXPECT_EQ(test_support::read_text(second / "bunx"), "own");

    test_support::write_text(first / "deno", "deno");
    // deno needs only its own executable and adds no link.
    auto deno_bin = deno.finish_layout(first, github_release(RuntimeKind::deno, "2.0.6", {}));
    ASSERT_TRUE(deno_bin);
    EXPECT_EQ(*deno_bin, ".");
}

}  // namespace
}  // namespace zavlin
