#pragma once
// RuntimeView and UnusedRuntimeView: installed versions as the runtime lists show them, with
// size, build, default flag, use count and security standing. Built from the cached security
// data only, however old: nothing here touches the network.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "model/config.hpp"
#include "model/installed.hpp"
#include "model/registry.hpp"
#include "util/time.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// One installed version.
struct RuntimeView {
    std::string runtime;  // kind name
    std::string version;
    std::string path;                 // the version folder
    std::uint64_t size_bytes = 0;     // 0 when not measured
    std::optional<std::string> arch;  // "arm64" or "x86_64"; absent without metadata
    bool rosetta = false;
    std::optional<std::string> lts;  // the LTS codename
    bool is_default = false;         // the kind's default is this version's text
    std::uint64_t used_by = 0;       // registered projects resolving to exactly this version
    std::string support;             // support state name; "current" without a finding
    std::string severity;            // highest advisory severity; "unknown" without a finding

    bool operator==(const RuntimeView&) const = default;
};

// An installed version that no registered project uses and that is not a default.
struct UnusedRuntimeView {
    std::string runtime;
    std::string version;
    std::uint64_t size_bytes = 0;
    std::string path;

    bool operator==(const UnusedRuntimeView&) const = default;
};

// Every installed version (kinds in order, newest first) with sizes measured, judged against
// the cached security data and the registered projects, on today's UTC date or on `today`.
Result<std::vector<RuntimeView>> runtime_views(const CoreContext& context);
Result<std::vector<RuntimeView>> runtime_views(const CoreContext& context, CalendarDate today);

// The installed versions, in inventory order, that neither a project of the stored registry
// resolves to nor the kind's default names.
Result<std::vector<UnusedRuntimeView>> unused_runtime_views(const CoreContext& context);

// How many projects of a registry resolve each (kind, version) through their first entry of the
// kind: counted in one pass, looked up in logarithmic time.
class VersionUses {
public:
    explicit VersionUses(const ProjectRegistry& registry);
    std::uint64_t count(RuntimeKind kind, const Version& version) const;

private:
    std::map<std::pair<RuntimeKind, Version>, std::uint64_t> m_counts;
};

// The next unused version of `installed` from `position`, advancing `position` past it; nothing
// at the end.
std::optional<UnusedRuntimeView> next_unused_runtime(std::span<const InstalledRuntime> installed,
                                                     std::size_t& position, const VersionUses& uses,
                                                     const Config& config);

}  // namespace zavlin
