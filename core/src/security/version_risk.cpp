/*
 * Decides which advisories hit a runtime version by parsing each advisory's vulnerable and patched
 * range texts. It also derives upgrade targets from the lower bounds of the patched ranges.
 * parse_range and lowest_versions feed minimum_safe_version, which needs a fix from every advisory
 * inside the version's own major line. They also feed major_upgrade_version, which looks only at
 * higher major lines.
 */
#include "security/version_risk.hpp"

#include <algorithm>

#include "model/version_range.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace {

using Alternatives = std::vector<Requirement>;

std::optional<Alternatives> parse_range(std::string_view text) {
    auto parsed = parse_version_or_range(text);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

// The lowest admitted version of every alternative that has one, in alternative order.
std::vector<Version> lowest_versions(const Alternatives& alternatives) {
    std::vector<Version> result;
    for (const Requirement& alternative : alternatives)
        if (auto lowest = lowest_admitted(alternative)) result.push_back(std::move(*lowest));
    return result;
}

}  // namespace

bool range_admits(std::string_view range, const Version& version) {
    // Blank text is answered false without reaching the parser.
    if (trim(range).empty()) return false;
    const auto alternatives = parse_range(range);
    return alternatives && range_allows(*alternatives, version);
}

std::vector<Advisory> advisories_affecting(std::span<const Advisory> advisories, RuntimeKind kind,
                                           const Version& version) {
    std::vector<Advisory> result;
    for (const Advisory& advisory : advisories) {
        if (advisory.kind != kind) continue;
        if (!range_admits(advisory.vulnerable, version)) continue;
        // An empty or unreadable patched text admits nothing, so it never clears an advisory.
        if (range_admits(advisory.patched, version)) continue;
        result.push_back(advisory);
    }
    return result;
}

Severity highest_severity(std::span<const Advisory> advisories) {
    Severity highest = Severity::unknown;
    // Starting at unknown makes an empty list give unknown; the result rests on Severity's
    // ordering.
    for (const Advisory& advisory : advisories) highest = std::max(highest, advisory.severity);
    return highest;
}

std::optional<Version> lowest_admitted(const Requirement& alternative) {
    std::optional<Version> lowest;
    for (const Comparator& comparator : alternative.comparators) {
        // Other operators, such as "<" or ">", are skipped, so ">1.0.0" alone yields nothing.
        switch (comparator.op) {
            case CompareOp::exact:
            case CompareOp::greater_eq:
            case CompareOp::tilde:
            case CompareOp::caret:
                break;
            default:
                continue;
        }
        Version bound{
            comparator.major, comparator.minor.value_or(0), comparator.patch.value_or(0), {}, {}};
        // All comparators of one alternative must hold, so the highest floor is the real one:
        // ">=1.2.0 >=1.4.0" gives 1.4.0.
        if (!lowest || bound > *lowest) lowest = std::move(bound);
    }
    return lowest;
}

std::optional<Version> minimum_safe_version(std::span<const Advisory> affecting,
                                            const Version& version) {
    std::optional<Version> result;
    for (const Advisory& advisory : affecting) {
        // An empty patched text does not parse either: no fix is known for this advisory.
        const auto patched = parse_range(advisory.patched);
        if (!patched) return std::nullopt;
        std::optional<Version> fix;
        for (Version& candidate : lowest_versions(*patched)) {
            // Only fixes strictly above the version and in its own major line count. The smallest
            // such fix is kept per advisory, then the largest across advisories, so 18.19.0 with
            // fixes 18.19.1 and 18.20.2 gets 18.20.2.
            if (candidate.major != version.major || !(candidate > version)) continue;
            if (!fix || candidate < *fix) fix = std::move(candidate);
        }
        if (!fix) return std::nullopt;
        if (!result || *fix > *result) result = std::move(fix);
    }
    return result;
}

std::optional<Version> major_upgrade_version(std::span<const Advisory> affecting,
                                             const Version& version) {
    std::optional<Version> result;
    for (const Advisory& advisory : affecting) {
        const auto patched = parse_range(advisory.patched);
        // Unlike in minimum_safe_version, an unreadable patched text is skipped here rather than
        // ending the search.
        if (!patched) continue;
        for (Version& candidate : lowest_versions(*patched)) {
            if (candidate.major <= version.major) continue;
            if (!result || candidate < *result) result = std::move(candidate);
        }
    }
    return result;
}

}  // namespace zavlin
