#pragma once
// RemoteVersionView: one upstream release of a kind as the remote listing shows it, with its
// release line, the line's support state (from the cached security data, however old) and
// whether it is installed.

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "install/sources/remote_release.hpp"
#include "model/runtime_kind.hpp"
#include "security/cycle.hpp"
#include "util/time.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

struct RemoteVersionView {
    std::string version;
    std::optional<std::string> date;  // YYYY-MM-DD as the source gives it
    std::optional<std::string> lts;   // the LTS codename
    bool security = false;            // marked as a security release (node only)
    bool installed = false;           // an installed version has exactly this text
    std::string line;                 // "22.x", "0.x"
    std::string support;              // the line's support state name
    bool eol = false;                 // the support state is eol

    bool operator==(const RemoteVersionView&) const = default;
};

// The kind's releases without pre-releases, newest first (from the release-index cache, fetched
// when it is older than an hour), on today's UTC date or on `today`.
Result<std::vector<RemoteVersionView>> remote_version_views(const CoreContext& context,
                                                            RuntimeKind kind);
Result<std::vector<RemoteVersionView>> remote_version_views(const CoreContext& context,
                                                            RuntimeKind kind, CalendarDate today);

// The view of the next release from `position` that is not a pre-release, advancing `position`
// past it; nothing at the end. `cycles` are the kind's release lines (empty without data).
std::optional<RemoteVersionView> next_remote_version_view(std::span<const RemoteRelease> releases,
                                                          std::size_t& position,
                                                          const std::set<std::string>& installed,
                                                          std::span<const Cycle> cycles,
                                                          CalendarDate today);

}  // namespace zavlin
