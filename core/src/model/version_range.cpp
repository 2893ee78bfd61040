/*
 * Turns a version range as users write it into the comparator text parse_requirement takes, one
 * Requirement per "||" alternative. Each alternative is split on whitespace, a hyphen range
 * becomes a ">=, <=" pair, a lone operator token joins the token after it, and each comparator
 * passes through normalize_comparator before the pieces are joined with ", ".
 */
#include "model/version_range.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "util/text.hpp"

namespace zavlin {
namespace {

using Fail = Unexpected<std::string>;

bool is_operator_token(std::string_view token) {
    constexpr std::array<std::string_view, 7> k_operators = {">", ">=", "<", "<=", "=", "^", "~"};
    return std::find(k_operators.begin(), k_operators.end(), token) != k_operators.end();
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

// Why an alternative could not be turned into comparator text.
struct Reason {
    std::string text;
};

// One "||" alternative (trimmed, non-empty) as comparator text.
Expected<std::string, Reason> comparator_text(std::string_view piece) {
    const std::vector<std::string_view> tokens = split_whitespace(piece);

    // "A - B": only the first lone hyphen counts, and only its neighbours are used, unnormalised.
    const auto hyphen = std::find(tokens.begin(), tokens.end(), std::string_view("-"));
    if (hyphen != tokens.end()) {
        if (hyphen == tokens.begin() || hyphen + 1 == tokens.end())
            return Reason{fmt::format("malformed hyphen range `{}`", piece)};
        // For example "1.2 - 2" gives ">=1.2, <=2"; the bounds skip normalize_comparator, so a
        // leading "v" on either is kept.
        return fmt::format(">={}, <={}", *(hyphen - 1), *(hyphen + 1));
    }

    std::vector<std::string> comparators;
    std::string_view pending;  // an operator token waiting for its version; empty when none
    for (std::string_view token : tokens) {
        // For example ">= 18 20" gives ">=18, =20": ">=" waits for "18", and "20" stands alone as
        // a bare partial version.
        if (pending.empty() && is_operator_token(token)) {
            pending = token;
        } else if (!pending.empty()) {
            comparators.push_back(normalize_comparator(std::string(pending) + std::string(token)));
            pending = {};
        } else {
            comparators.push_back(normalize_comparator(token));
        }
    }
    if (!pending.empty())
        return Reason{fmt::format("range `{}` ends with a dangling `{}`", piece, pending)};
    return join(comparators);
}

}  // namespace

// Keeps a leading run of "<", "=", ">", "^" and "~" as the operator and drops one "v" after it; a
// version with no operator, no wildcard, fewer than two dots and a leading digit gets "=", so "18"
// and "v18.2" give "=18" and "=18.2", while "18.2.1", "1.x" and "^1" keep their form.
std::string normalize_comparator(std::string_view token) {
    std::size_t prefix_len = 0;
    while (prefix_len < token.size() &&
           std::string_view("<=>^~").find(token[prefix_len]) != std::string_view::npos)
        ++prefix_len;
    const std::string_view prefix = token.substr(0, prefix_len);
    std::string_view rest = token.substr(prefix_len);
    if (!rest.empty() && (rest[0] == 'v' || rest[0] == 'V')) rest.remove_prefix(1);

    const bool bare_partial = prefix.empty() &&
                              rest.find_first_of("xX*") == std::string_view::npos &&
                              std::count(rest.begin(), rest.end(), '.') < 2 && !rest.empty() &&
                              rest[0] >= '0' && rest[0] <= '9';
    return std::string(bare_partial ? "=" : prefix) + std::string(rest);
}

Expected<std::vector<Requirement>, std::string> parse_version_or_range(std::string_view text) {
    std::vector<Requirement> alternatives;
    std::size_t start = 0;
    // The "<=" lets the text after the last "||" be read; start then jumps two past the end, which
    // ends the loop. For "1 || 2" the pieces are "1" and "2"; empty pieces, as in "1 || || 2", are
    // skipped, and text with none left fails as an empty range.
    while (start <= text.size()) {
        const std::size_t bar = text.find("||", start);
        const std::size_t end = bar == std::string_view::npos ? text.size() : bar;
        const std::string_view piece = trim(text.substr(start, end - start));
        start = end + 2;
        if (piece.empty()) continue;

        auto comparators = comparator_text(piece);
        // The first alternative that fails fails the whole text.
        if (!comparators) return Fail(std::move(comparators).error().text);
        auto requirement = parse_requirement(*comparators);
        if (!requirement)
            return Fail(fmt::format("not a version, range or channel ({})", requirement.error()));
        alternatives.push_back(std::move(*requirement));
    }
    if (alternatives.empty()) return Fail(std::string("empty version range"));
    return alternatives;
}

}  // namespace zavlin
