/*
 * Decides whether a version request admits a release and builds the error for when none does; the
 * header's best_matching_release calls release_eligible for each candidate.
 */
#include "model/release_match.hpp"

namespace zavlin {
namespace {

// Folds only the ASCII letters A to Z; every other byte, including each byte of multi-byte UTF-8,
// is compared as it is.
char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool lts_name_matches(std::string_view candidate, std::string_view requested) {
    // Unequal lengths fail at once, so a prefix such as "hydro" never matches.
    if (candidate.size() != requested.size()) return false;
    for (std::size_t i = 0; i < candidate.size(); ++i)
        if (fold(candidate[i]) != fold(requested[i])) return false;
    return true;
}

bool release_eligible(const VersionSpec& spec, const Version& version,
                      const std::optional<std::string>& lts) {
    // Exact compares the whole version, build metadata included.
    if (const auto* exact = spec.get_if<VersionSpec::Exact>()) return version == exact->version;
    // Pre-releases are only ever chosen by an exact request.
    if (version.is_prerelease()) return false;
    if (const auto* range = spec.get_if<VersionSpec::Range>())
        return range_allows(range->alternatives, version);
    // Plain lts accepts any non-pre-release that has a codename.
    if (spec.is<VersionSpec::Lts>()) return lts.has_value();
    if (const auto* named = spec.get_if<VersionSpec::LtsNamed>())
        return lts && lts_name_matches(*lts, named->codename);
    return true;  // Latest
}

CoreError no_matching_release(RuntimeKind kind, const VersionSpec& spec) {
    return CoreError::NoMatchingRelease{runtime_kind_to_string(kind), version_spec_to_string(spec)};
}

}  // namespace zavlin
