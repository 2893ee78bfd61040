/*
 * Builds fake runtime releases and publishes them on a FixtureServer in the shape each upstream
 * feed uses. add picks node, GitHub (bun and deno) or npm (pnpm and yarn) by kind. Each path
 * builds the archive's files, packs the published archive and a tampered one when asked, and
 * routes digest files. It also extends the kind's index kept in m_indexes and re-routes that whole
 * index, so later adds for the same kind add to earlier ones. serve then routes the archive bytes
 * and returns them together with the digest of the published archive.
 */
#include "testing/release_fixtures.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <vector>

#include "checksum/base64.hpp"
#include "checksum/digest.hpp"
#include "testing/archive_builder.hpp"

namespace zavlin::test_support {
namespace {

bool is_darwin(std::string_view platform) {
    return platform == "darwin";
}

// Every fixture executable is this script, so a test that runs it can tell which kind and version
// were installed.
std::string script(RuntimeKind kind, std::string_view version) {
    return fmt::format("#!/bin/sh\necho \"{} {}\"\n", runtime_kind_name(kind), version);
}

// The files of a tampered archive: one more script in `folder`. (Archives are built once per
// content: the gzip header carries the time of writing.)
std::vector<ArchiveFile> with_intruder(std::vector<ArchiveFile> files, std::string_view folder) {
    // The extra script goes into `folder` beside the real executable, so the tampered archive
    // stays well formed yet its bytes, and therefore its digest, differ from the published one.
    files.push_back({fmt::format("{}evil.sh", folder), "#!/bin/sh\necho tampered\n", 0755});
    return files;
}

// The release's extra entries appended, moved below `top` (hard-link sources too: they are
// archive paths).
void add_extras(std::vector<ArchiveFile>& files, const FixtureRelease& release,
                std::string_view top) {
    // Each extra is taken by value, so the release's own entries are left as they were given.
    for (ArchiveFile extra : release.extra_entries) {
        extra.path.insert(0, top);
        // A hard link's content holds its target's archive path, which must carry the same top
        // folder as the link itself or it would point outside the tree.
        if (extra.type == ArchiveFile::Type::hard_link) extra.content.insert(0, top);
        files.push_back(std::move(extra));
    }
}

// Bytes gzip cannot shrink, the same on every run.
std::string filler(std::size_t size) {
    std::string bytes(size, '\0');
    // A fixed seed and fixed shift-and-xor steps give the same pseudo-random bytes on every run,
    // which deflate cannot compress.
    std::uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xff);
    }
    return bytes;
}

std::string sha512_integrity(std::string_view bytes) {
    Hasher hasher(DigestAlgorithm::Sha512);
    hasher.update(bytes);
    const auto digest = hasher.finish();
    // The result takes the integrity form "sha512-" followed by the base64 digest, as written into
    // the npm packument.
    return "sha512-" + base64_encode(digest);
}

}  // namespace

std::string sha256_hex_of(std::string_view bytes) {
    Hasher hasher(DigestAlgorithm::Sha256);
    hasher.update(bytes);
    return to_hex(hasher.finish());
}

ReleaseFixtures::ReleaseFixtures(FixtureServer& server, Arch arch, std::string_view platform)
    : m_server(server), m_arch(arch), m_platform(platform) {}

ServedRelease ReleaseFixtures::add(const FixtureRelease& release) {
    switch (release.kind) {
        case RuntimeKind::node:
            return add_node(release);
        case RuntimeKind::bun:
        case RuntimeKind::deno:
            return add_github(release);
        case RuntimeKind::pnpm:
        case RuntimeKind::yarn:
            return add_npm(release);
    }
    // Reached only for a kind value outside the listed cases; it then returns an empty
    // ServedRelease and routes nothing.
    return {};
}

ServedRelease ReleaseFixtures::serve(std::string path, std::string file_name,
                                     const std::string& published, const std::string& served) {
    // The client receives `served`, while the digest returned is always that of `published`; the
    // two differ only when the release is tampered.
    m_server.route(path, FixtureResponse::ok(served));
    return ServedRelease{std::move(path), std::move(file_name), served, sha256_hex_of(published)};
}

ServedRelease ReleaseFixtures::add_node(const FixtureRelease& release) {
    const std::string& v = release.version;
    const std::string build(arch_name(m_arch));
    // The key names the build in index.json's files list: on darwin it is "osx-<arch>-tar",
    // otherwise "<platform>-<arch>", e.g. "linux-x64" when arch_name gives "x64".
    const std::string key = is_darwin(m_platform) ? fmt::format("osx-{}-tar", build)
                                                  : fmt::format("{}-{}", m_platform, build);
    // For version "20.11.1" on linux with "x64" this gives "node-v20.11.1-linux-x64/", and the
    // archive is named "node-v20.11.1-linux-x64.tar.gz", which is the same string without the
    // trailing slash.
    const std::string top = fmt::format("node-v{}-{}-{}/", v, m_platform, build);
    const std::string file_name = top.substr(0, top.size() - 1) + ".tar.gz";

    std::vector<ArchiveFile> files = {
        {top + "bin/node", script(RuntimeKind::node, v), 0755},
        {top + "README.md", "Node.js\n"},
    };
    // Filler is added only when asked for, making the tarball large enough to arrive in several
    // pieces.
    if (release.filler_bytes > 0)
        files.push_back({top + "lib/filler.bin", filler(release.filler_bytes)});
    add_extras(files, release, top);
    const std::string published = tar_gz_bytes(files);
    const std::string served =
        release.tampered ? tar_gz_bytes(with_intruder(files, top + "bin/")) : published;

    // SHASUMS256.txt starts with a line for a differently named file and then the real line, so a
    // reader has to select its entry by file name and not simply take the first line.
    m_server.route(
        fmt::format("/node/v{}/SHASUMS256.txt", v),
        FixtureResponse::ok(fmt::format("{}  node-v{}.tar.gz\n{}  {}\n", std::string(64, '0'), v,
                                        sha256_hex_of(published), file_name),
                            "text/plain"));
    // The index persists across calls: each add appends one entry and re-routes the complete
    // array, replacing the previous response.
    nlohmann::json& index = m_indexes[RuntimeKind::node];
    if (!index.is_array()) index = nlohmann::json::array();
    index.push_back({{"version", "v" + v},
                     {"date", "2024-01-01"},
                     {"files", {key, "src"}},
                     {"lts", release.lts ? nlohmann::json(*release.lts) : nlohmann::json(false)},
                     {"security", false}});
    m_server.route("/node/index.json", FixtureResponse::ok(index.dump(), "application/json"));
    return serve(fmt::format("/node/v{}/{}", v, file_name), file_name, published, served);
}

ServedRelease ReleaseFixtures::add_github(const FixtureRelease& release) {
    const std::string& v = release.version;
    const bool bun = release.kind == RuntimeKind::bun;
    const bool arm = m_arch == Arch::arm64;
    std::string file_name;
    std::vector<ArchiveFile> files;
    std::string folder;
    if (bun) {
        // For bun on linux arm64, for example, the folder is "bun-linux-aarch64/" and the zip is
        // "bun-linux-aarch64.zip".
        folder = fmt::format("bun-{}-{}/", is_darwin(m_platform) ? "darwin" : "linux",
                             arm ? "aarch64" : "x64");
        file_name = folder.substr(0, folder.size() - 1) + ".zip";
        files = {{folder + "bun", script(RuntimeKind::bun, v), 0755}};
    } else {
        file_name = fmt::format("deno-{}-{}.zip", arm ? "aarch64" : "x86_64",
                                is_darwin(m_platform) ? "apple-darwin" : "unknown-linux-gnu");
        // Deno's executable sits at the zip's root; `folder` stays empty, so extras and the
        // intruder script are placed at the root too.
        files = {{"deno", script(RuntimeKind::deno, v), 0755}};
    }
    add_extras(files, release, folder);
    const std::string published = zip_bytes(files);
    const std::string served =
        release.tampered ? zip_bytes(with_intruder(files, folder)) : published;

    // Digest files and archives for this kind and version share this base path, and the asset URLs
    // below point into it.
    const std::string base = fmt::format("/dl/{}/{}/", runtime_kind_name(release.kind), v);
    nlohmann::json assets = nlohmann::json::array();
    assets.push_back(
        {{"name", file_name}, {"browser_download_url", m_server.url(base + file_name)}});
    // Bun lists its digest in a shared SHASUMS256.txt, while deno gets a per-file
    // "<zip>.sha256sum"; each is offered as a release asset beside the zip.
    if (bun) {
        // bun publishes one list for every build.
        m_server.route(
            base + "SHASUMS256.txt",
            FixtureResponse::ok(fmt::format("{}  {}\n", sha256_hex_of(published), file_name),
                                "text/plain"));
        assets.push_back({{"name", "SHASUMS256.txt"},
                          {"browser_download_url", m_server.url(base + "SHASUMS256.txt")}});
    } else {
        const std::string digest_name = file_name + ".sha256sum";
        m_server.route(
            base + digest_name,
            FixtureResponse::ok(fmt::format("{}  {}\n", sha256_hex_of(published), file_name),
                                "text/plain"));
        assets.push_back(
            {{"name", digest_name}, {"browser_download_url", m_server.url(base + digest_name)}});
    }

    nlohmann::json& index = m_indexes[release.kind];
    if (!index.is_array()) index = nlohmann::json::array();
    // Bun's tags take the form "bun-v<version>" and deno's "v<version>", matching what each
    // project's releases list carries.
    index.push_back({{"tag_name", (bun ? "bun-v" : "v") + v},
                     {"draft", false},
                     {"published_at", "2024-01-01T00:00:00Z"},
                     {"assets", assets}});
    // The whole accumulated releases list is re-routed under the repository's path on every add.
    m_server.route(fmt::format("/github/repos/{}/releases", bun ? "oven-sh/bun" : "denoland/deno"),
                   FixtureResponse::ok(index.dump(), "application/json"));
    return serve(base + file_name, file_name, published, served);
}

ServedRelease ReleaseFixtures::add_npm(const FixtureRelease& release) {
    const std::string& v = release.version;
    const std::string package(runtime_kind_name(release.kind));
    // The tarball name is "<package>-<version>.tgz", and npm packs every file under "package/",
    // which explains the paths below.
    const std::string file_name = fmt::format("{}-{}.tgz", package, v);
    std::vector<ArchiveFile> files;
    if (release.kind == RuntimeKind::pnpm) {
        files = {
            {"package/package.json",
             R"({"name":"pnpm","version":")" + v +
                 R"(","bin":{"pnpm":"bin/pnpm.cjs","pnpx":"bin/pnpx.cjs"}})"},
            {"package/bin/pnpm.cjs", script(RuntimeKind::pnpm, v)},
            {"package/bin/pnpx.cjs", script(RuntimeKind::pnpm, v)},
        };
    } else {
        files = {
            {"package/package.json",
             R"({"name":"yarn","version":")" + v + R"(","bin":"bin/yarn.js"})"},
            {"package/bin/yarn.js", script(RuntimeKind::yarn, v)},
        };
    }
    add_extras(files, release, "package/");
    const std::string published = tar_gz_bytes(files);
    const std::string served =
        release.tampered ? tar_gz_bytes(with_intruder(files, "package/")) : published;

    const std::string path = fmt::format("/dl/{}/-/{}", package, file_name);
    nlohmann::json& index = m_indexes[release.kind];
    // The packument starts as an object holding empty versions and time maps on the first add for
    // this kind.
    if (!index.is_object())
        index = {{"name", package},
                 {"versions", nlohmann::json::object()},
                 {"time", nlohmann::json::object()}};
    // Adding a version again replaces its entry instead of duplicating it, because entries are
    // keyed by version.
    index["versions"][v] = {{"version", v},
                            {"dist",
                             {{"tarball", m_server.url(path)},
                              {"integrity", sha512_integrity(published)},
                              {"shasum", std::string(40, 'a')}}}};
    index["time"][v] = "2024-01-01T00:00:00.000Z";
    // The integrity value is computed from the published bytes, so a tampered download fails the
    // integrity check.
    m_server.route("/npm/" + package, FixtureResponse::ok(index.dump(), "application/json"));
    return serve(path, file_name, published, served);
}

}  // namespace zavlin::test_support
