#pragma once
// Which advisories affect a runtime version, and which version to move to.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "model/severity.hpp"
#include "security/advisory.hpp"

namespace zavlin {

struct VersionRisk {
    RuntimeKind kind = RuntimeKind::node;
    Version version;
    std::vector<Advisory> advisories;               // those affecting the version, in cache order
    std::optional<Version> minimum_safe;            // lowest fix in the same major line
    std::optional<Version> requires_major_upgrade;  // only when minimum_safe is absent

    friend bool operator==(const VersionRisk&, const VersionRisk&) = default;
};

// Whether some alternative of the range text allows `version`; false for an empty or unreadable
// text.
bool range_admits(std::string_view range, const Version& version);

// Copies of the advisories of `kind` whose vulnerable range admits `version` and whose patched
// range does not, in list order.
std::vector<Advisory> advisories_affecting(std::span<const Advisory> advisories, RuntimeKind kind,
                                           const Version& version);

// The highest severity in the list; unknown for an empty list.
Severity highest_severity(std::span<const Advisory> advisories);

// The lowest version an alternative of a range admits: the highest M.m.p (missing parts 0,
// pre-release and build dropped) among its "=", ">=", "~" and "^" comparators; nothing when it
// has none.
std::optional<Version> lowest_admitted(const Requirement& alternative);

// The first version of `version`'s major line, above it, that every advisory's patched range
// reaches; nothing when some advisory gives no such fix or the list is empty.
std::optional<Version> minimum_safe_version(std::span<const Advisory> affecting,
                                            const Version& version);

// The lowest version of a higher major line that some advisory's patched range admits; nothing
// when none does or the list is empty.
std::optional<Version> major_upgrade_version(std::span<const Advisory> affecting,
                                             const Version& version);

}  // namespace zavlin
