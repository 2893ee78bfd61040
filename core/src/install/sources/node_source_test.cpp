/*
 * Tests NodeDistSource against an inline index and a local fixture server. The parsing tests check
 * newest-first order and how each index field maps onto RemoteRelease. Malformed indexes must fail
 * as Json errors carrying the feed label. The planning tests build a source per platform and walk
 * requested and fallback architectures through plan_asset, and resolve is checked for the Rosetta
 * mark. select is checked against version requests, and the last test covers fetching over HTTP
 * and the bin/node layout check.
 */
#include "install/sources/node_source.hpp"

#include <gtest/gtest.h>

#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

// Seven entries, of which six parse. They cover a doubled 'v', a null date, lts as a codename,
// false or true, missing files and security, a prerelease, and one version that is dropped.
constexpr std::string_view k_index = R"([
  {"version":"v20.18.0","date":"2024-10-03","files":["osx-arm64-tar","osx-x64-tar","linux-x64","linux-arm64"],"lts":"Iron","security":false},
  {"version":"v23.1.0","date":"2024-10-24","files":["osx-arm64-tar","linux-x64"],"lts":false,"security":false},
  {"version":"v22.11.0","date":"2024-10-29","files":["osx-arm64-tar","osx-x64-tar"],"lts":"Jod","security":true},
  {"version":"v22.10.0","date":"2024-10-16","files":[],"lts":true},
  {"version":"vv18.20.4","date":null,"lts":"Hydrogen"},
  {"version":"v24.0.0-rc.1","files":["osx-arm64-tar"]},
  {"version":"not-a-version","files":["osx-arm64-tar"]}
])";

NodeDistSource darwin_source() {
    return NodeDistSource("https://nodejs.org/dist", "darwin");
}

// Sets only payload and version. The version text must parse, since the result is dereferenced
// unchecked.
RemoteRelease node_release(std::string_view version, std::vector<std::string> files) {
    RemoteRelease release;
    release.payload = NodeFiles{std::move(files)};
    release.version = *parse_version(version);
    return release;
}

// Flattens the checksum variant into one string so that tests can compare it with EXPECT_EQ.
std::string describe(const ChecksumSource& checksum) {
    if (const auto* list = std::get_if<ChecksumList>(&checksum))
        return "list " + list->url + " " + list->file;
    if (const auto* file = std::get_if<ChecksumFile>(&checksum))
        return "file " + file->url + " " + file->file;
    return "integrity " + std::get<Integrity>(checksum).text;
}

TEST(NodeSource, ParsesTheIndexNewestFirst) {
    auto releases = darwin_source().parse_index(k_index);
    ASSERT_TRUE(releases) << releases.error().message();
    std::vector<std::string> versions;
    for (const RemoteRelease& release : *releases)
        versions.push_back(version_to_string(release.version));
    // The prerelease 24.0.0-rc.1 sorts ahead of 23.1.0, and 18.20.4 comes from "vv18.20.4".
    EXPECT_EQ(versions, (std::vector<std::string>{"24.0.0-rc.1", "23.1.0", "22.11.0", "22.10.0",
                                                  "20.18.0", "18.20.4"}));
    // Index 2 is 22.11.0 in the sorted order above.
    const RemoteRelease& jod = (*releases)[2];
    EXPECT_EQ(jod.date, "2024-10-29");
    EXPECT_EQ(jod.lts, "Jod");
    EXPECT_TRUE(jod.security);
    EXPECT_EQ(jod.kind, RuntimeKind::node);
    EXPECT_EQ(jod.payload, ReleasePayload(NodeFiles{{"osx-arm64-tar", "osx-x64-tar"}}));
    EXPECT_EQ((*releases)[1].lts, std::nullopt);   // false
    // lts true gives no codename, the same as false.
    EXPECT_EQ((*releases)[3].lts, std::nullopt);   // true
    EXPECT_EQ((*releases)[5].date, std::nullopt);  // null
    EXPECT_EQ((*releases)[5].lts, "Hydrogen");
    // An entry with no `files` gets an empty NodeFiles, so no build can be planned for it.
    EXPECT_EQ((*releases)[5].payload, ReleasePayload(NodeFiles{}));
    EXPECT_FALSE((*releases)[5].security);
}

TEST(NodeSource, MalformedIndexesFailWithTheFeedLabel) {
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    // In the last case the JSON is truncated. Its empty expected text matches at position 0, so
    // only the label prefix is really checked.
    const Case cases[] = {
        {R"({"version":"v1.0.0"})", "invalid type: object, expected a sequence"},
        {R"([{"version":"v1.0.0","lts":7}])",
         "data did not match any variant of untagged enum LtsField"},
        {R"([{"version":"v1.0.0","lts":null}])",
         "data did not match any variant of untagged enum LtsField"},
        {R"([{"version":"v1.0.0","version":"v2.0.0"}])", "duplicate field `version`"},
        {R"([{"date":"2024-01-01"}])", "missing field `version`"},
        {R"([[]])", "invalid length 0, expected struct IndexEntry with 5 elements"},
        {R"([5])", "invalid type: integer `5`, expected struct IndexEntry"},
        {R"([{"version":"v1.0.0","files":"osx-x64-tar"}])", "invalid type: string"},
        {R"([{"version":"v1.0.0"})", ""},
    };
    for (const Case& c : cases) {
        auto releases = darwin_source().parse_index(c.text);
        ASSERT_FALSE(releases) << c.text;
        ASSERT_TRUE(releases.error().is<CoreError::Json>()) << c.text;
        const std::string message = releases.error().message();
        EXPECT_TRUE(message.starts_with("could not parse nodejs.org dist index: ")) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// Array entries are read by position. ["v1.0.0"], with the version alone, is accepted, while an
// empty array fails.
TEST(NodeSource, EntriesMayBeArraysOfValuesInKeyOrder) {
    auto releases = darwin_source().parse_index(
        R"([["v1.2.3","2020-01-01","Argon",true,["osx-x64-tar"]],["v1.0.0"]])");
    ASSERT_TRUE(releases) << releases.error().message();
    ASSERT_EQ(releases->size(), 2u);
    EXPECT_EQ((*releases)[0].lts, "Argon");
    EXPECT_TRUE((*releases)[0].security);
    EXPECT_EQ(version_to_string((*releases)[1].version), "1.0.0");
}

TEST(NodeSource, PlansTheTarballOfThePlatformAndArchitecture) {
    struct Case {
        std::string_view platform;
        Arch arch;
        std::vector<std::string> files;
        // The cases cover exact builds, the darwin arm64 fallback to x64, and failures where
        // neither build is listed. Linux never falls back.
        std::string file_name;  // empty: unsupported
        Arch planned = Arch::x64;
        std::string error = "";
    };
    const Case cases[] = {
        {"darwin",
         Arch::arm64,
         {"osx-arm64-tar", "osx-x64-tar"},
         "node-v22.11.0-darwin-arm64.tar.gz",
         Arch::arm64},
        {"darwin", Arch::arm64, {"osx-x64-tar"}, "node-v22.11.0-darwin-x64.tar.gz", Arch::x64},
        {"darwin",
         Arch::x64,
         {"osx-arm64-tar", "osx-x64-tar"},
         "node-v22.11.0-darwin-x64.tar.gz",
         Arch::x64},
        {"darwin",
         Arch::x64,
         {"osx-arm64-tar"},
         "",
         Arch::x64,
         "node 22.11.0 does not ship a macOS x86_64 build, and no fallback is available"},
        {"darwin",
         Arch::arm64,
         {"linux-arm64"},
         "",
         Arch::x64,
         "node 22.11.0 does not ship a macOS arm64 build, and no fallback is available"},
        {"linux",
         Arch::x64,
         {"linux-x64", "osx-x64-tar"},
         "node-v22.11.0-linux-x64.tar.gz",
         Arch::x64},
        {"linux",
         Arch::arm64,
         {"linux-arm64", "linux-x64"},
         "node-v22.11.0-linux-arm64.tar.gz",
         Arch::arm64},
        {"linux",
         Arch::arm64,
         {"linux-x64"},
         "",
         Arch::x64,
         "node 22.11.0 does not ship a Linux arm64 build, and no fallback is available"},
        {"linux",
         Arch::x64,
         {"osx-x64-tar"},
         "",
         Arch::x64,
         "node 22.11.0 does not ship a Linux x86_64 build, and no fallback is available"},
    };
    for (const Case& c : cases) {
        const NodeDistSource source("https://nodejs.org/dist", c.platform);
        auto plan = source.plan_asset(node_release("22.11.0", c.files), c.arch);
        SCOPED_TRACE(std::string(c.platform) + " " + std::string(arch_name(c.arch)) + " " +
                     c.file_name);
        // An empty file_name marks a case whose plan must fail with the exact UnsupportedPlatform
        // text.
        if (c.file_name.empty()) {
            ASSERT_FALSE(plan);
            EXPECT_TRUE(plan.error().is<CoreError::UnsupportedPlatform>());
            EXPECT_EQ(plan.error().message(), c.error);
            continue;
        }
        ASSERT_TRUE(plan) << plan.error().message();
        EXPECT_EQ(plan->file_name, c.file_name);
        EXPECT_EQ(plan->url, "https://nodejs.org/dist/v22.11.0/" + c.file_name);
        EXPECT_EQ(describe(plan->checksum),
                  "list https://nodejs.org/dist/v22.11.0/SHASUMS256.txt " + c.file_name);
        EXPECT_EQ(plan->strip_components, 1u);
        // On darwin arm64 with only "osx-x64-tar" listed, the planned arch is x64.
        EXPECT_EQ(plan->arch, c.planned);
        EXPECT_EQ(plan->format, ArchiveFormat::TarGz);
    }
}

// Latest picks 22.11.0, which ships only an x64 macOS build. An arm64 request therefore plans x64
// and is marked rosetta, while an x64 request is not. 0.1.14 lists no files, so it fails even with
// the fallback.
TEST(NodeSource, ResolveMarksTheRosettaFallback) {
    const std::vector<RemoteRelease> releases = {node_release("22.11.0", {"osx-x64-tar"}),
                                                 node_release("0.1.14", {})};
    const VersionSpec latest = VersionSpec::Latest{};
    auto on_arm = darwin_source().resolve(releases, latest, Arch::arm64);
    ASSERT_TRUE(on_arm) << on_arm.error().message();
    EXPECT_TRUE(on_arm->rosetta);
    EXPECT_EQ(on_arm->plan.arch, Arch::x64);
    EXPECT_EQ(on_arm->release, releases[0]);
    auto on_x64 = darwin_source().resolve(releases, latest, Arch::x64);
    ASSERT_TRUE(on_x64);
    EXPECT_FALSE(on_x64->rosetta);

    auto old = darwin_source().resolve(releases, *parse_version_spec("0.1.14"), Arch::arm64);
    ASSERT_FALSE(old);
    EXPECT_EQ(old.error().message(),
              "node 0.1.14 does not ship a macOS arm64 build, and no fallback is available");
}

// "latest" gives 23.1.0, not the newer 24.0.0-rc.1, so prereleases need an exact request. "lts"
// gives the newest entry with a codename, and 22.10.0 with lts true is not one. "lts/iron" shows
// that codenames match regardless of case.
TEST(NodeSource, SelectsByRequest) {
    auto releases = darwin_source().parse_index(k_index);
    ASSERT_TRUE(releases);
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"latest", "23.1.0"},    {"lts", "22.11.0"},
        {"lts/iron", "20.18.0"}, {"lts/Hydrogen", "18.20.4"},
        {"^22", "22.11.0"},      {">=20 <22", "20.18.0"},
        {"22.10.0", "22.10.0"},  {"24.0.0-rc.1", "24.0.0-rc.1"},
    };
    for (const auto& [request, expected] : cases) {
        auto selected = darwin_source().select(*releases, *parse_version_spec(request));
        ASSERT_TRUE(selected) << request;
        EXPECT_EQ(version_to_string(selected->version), expected) << request;
    }
    // No entry carries that codename, so select fails with a "no node release matches" message.
    auto none = darwin_source().select(*releases, *parse_version_spec("lts/argon"));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "no node release matches `lts/argon`");
}

TEST(NodeSource, FetchesTheIndexAndChecksTheLayout) {
    FixtureServer server;
    // The source's base is "/node", so fetch_index requests /node/index.json.
    server.route("/node/index.json", FixtureResponse::ok(std::string(k_index), "application/json"));
    const NodeDistSource source(server.url("/node"), "linux");
    HttpAgent agent;
    auto releases = source.list_releases(agent);
    ASSERT_TRUE(releases) << releases.error().message();
    // Six of the seven fixture entries survive parsing.
    EXPECT_EQ(releases->size(), 6u);

    // No route exists there, so the fetch fails with an HttpStatus error rather than a parse
    // error.
    const NodeDistSource missing(server.url("/missing"), "linux");
    auto failed = missing.fetch_index(agent);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is<CoreError::HttpStatus>());

    test_support::TempDir dir;
    const RemoteRelease release = node_release("22.11.0", {});
    auto absent = source.finish_layout(dir.path(), release);
    // The message includes the full path that was checked.
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().message(),
              "unexpected layout in node v22.11.0 archive: expected an "
              "executable at " +
                  (dir / "bin/node").string());
    // A folder at bin/node is rejected even though the path exists.
    std::filesystem::create_directories(dir / "bin/node");  // a folder is not an executable
    EXPECT_FALSE(source.finish_layout(dir.path(), release));
    std::filesystem::remove(dir / "bin/node");
    // A written file at bin/node is accepted, and "bin" is returned.
    test_support::write_text(dir / "bin/node", "#!/bin/sh\n");
    auto bin = source.finish_layout(dir.path(), release);
    ASSERT_TRUE(bin);
    EXPECT_EQ(*bin, "bin");
}

}  // namespace
}  // namespace zavlin
