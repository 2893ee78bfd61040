#pragma once
// The release source of pnpm and yarn: their package document on the npm registry, the
// version's tarball checked by its integrity value, and links to the package's `bin` entries.

#include <string>
#include <string_view>

#include "install/sources/release_source.hpp"

namespace zavlin {

// The folder inside a pnpm or yarn version folder that holds the links to its executables.
inline constexpr std::string_view k_npm_bin_dir = ".zavlin-bin";

class NpmRegistrySource final : public ReleaseSource {
public:
    // `registry` is the registry's base address without a final slash; `package` is "pnpm" or
    // "yarn" and `kind` the matching family.
    NpmRegistrySource(std::string registry, std::string package, RuntimeKind kind);

    RuntimeKind kind() const override { return m_kind; }
    // registry/package.
    std::string packument_url() const;
    Result<std::string> fetch_index(const HttpAgent& agent) const override;
    Result<std::vector<RemoteRelease>> parse_index(std::string_view text) const override;
    // The version's tarball, whatever the architecture.
    Result<AssetPlan> plan_asset(const RemoteRelease& release, Arch arch) const override;
    // Makes the files named in package.json `bin` executable and links them from .zavlin-bin.
    // Targets outside the version folder are skipped. Returns ".zavlin-bin".
    Result<std::string> finish_layout(const std::filesystem::path& dir,
                                      const RemoteRelease& release) const override;

private:
    std::string m_registry;
    std::string m_package;
    RuntimeKind m_kind;
};

}  // namespace zavlin
