#pragma once
// The release-index cache: each family's raw feed text kept for an hour in home/cache as
// "<kind>-index.json", so that listings and installs within the hour make no request.

#include <filesystem>
#include <vector>

#include "error/core_error.hpp"
#include "http/agent.hpp"
#include "install/sources/release_source.hpp"
#include "install/sources/remote_release.hpp"
#include "model/runtime_kind.hpp"
#include "util/time.hpp"

namespace zavlin {

// How long a cache file is used: fresh while its age in whole seconds is below this.
inline constexpr std::chrono::seconds k_release_index_max_age{3600};

// home/cache/<kind>-index.json.
std::filesystem::path release_index_path(const std::filesystem::path& home, RuntimeKind kind);

// The releases of `source`'s kind, newest first: from the cache file of `home` while it is fresh
// (by `clock`) and parses, else fetched through `agent`, written to the cache (a failed write is
// ignored) and returned. CoreError::Io for a cache file that exists but cannot be inspected or
// read; the fetch or parse error otherwise (the old cache file is then left alone).
Result<std::vector<RemoteRelease>> cached_release_list(const std::filesystem::path& home,
                                                       const ReleaseSource& source,
                                                       const HttpAgent& agent, const Clock& clock);

}  // namespace zavlin
