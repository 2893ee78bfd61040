#pragma once
// The identifier rules of Semantic Versioning 2.0.0, shared by the version and requirement parsers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavlin::semver_syntax {

// Why a numeric part was refused.
enum class NumberProblem : std::uint8_t { not_a_number, leading_zero, too_large };

// "0" or digits without a leading zero that fit 64 bits.
struct Number {
    std::optional<std::uint64_t> value;
    NumberProblem problem = NumberProblem::not_a_number;
};
Number parse_number(std::string_view text);

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; numeric pre-release identifiers
// have no leading zeros. Nothing when any identifier breaks the rule.
std::optional<std::vector<std::string>> split_prerelease(std::string_view text);
std::optional<std::vector<std::string>> split_build(std::string_view text);

}  // namespace zavlin::semver_syntax
