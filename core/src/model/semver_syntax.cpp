/*
 * Checks the parts of a semantic version text. parse_number turns one numeric part into a 64-bit
 * value or says why it refused it. split_prerelease and split_build share one splitter and differ
 * only in the leading-zero rule.
 */
#include "model/semver_syntax.hpp"

#include <limits>

namespace zavlin::semver_syntax {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
    for (char c : text)
        if (!is_digit(c)) return false;
    return true;
}

// Takes one piece at a time up to the next dot, or the rest of the text when no dot is left. Any
// empty piece refuses the whole text, so "", "a.", ".a" and "rc..1" all give nothing.
std::optional<std::vector<std::string>> split_identifiers(std::string_view text, bool prerelease) {
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view id =
            text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (id.empty()) return std::nullopt;
        for (char c : id)
            if (!is_identifier_char(c)) return std::nullopt;
        // The rule applies only to all-digit pre-release identifiers: "0" and "0a" pass and "01"
        // fails, while build "001" passes.
        if (prerelease && id.size() > 1 && id[0] == '0' && all_digits(id)) return std::nullopt;
        identifiers.emplace_back(id);
        if (dot == std::string_view::npos) return identifiers;
        start = dot + 1;
    }
}

}  // namespace

Number parse_number(std::string_view text) {
    if (text.empty() || !all_digits(text)) return {std::nullopt, NumberProblem::not_a_number};
    if (text.size() > 1 && text[0] == '0') return {std::nullopt, NumberProblem::leading_zero};
    std::uint64_t value = 0;
    constexpr std::uint64_t k_max = std::numeric_limits<std::uint64_t>::max();
    for (char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The test runs before the multiply, so value * 10 + digit can never wrap. For
        // "18446744073709551616" the last step has value 1844674407370955161 against (max - 6) /
        // 10 = 1844674407370955160 and is refused; a final 5 instead gives exactly the maximum.
        if (value > (k_max - digit) / 10) return {std::nullopt, NumberProblem::too_large};
        value = value * 10 + digit;
    }
    // A set value means success; callers read problem only when value is empty.
    return {value, NumberProblem::not_a_number};
}

std::optional<std::vector<std::string>> split_prerelease(std::string_view text) {
    return split_identifiers(text, true);
}

std::optional<std::vector<std::string>> split_build(std::string_view text) {
    return split_identifiers(text, false);
}

}  // namespace zavlin::semver_syntax
