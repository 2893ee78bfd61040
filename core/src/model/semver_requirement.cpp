// Requirement parsing and matching (the comparator half of model/semver.hpp).

#include <fmt/format.h>

#include <limits>

#include "model/semver.hpp"
#include "model/semver_syntax.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace {

using Fail = Unexpected<std::string>;

bool is_wildcard(std::string_view part) {
    return part == "*" || part == "x" || part == "X";
}

// The whole run of these characters is looked up as one operator, so "=>1" is reported as the
// unknown operator "=>" rather than being split.
bool is_operator_char(char c) {
    return c == '<' || c == '=' || c == '>' || c == '^' || c == '~';
}

std::optional<CompareOp> operator_from_text(std::string_view text) {
    if (text == "=") return CompareOp::exact;
    if (text == ">") return CompareOp::greater;
    if (text == ">=") return CompareOp::greater_eq;
    if (text == "<") return CompareOp::less;
    if (text == "<=") return CompareOp::less_eq;
    if (text == "~") return CompareOp::tilde;
    if (text == "^") return CompareOp::caret;
    return std::nullopt;
}

// Re-parses the part only to word its problem. not_a_number is divided into an empty part, as in
// "1..2", and other text such as "v1".
std::string number_problem(std::string_view part, std::string_view comparator) {
    using semver_syntax::NumberProblem;
    switch (semver_syntax::parse_number(part).problem) {
        case NumberProblem::leading_zero:
            return fmt::format("leading zero in `{}` of `{}`", part, comparator);
        case NumberProblem::too_large:
            return fmt::format("number `{}` is too large in `{}`", part, comparator);
        case NumberProblem::not_a_number:
            break;
    }
    if (part.empty()) return fmt::format("missing version number in `{}`", comparator);
    return fmt::format("`{}` is not a version number in `{}`", part, comparator);
}

// One comparator, already trimmed and non-empty.
Expected<Comparator, std::string> parse_comparator(std::string_view text) {
    // The operator is the longest leading run of operator characters; if there is none, the
    // default is chosen at the end.
    std::size_t op_len = 0;
    while (op_len < text.size() && is_operator_char(text[op_len])) ++op_len;
    const std::string_view op_text = text.substr(0, op_len);
    std::optional<CompareOp> op;
    if (op_len > 0) {
        op = operator_from_text(op_text);
        if (!op) return Fail(fmt::format("unknown operator `{}` in `{}`", op_text, text));
    }
    // Spaces may sit between operator and version. Because text is trimmed and non-empty, pattern
    // can be empty only after an operator.
    std::string_view pattern = trim_start(text.substr(op_len));
    if (pattern.empty()) return Fail(fmt::format("missing version after `{}`", op_text));

    // Build metadata is checked, then ignored.
    if (const std::size_t plus = pattern.find('+'); plus != std::string_view::npos) {
        if (!semver_syntax::split_build(pattern.substr(plus + 1)))
            return Fail(fmt::format("invalid build metadata in `{}`", text));
        pattern = pattern.substr(0, plus);
    }
    std::optional<std::vector<std::string>> pre;
    if (const std::size_t dash = pattern.find('-'); dash != std::string_view::npos) {
        pre = semver_syntax::split_prerelease(pattern.substr(dash + 1));
        if (!pre) return Fail(fmt::format("invalid pre-release in `{}`", text));
        pattern = pattern.substr(0, dash);
    }

    std::vector<std::string_view> parts;
    // Empty pieces are kept, so "1..2" yields "1", "" and "2" and fails later. There is always at
    // least one part, so parts[0] exists.
    for (std::size_t start = 0;;) {
        const std::size_t dot = pattern.find('.', start);
        parts.push_back(pattern.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() > 3) return Fail(fmt::format("more than three version numbers in `{}`", text));
    // A wildcard major never forms a comparator. parse_requirement turns a lone wildcard into an
    // empty requirement, so a bare one here (no operator, suffix or trimmed space) shares its
    // requirement with others, as in "*, >=1".
    if (is_wildcard(parts[0])) {
        if (op_len == 0 && parts.size() == 1 && !pre && pattern.size() == text.size())
            return Fail(fmt::format("wildcard `{}` must be the only comparator", text));
        return Fail(fmt::format("unexpected wildcard in place of the major version in `{}`", text));
    }

    Comparator comparator;
    std::optional<std::uint64_t>* const slots[] = {nullptr, &comparator.minor, &comparator.patch};
    bool wildcard = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A wildcard leaves its slot empty like an omitted part, and every later part must also be
        // a wildcard: "1.x.*" passes and "1.x.3" fails.
        if (is_wildcard(parts[i])) {
            wildcard = true;
            continue;
        }
        if (wildcard)
            return Fail(fmt::format("unexpected `{}` after a wildcard in `{}`", parts[i], text));
        const auto number = semver_syntax::parse_number(parts[i]);
        if (!number.value) return Fail(number_problem(parts[i], text));
        if (i == 0)
            comparator.major = *number.value;
        else
            *slots[i] = *number.value;
    }
    // The patch is set only when written as a number, so both "1.2-rc.1" and "1.2.x-rc.1" are
    // refused.
    if (pre) {
        if (!comparator.patch)
            return Fail(fmt::format("a pre-release needs major, minor and patch in `{}`", text));
        comparator.pre = std::move(*pre);
    }
    // Without an operator, a wildcard pattern means "=" and anything else means "^".
    comparator.op = op ? *op : wildcard ? CompareOp::exact : CompareOp::caret;
    return comparator;
}

// The lowest version of a span, as numbers and a pre-release. Nothing stands for a bound
// beyond every representable version (a part that would overflow).
struct Bound {
    std::uint64_t major = 0, minor = 0, patch = 0;
    // Points at the comparator's pre-release list, so the Bound must not outlive it. Null means no
    // pre-release, that is, the release itself.
    const std::vector<std::string>* pre = nullptr;
};
using OptBound = std::optional<Bound>;

constexpr std::uint64_t k_max = std::numeric_limits<std::uint64_t>::max();

// The lowest version of the next major. At the largest major there is none, which the callers
// treat as beyond every version.
OptBound next_major(std::uint64_t major) {
    if (major == k_max) return std::nullopt;
    return Bound{major + 1, 0, 0};
}

// A maximal minor carries into the major: (1, max) gives 2.0.0, and (max, max) gives nothing.
OptBound next_minor(std::uint64_t major, std::uint64_t minor) {
    if (minor == k_max) return next_major(major);
    return Bound{major, minor + 1, 0};
}

// Precedence of the version against the bound, build metadata ignored.
std::strong_ordering compare(const Version& v, const Bound& b) {
    if (auto c = v.major <=> b.major; c != 0) return c;
    if (auto c = v.minor <=> b.minor; c != 0) return c;
    if (auto c = v.patch <=> b.patch; c != 0) return c;
    // A null pre-release is compared as an empty list, so the bound is the release, which ranks
    // above its own pre-releases.
    static const std::vector<std::string> k_none;
    return compare_prerelease(v.pre, b.pre ? *b.pre : k_none);
}

// A missing bound lies above every version, so at_least is false and below is true;
// ">18446744073709551615" therefore matches nothing.
bool at_least(const Version& v, const OptBound& b) {
    return b && compare(v, *b) >= 0;
}
bool below(const Version& v, const OptBound& b) {
    return !b || compare(v, *b) < 0;
}

}  // namespace

Expected<Requirement, std::string> parse_requirement(std::string_view text) {
    const std::string_view whole = trim(text);
    if (is_wildcard(whole)) return Requirement{};
    Requirement requirement;
    // Splits on commas and parses each trimmed piece, stopping at the first error. A leading,
    // trailing or doubled comma, or empty text, produces an empty piece.
    for (std::size_t start = 0;;) {
        const std::size_t comma = whole.find(',', start);
        const std::string_view piece =
            trim(whole.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (piece.empty()) return Fail(std::string("empty comparator"));
        auto comparator = parse_comparator(piece);
        if (!comparator) return Fail(std::move(comparator).error());
        requirement.comparators.push_back(std::move(*comparator));
        if (comma == std::string_view::npos) return requirement;
        start = comma + 1;
    }
}

bool comparator_matches(const Comparator& c, const Version& v) {
    // The lowest version the pattern names, with missing parts counted as 0 and the comparator's
    // pre-release included; for example ">=1.2" starts at 1.2.0.
    const Bound full{c.major, c.minor.value_or(0), c.patch.value_or(0), &c.pre};
    const bool same_major = v.major == c.major;
    // False when the minor is absent; every branch that reads it has already returned in that
    // case.
    const bool same_minor = same_major && c.minor && v.minor == *c.minor;
    switch (c.op) {
        case CompareOp::exact:
            if (!c.minor) return same_major;
            if (!c.patch) return same_minor;
            return compare(v, full) == 0;
        case CompareOp::greater:
            // Past a partial version means from the next major or minor, so ">1.2" is ">=1.3.0";
            // when that overflows, nothing matches.
            if (!c.minor) return at_least(v, next_major(c.major));
            if (!c.patch) return at_least(v, next_minor(c.major, *c.minor));
            return compare(v, full) > 0;
        case CompareOp::greater_eq:
            // >= and < use the full bound as written: ">=1" is ">=1.0.0" and "<1.2" is "<1.2.0".
            return at_least(v, full);
        case CompareOp::less:
            return below(v, full);
        case CompareOp::less_eq:
            // Up to a partial version includes all of it, so "<=1.2" is "<1.3.0". On overflow
            // there is no upper limit, as with "<=18446744073709551615.18446744073709551615".
            if (!c.minor) return below(v, next_major(c.major));
            if (!c.patch) return below(v, next_minor(c.major, *c.minor));
            return compare(v, full) <= 0;
        case CompareOp::tilde:
            // Tilde fixes the last written of major and minor: "~1" is 1.x.x, "~1.2" is 1.2.x, and
            // "~1.2.3" is at least 1.2.3 within 1.2.
            if (!c.minor) return same_major;
            if (!c.patch) return same_minor;
            return same_minor && at_least(v, full);
        case CompareOp::caret:
            if (!c.minor) return same_major;
            // "^1.2" is 1.x.x from 1.2.0, while "^0.2" stays within 0.2.x.
            if (!c.patch) return c.major > 0 ? same_major && at_least(v, full) : same_minor;
            // Ranges run from the full version up to the next change of the first non-zero part:
            // "^1.2.3" is [1.2.3, 2.0.0) and "^0.2.3" is [0.2.3, 0.3.0).
            if (c.major > 0) return at_least(v, full) && below(v, next_major(c.major));
            if (*c.minor > 0) return at_least(v, full) && below(v, next_minor(0, *c.minor));
            // "^0.0.3" allows only patch 3 of 0.0 from the bound up, which is just 0.0.3 itself
            // when no pre-release is written.
            return same_minor && v.patch == *c.patch && at_least(v, full);
    }
    return false;
}

bool requirement_matches(const Requirement& requirement, const Version& version) {
    for (const Comparator& c : requirement.comparators)
        if (!comparator_matches(c, version)) return false;
    // After passing every comparator, a pre-release still needs a comparator with its own
    // pre-release on the same three numbers. Such a comparator always has minor and patch set. For
    // example, ">=1.2.3-rc.1" allows 1.2.3-rc.2 but not 1.2.4-rc.1.
    if (!version.is_prerelease()) return true;
    for (const Comparator& c : requirement.comparators)
        if (!c.pre.empty() && c.major == version.major && c.minor == version.minor &&
            c.patch == version.patch)
            return true;
    return false;
}

// An empty list of alternatives allows nothing.
bool range_allows(const std::vector<Requirement>& alternatives, const Version& version) {
    for (const Requirement& requirement : alternatives)
        if (requirement_matches(requirement, version)) return true;
    return false;
}

}  // namespace zavlin
