#pragma once
// Semantic versions (Semantic Versioning 2.0.0) and the requirements that select them.
//
// Versions: exactly three numeric parts (64-bit, no leading zeros, no leading "v"), then an
// optional pre-release ("-rc.1") and optional build metadata ("+build.5").
//
// Requirements: comparators separated by commas, each an operator (=, >, >=, <, <=, ~, ^; caret
// when none is written) and a pattern whose minor and patch may be missing or a wildcard (x, X, *).
// A requirement that is only a wildcard has no comparators and allows every release version.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/expected.hpp"

namespace zavlin {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre;    // pre-release identifiers, empty for a release
    std::vector<std::string> build;  // build metadata identifiers

    bool is_prerelease() const { return !pre.empty(); }

    // Equality compares all five parts.
    friend bool operator==(const Version&, const Version&) = default;
    // Precedence: major, minor, patch, then pre-release (a release ranks above its
    // pre-releases), then build metadata as a last key (none ranks first).
    friend std::strong_ordering operator<=>(const Version& a, const Version& b);
};

// The version a complete Semantic Versioning 2.0.0 text names; nothing for any other text.
std::optional<Version> parse_version(std::string_view text);

// The same, with the reason a text is refused: "empty version", "unexpected character `v` in the
// major version number", "leading zero in the minor version number", "the patch version number
// is too large", "unexpected end of input, expected the minor version number", "invalid
// pre-release identifiers `...`", "invalid build identifiers `...`".
Expected<Version, std::string> parse_version_with_reason(std::string_view text);

// "1.2.3-rc.1+build.5".
std::string version_to_string(const Version& version);

// Orders two pre-release identifier lists by precedence (an empty list ranks highest).
std::strong_ordering compare_prerelease(const std::vector<std::string>& a,
                                        const std::vector<std::string>& b);

enum class CompareOp : std::uint8_t { exact, greater, greater_eq, less, less_eq, tilde, caret };

// One comparator: minor and patch are absent when left out or written as a wildcard;
// `pre` is only ever set together with all three numbers.
struct Comparator {
    CompareOp op = CompareOp::caret;
    std::uint64_t major = 0;
    std::optional<std::uint64_t> minor;
    std::optional<std::uint64_t> patch;
    std::vector<std::string> pre;

    friend bool operator==(const Comparator&, const Comparator&) = default;
};

// All comparators must hold; no comparators allows every release version.
struct Requirement {
    std::vector<Comparator> comparators;

    friend bool operator==(const Requirement&, const Requirement&) = default;
};

// Parses "comparator, comparator, ...". Fails with a description of the first problem.
Expected<Requirement, std::string> parse_requirement(std::string_view text);

// Whether the version lies in the comparator's span (build metadata ignored; the pre-release
// rule of requirements is not applied here).
bool comparator_matches(const Comparator& comparator, const Version& version);

// Every comparator holds, and a pre-release version is only allowed when some comparator names
// the same major.minor.patch with a pre-release of its own.
bool requirement_matches(const Requirement& requirement, const Version& version);

// Whether any of the alternatives allows the version.
bool range_allows(const std::vector<Requirement>& alternatives, const Version& version);

}  // namespace zavlin
