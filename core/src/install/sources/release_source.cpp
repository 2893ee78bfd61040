/*
 * Gives every feed the shared steps of listing, choosing a release and resolving it, and builds
 * the source for a family. `list_releases` and `resolve` chain the virtual steps each concrete
 * source implements; `release_source` maps each kind to its concrete source.
 */
#include "install/sources/release_source.hpp"

#include "install/sources/github_source.hpp"
#include "install/sources/node_source.hpp"
#include "install/sources/npm_source.hpp"
#include "model/release_match.hpp"

namespace zavlin {

Result<std::vector<RemoteRelease>> ReleaseSource::list_releases(const HttpAgent& agent) const {
    auto text = fetch_index(agent);
    if (!text) return std::move(text).error();
    return parse_index(*text);
}

Result<RemoteRelease> ReleaseSource::select(const std::vector<RemoteRelease>& releases,
                                            const VersionSpec& spec) const {
    return best_matching_release(kind(), spec, releases);
}

Result<ResolvedRelease> ReleaseSource::resolve(const std::vector<RemoteRelease>& releases,
                                               const VersionSpec& spec, Arch arch) const {
    auto release = select(releases, spec);
    if (!release) return std::move(release).error();
    auto plan = plan_asset(*release, arch);
    if (!plan) return std::move(plan).error();
    // An arm64 build given an x64 plan is flagged as running under Rosetta.
    const bool rosetta = arch == Arch::arm64 && plan->arch == Arch::x64;
    return ResolvedRelease{std::move(*plan), std::move(*release), rosetta};
}

std::unique_ptr<ReleaseSource> release_source(RuntimeKind kind, const ServiceEndpoints& endpoints,
                                              std::string_view platform) {
    switch (kind) {
        case RuntimeKind::node:
            return std::make_unique<NodeDistSource>(endpoints.node, platform);
        case RuntimeKind::bun:
        case RuntimeKind::deno:
            // Bun and deno share one GitHub source, which tells them apart by `kind`.
            return std::make_unique<GitHubReleaseSource>(kind, endpoints.github, platform);
        case RuntimeKind::pnpm:
            // pnpm and yarn differ only in the registry package name.
            return std::make_unique<NpmRegistrySource>(endpoints.npm, "pnpm", kind);
        case RuntimeKind::yarn:
            return std::make_unique<NpmRegistrySource>(endpoints.npm, "yarn", kind);
    }
    // Reached only for a value outside the listed enumerators; it falls back to the node source so
    // the factory cannot fail.
    return std::make_unique<NodeDistSource>(endpoints.node, platform);
}

}  // namespace zavlin
