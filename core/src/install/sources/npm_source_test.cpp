/*
 * Tests NpmRegistrySource. Its parsing, selection and error messages are checked against an inline
 * document, and its planning against hand-built releases. Fetching is checked through a fixture
 * server. The NpmLayout fixture unpacks fake packages into a temporary version folder, then checks
 * finish_layout's links, file modes and the `bin` entries it refuses.
 */
#include "install/sources/npm_source.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// Five versions survive. 9.12.0 has integrity and shasum, 1.0.0 has only a shasum and 0.9.0 has no
// checksum. 0.1.0 lacks dist and "latest-build" is not a version. `time` includes an unrelated
// "created" key and a bare year.
constexpr std::string_view k_packument = R"({
  "name": "pnpm",
  "dist-tags": {"latest": "9.12.0"},
  "versions": {
    "9.12.0": {"name": "pnpm", "dist": {"tarball": "https://registry.npmjs.org/pnpm/-/pnpm-9.12.0.tgz", "integrity": "sha512-AAAA", "shasum": "abc"}},
    "9.12.0-rc.0": {"dist": {"tarball": "https://registry.npmjs.org/pnpm/-/pnpm-9.12.0-rc.0.tgz", "integrity": "sha512-BBBB"}},
    "1.0.0": {"dist": {"tarball": "https://registry.npmjs.org/pnpm/-/pnpm-1.0.0.tgz", "shasum": "0123abcd"}},
    "0.9.0": {"dist": {"tarball": "https://registry.npmjs.org/pnpm/-/pnpm-0.9.0.tgz"}},
    "8.15.9": {"dist": {"tarball": "https://registry.npmjs.org/pnpm/-/pnpm-8.15.9.tgz", "integrity": "sha512-CCCC"}},
    "0.1.0": {"deprecated": "no dist"},
    "latest-build": {"dist": {"tarball": "x"}}
  },
  "time": {"created": "2016-01-01T00:00:00Z", "9.12.0": "2024-10-04T12:00:00.000Z", "1.0.0": "2017"}
})";

NpmRegistrySource pnpm_source() {
    return NpmRegistrySource("https://registry.npmjs.org", "pnpm", RuntimeKind::pnpm);
}

// The tarball address is built from the version. The checksum is left as given, nullopt included.
RemoteRelease npm_release(std::string_view version, std::optional<std::string> checksum) {
    RemoteRelease release;
    release.kind = RuntimeKind::pnpm;
    release.version = *parse_version(version);
    release.payload =
        NpmDist{"https://registry.npmjs.org/pnpm/-/pnpm-" + std::string(version) + ".tgz",
                std::move(checksum)};
    return release;
}

TEST(NpmSource, ParsesThePackumentNewestFirst) {
    auto releases = pnpm_source().parse_index(k_packument);
    ASSERT_TRUE(releases) << releases.error().message();
    std::vector<std::string> versions;
    for (const RemoteRelease& release : *releases)
        versions.push_back(version_to_string(release.version));
    // The prerelease sorts below 9.12.0 and above 8.15.9.
    EXPECT_EQ(versions,
              (std::vector<std::string>{"9.12.0", "9.12.0-rc.0", "8.15.9", "1.0.0", "0.9.0"}));
    const RemoteRelease& newest = releases->front();
    EXPECT_EQ(newest.date, "2024-10-04");
    EXPECT_EQ(newest.kind, RuntimeKind::pnpm);
    EXPECT_EQ(newest.payload,
              ReleasePayload(
                  NpmDist{"https://registry.npmjs.org/pnpm/-/pnpm-9.12.0.tgz", "sha512-AAAA"}));
    // The prerelease has no `time` entry, so its date is empty.
    EXPECT_EQ((*releases)[1].date, std::nullopt);
    EXPECT_EQ((*releases)[3].date, "2017");
    EXPECT_EQ(std::get<NpmDist>((*releases)[3].payload).checksum, "sha1-hex-0123abcd");
    // 0.9.0 is kept despite having no checksum; only plan_asset rejects it.
    EXPECT_EQ(std::get<NpmDist>((*releases)[4].payload).checksum, std::nullopt);

    // "latest" skips the prerelease, and "8" and "<9" both resolve to the newest 8.x.
    const std::pair<std::string_view, std::string_view> requests[] = {
        {"latest", "9.12.0"}, {"8", "8.15.9"}, {"<9", "8.15.9"}, {"9.12.0-rc.0", "9.12.0-rc.0"}};
    for (const auto& [request, expected] : requests) {
        auto selected = pnpm_source().select(*releases, *parse_version_spec(request));
        ASSERT_TRUE(selected) << request;
        EXPECT_EQ(version_to_string(selected->version), expected) << request;
    }
    // npm releases never carry lts, so an lts request matches nothing.
    EXPECT_EQ(pnpm_source().select(*releases, VersionSpec::Lts{}).error().message(),
              "no pnpm release matches `lts`");
}

TEST(NpmSource, MalformedPackumentsFailWithThePackageLabel) {
    // "[]" fails because the root must be an object. The truncated text fails in the JSON reader,
    // so only the label prefix is checked.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"([])", "could not parse yarn packument: "},
        {R"({"time":{}})", "missing field `versions`"},
        {R"({"versions":{"1.0.0":{"dist":{"integrity":"sha512-A"}}}})", "missing field `tarball`"},
        {R"({"versions":{},"versions":{}})", "duplicate field `versions`"},
        {R"({"versions":{},"time":{"1.0.0":5}})", "invalid type: integer `5`"},
        {R"({"versions":)", "could not parse yarn packument: "},
    };
    const NpmRegistrySource yarn("https://registry.npmjs.org", "yarn", RuntimeKind::yarn);
    for (const auto& [text, expected] : cases) {
        auto releases = yarn.parse_index(text);
        ASSERT_FALSE(releases) << text;
        ASSERT_TRUE(releases.error().is<CoreError::Json>());
        const std::string message = releases.error().message();
        EXPECT_TRUE(message.starts_with("could not parse yarn packument: ")) << message;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
}

TEST(NpmSource, PlansTheTarballWithItsIntegrity) {
    auto plan = pnpm_source().plan_asset(npm_release("9.12.0", "sha512-AAAA"), Arch::arm64);
    ASSERT_TRUE(plan) << plan.error().message();
    EXPECT_EQ(plan->file_name, "pnpm-9.12.0.tgz");
    EXPECT_EQ(plan->url, "https://registry.npmjs.org/pnpm/-/pnpm-9.12.0.tgz");
    ASSERT_TRUE(std::holds_alternative<Integrity>(plan->checksum));
    EXPECT_EQ(std::get<Integrity>(plan->checksum).text, "sha512-AAAA");
    EXPECT_EQ(plan->strip_components, 1u);
    EXPECT_EQ(plan->arch, Arch::arm64);
    EXPECT_EQ(plan->format, ArchiveFormat::TarGz);
    // The plan's arch equals the request, so resolve does not mark rosetta.
    auto resolved = pnpm_source().resolve({npm_release("9.12.0", "sha512-AAAA")},
                                          VersionSpec::Latest{}, Arch::arm64);
    ASSERT_TRUE(resolved);
    EXPECT_FALSE(resolved->rosetta);

    // Without integrity or shasum the install is refused, and the message names the packument
    // address.
    auto unverifiable = pnpm_source().plan_asset(npm_release("0.9.0", std::nullopt), Arch::x64);
    ASSERT_FALSE(unverifiable);
    EXPECT_EQ(unverifiable.error().message(),
              "checksum for `pnpm@0.9.0` was not published in https://registry.npmjs.org/pnpm; "
              "refusing to install unverified bytes");

    // A NodeFiles payload is not an npm tarball, so plan_asset gives a Config error.
    RemoteRelease foreign = npm_release("9.12.0", "sha512-AAAA");
    foreign.payload = NodeFiles{};
    auto wrong_feed = pnpm_source().plan_asset(foreign, Arch::x64);
    ASSERT_FALSE(wrong_feed);
    EXPECT_TRUE(wrong_feed.error().is<CoreError::Config>());
    EXPECT_EQ(wrong_feed.error().message(), "pnpm v9.12.0 has no npm tarball recorded");

    RemoteRelease plain = npm_release("9.12.0", "sha512-AAAA");
    // A plain http address is rejected by check_feed_url before any download starts.
    std::get<NpmDist>(plain.payload).tarball = "http://registry.example/pnpm-9.12.0.tgz";
    auto refused = pnpm_source().plan_asset(plain, Arch::x64);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().starts_with(
        "network error while fetching http://registry.example/pnpm-9.12.0.tgz: refused: "))
        << refused.error().message();
}

TEST(NpmSource, FetchesThePackumentOfItsPackage) {
    FixtureServer server;
    server.route("/npm/pnpm", FixtureResponse::ok(std::string(k_packument), "application/json"));
    const NpmRegistrySource source(server.url("/npm"), "pnpm", RuntimeKind::pnpm);
    // packument_url is the base address plus "/pnpm".
    EXPECT_EQ(source.packument_url(), server.url("/npm/pnpm"));
    HttpAgent agent;
    auto releases = source.list_releases(agent);
    ASSERT_TRUE(releases) << releases.error().message();
    // The five releases are the same as in the inline parse test.
    EXPECT_EQ(releases->size(), 5u);
    // Checks that the request's Accept header does not name the compact "vnd.npm.install" form,
    // which the source does not ask for.
    EXPECT_EQ(server.requests().front().header("Accept").find("vnd.npm.install"),
              std::string::npos);
}

// An unpacked package in a temporary version folder.
class NpmLayout : public ::testing::Test {
protected:
    // A "9.12.0" folder inside the temporary folder, so that paths can climb to a sibling
    // "outside" folder.
    fs::path dir() const { return m_temp / "9.12.0"; }
    // Files default to mode 0644, so the switch to 0755 by finish_layout is visible.
    void file(std::string_view relative, std::string_view content = "#!/usr/bin/env node\n",
              mode_t mode = 0644) {
        test_support::write_text(dir() / relative, content);
        fs::permissions(dir() / relative, static_cast<fs::perms>(mode));
    }
    mode_t mode_of(std::string_view relative) const {
        struct stat info {};
        ::stat((dir() / relative).c_str(), &info);
        // Keeps only the permission and special bits, so the value compares directly with 0755.
        return info.st_mode & 07777;
    }
    // A yarn package gets the yarn kind and any other package pnpm. The release always has version
    // 9.12.0.
    Result<std::string> finish(std::string_view package = "pnpm") const {
        const NpmRegistrySource source("https://registry.npmjs.org", std::string(package),
                                       package == "yarn" ? RuntimeKind::yarn : RuntimeKind::pnpm);
        return source.finish_layout(dir(), npm_release("9.12.0", "sha512-A"));
    }
    // Each link as "name -> target", sorted so the comparisons do not depend on directory order.
    std::vector<std::string> links() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir() / ".zavlin-bin"))
            found.push_back(entry.path().filename().string() + " -> " +
                            fs::read_symlink(entry).string());
        std::sort(found.begin(), found.end());
        return found;
    }

    test_support::TempDir m_temp;
};

// The "n":7 entry is not a string and is ignored. pnpx starts at 0600 and pnpm at 0644, and both
// end at 0755.
TEST_F(NpmLayout, LinksEveryBinEntryAndMakesItExecutable) {
    file("package.json",
         R"({"name":"pnpm","bin":{"pnpx":"bin/pnpx.cjs","pnpm":"bin/pnpm.cjs","n":7}})");
    file("bin/pnpm.cjs");
    file("bin/pnpx.cjs", "x", 0600);
    auto bin = finish();
    ASSERT_TRUE(bin) << bin.error().message();
    EXPECT_EQ(*bin, ".zavlin-bin");
    EXPECT_EQ(links(),
              (std::vector<std::string>{"pnpm -> ../bin/pnpm.cjs", "pnpx -> ../bin/pnpx.cjs"}));
    EXPECT_EQ(mode_of("bin/pnpm.cjs"), 0755u);
    EXPECT_EQ(mode_of("bin/pnpx.cjs"), 0755u);
    // Reading through the link shows that the relative target resolves to the package file.
    EXPECT_EQ(test_support::read_text(dir() / ".zavlin-bin/pnpm"), "#!/usr/bin/env node\n");

    // Running it again replaces the links.
    ASSERT_TRUE(finish());
    // The second run still yields exactly two links, because existing ones are removed before
    // being recreated.
    EXPECT_EQ(links().size(), 2u);
}

// A string `bin` becomes a single link named after the package, not after the manifest's `name`.
TEST_F(NpmLayout, TextBinIsNamedAfterThePackage) {
    file("package.json", R"({"name":"yarn","bin":"bin/yarn.js"})");
    file("bin/yarn.js");
    ASSERT_TRUE(finish("yarn"));
    EXPECT_EQ(links(), (std::vector<std::string>{"yarn -> ../bin/yarn.js"}));
}

TEST_F(NpmLayout, UnusableBinFieldsFail) {
    // The cases are a missing bin, an array, a non-string value, an empty object, null, truncated
    // JSON and a non-object root. Each one yields the same layout error.
    const std::string_view manifests[] = {
        R"({"name":"pnpm"})",    R"({"bin":["bin/pnpm.cjs"]})",
        R"({"bin":{"pnpm":1}})", R"({"bin":{}})",
        R"({"bin":null})",       R"({"bin":"bin/pnpm.cjs")",
        R"("bin/pnpm.cjs")",
    };
    // The executable exists, so only the manifest decides each failure.
    file("bin/pnpm.cjs");
    for (const std::string_view manifest : manifests) {
        file("package.json", manifest);
        auto bin = finish();
        ASSERT_FALSE(bin) << manifest;
        EXPECT_EQ(
            bin.error().message(),
            "unexpected layout in pnpm v9.12.0 archive: package.json has no usable `bin` field")
            << manifest;
    }
}

// With the version folder present but package.json absent, the error is an Io error at the
// manifest path.
TEST_F(NpmLayout, MissingManifestIsAnIoError) {
    fs::create_directories(dir());
    auto bin = finish();
    ASSERT_FALSE(bin);
    EXPECT_TRUE(bin.error().is<CoreError::Io>());
    EXPECT_TRUE(
        bin.error().message().starts_with("io error at " + (dir() / "package.json").string()))
        << bin.error().message();
}

// Only "alias" and "real" survive. "absent" is missing and "folder" is not a regular file. The
// absolute, "climb" and "deep-climb" paths leave the folder, and "through-link" resolves outside
// it through a symlink. The names "../named-out", "a/b" and ".." are not single file names. Link
// targets keep the path text as written, prefixed with "..".
TEST_F(NpmLayout, SkipsEntriesThatAreMissingOrLeaveTheVersionFolder) {
    fs::create_directories(m_temp / "outside");
    test_support::write_text(m_temp / "outside/tool.js", "outside");
    fs::permissions(m_temp / "outside/tool.js", fs::perms(0644));
    file("bin/real.js");
    fs::create_directories(dir() / "lib/folder");
    fs::create_symlink("../../outside/tool.js", dir() / "bin/escape.js");
    fs::create_symlink("real.js", dir() / "bin/alias.js");
    file("package.json", R"({"bin":{
        "absent": "bin/absent.js",
        "folder": "lib/folder",
        "absolute": ")" + (m_temp / "outside/tool.js").string() +
                             R"(",
        "climb": "../outside/tool.js",
        "deep-climb": "bin/../../outside/tool.js",
        "through-link": "bin/escape.js",
        "../named-out": "bin/real.js",
        "a/b": "bin/real.js",
        "..": "bin/real.js",
        "alias": "./bin/alias.js",
        "real": "bin/../bin/real.js"
    }})");
    auto bin = finish();
    ASSERT_TRUE(bin) << bin.error().message();
    EXPECT_EQ(links(), (std::vector<std::string>{"alias -> .././bin/alias.js",
                                                 "real -> ../bin/../bin/real.js"}));
    // real.js is reached through both kept entries and becomes executable.
    EXPECT_EQ(mode_of("bin/real.js"), 0755u);
    // The outside file keeps 0644, because rejected entries are skipped before chmod.
    EXPECT_EQ(mode_of("../outside/tool.js"), 0644u);
    // The "../named-out" name created no file in the version folder or above it.
    EXPECT_FALSE(fs::exists(dir() / "named-out"));
    EXPECT_FALSE(fs::exists(m_temp / "named-out"));
}

// One `bin` path is a folder and the other is missing, so no link is made and the "none present"
// error follows.
TEST_F(NpmLayout, NoPresentExecutableFails) {
    fs::create_directories(dir() / "bin/pnpm.cjs");  // a folder, not a file
    file("package.json", R"({"bin":{"pnpm":"bin/pnpm.cjs","pnpx":"bin/pnpx.cjs"}})");
    auto bin = finish();
    ASSERT_FALSE(bin);
    EXPECT_EQ(bin.error().message(),
              "unexpected layout in pnpm v9.12.0 archive: none of the executables named in `bin` "
              "are present in the tarball");
}

}  // namespace
}  // namespace zavlin
