#pragma once
// Fixture releases of the five runtime kinds, published on a FixtureServer the way their feeds
// publish them, for install tests.
//
//     FixtureServer server;
//     test_support::ReleaseFixtures releases(server);
//     releases.add({RuntimeKind::node, "20.11.1", "iron"});
//     // ZAVLIN_SERVICE_BASE=server.base_url() now serves node's index, tarball and SHASUMS256.txt

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/platform.hpp"
#include "model/runtime_kind.hpp"
#include "testing/archive_builder.hpp"
#include "testing/fixture_server.hpp"

namespace zavlin::test_support {

struct FixtureRelease {
    RuntimeKind kind = RuntimeKind::node;
    std::string version;                            // e.g. "20.11.1"
    std::optional<std::string> lts = std::nullopt;  // node only: the LTS codename
    // Serve a well-formed archive other than the one whose digest is published.
    bool tampered = false;
    // node only: bytes of incompressible filler added to the tarball, so it spans several
    // pieces of the download.
    std::size_t filler_bytes = 0;
    // Entries added after the usual ones (which they may replace), with paths below the
    // archive's top folder ("package/" for pnpm and yarn, none for deno).
    std::vector<ArchiveFile> extra_entries = {};
};

// What the server offers for one release.
struct ServedRelease {
    std::string archive_path;      // request path of the archive
    std::string file_name;         // the archive's file name as the source names it
    std::string archive;           // the bytes served
    std::string published_sha256;  // SHA-256 of the archive the feed vouches for
};

// Publishes releases under the prefixes of service_endpoints_under(server.base_url()): node's
// index.json with the tarball and SHASUMS256.txt; the GitHub releases of bun (zip and
// SHASUMS256.txt) and deno (zip and its .sha256sum); the npm packuments of pnpm (a `bin`
// object) and yarn (a `bin` text) with sha512 integrity values. Each executable is a shell
// script printing "{kind} {version}".
class ReleaseFixtures {
public:
    explicit ReleaseFixtures(FixtureServer& server, Arch arch = k_build_arch,
                             std::string_view platform = k_build_platform);

    // Publishes `release` (and republishes its kind's index).
    ServedRelease add(const FixtureRelease& release);

private:
    ServedRelease add_node(const FixtureRelease& release);
    ServedRelease add_github(const FixtureRelease& release);
    ServedRelease add_npm(const FixtureRelease& release);
    // Routes `path` to the `served` bytes and describes them.
    ServedRelease serve(std::string path, std::string file_name, const std::string& published,
                        const std::string& served);

    FixtureServer& m_server;
    Arch m_arch;
    std::string m_platform;
    std::map<RuntimeKind, nlohmann::json> m_indexes;
};

// The SHA-256 of `bytes` in lower-case hexadecimal.
std::string sha256_hex_of(std::string_view bytes);

}  // namespace zavlin::test_support
