#pragma once
// Picking the release (or installed version) that a version request selects.

#include <concepts>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "model/version_spec.hpp"

namespace zavlin {

// Any record with a semantic version `version` and an optional LTS codename `lts`; nothing else
// of it is read.
template <class T>
concept ReleaseCandidate = requires(const T& candidate) {
    { candidate.version } -> std::convertible_to<const Version&>;
    { candidate.lts } -> std::convertible_to<const std::optional<std::string>&>;
};

// Whether a candidate codename answers the requested one (same length, ASCII case folded).
bool lts_name_matches(std::string_view candidate, std::string_view requested);

// Whether a non-exact request may pick a candidate with this version and codename.
bool release_eligible(const VersionSpec& spec, const Version& version,
                      const std::optional<std::string>& lts);

// CoreError::NoMatchingRelease for the kind and the request's display form.
CoreError no_matching_release(RuntimeKind kind, const VersionSpec& spec);

// A copy of the candidate the request selects, looking at the candidates in the order given.
// Exact: the first with an equal version (all five parts). Otherwise: the eligible candidate of
// highest precedence, the later one winning a tie. Fails with CoreError::NoMatchingRelease.
template <std::ranges::input_range R>
requires ReleaseCandidate<std::ranges::range_value_t<R>> Result<std::ranges::range_value_t<R>>
best_matching_release(RuntimeKind kind, const VersionSpec& spec, const R& candidates) {
    using Candidate = std::ranges::range_value_t<R>;
    const Candidate* best = nullptr;
    if (const auto* exact = spec.get_if<VersionSpec::Exact>()) {
        for (const Candidate& candidate : candidates)
            if (static_cast<const Version&>(candidate.version) == exact->version) return candidate;
        return no_matching_release(kind, spec);
    }
    for (const Candidate& candidate : candidates) {
        const Version& version = candidate.version;
        if (!release_eligible(spec, version, candidate.lts)) continue;
        if (best == nullptr || !(version < static_cast<const Version&>(best->version)))
            best = &candidate;
    }
    if (best == nullptr) return no_matching_release(kind, spec);
    return *best;
}

}  // namespace zavlin
