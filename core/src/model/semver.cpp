/*
 * Parses, prints and orders semantic versions. parse_version_with_reason cuts off the build
 * metadata after the first '+', then the pre-release after the first '-', and hands identifier
 * checks to semver_syntax. It then reads the three dot-separated numbers and names the first
 * failure. Ordering compares the numbers by value, then pre-release lists with a release ranking
 * highest, then build lists, so it agrees with the defaulted equality.
 */
#include "model/semver.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "model/semver_syntax.hpp"

namespace zavlin {
namespace {

// Only ASCII digits count; the empty identifier is treated as alphanumeric.
bool is_numeric(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

std::strong_ordering compare_text(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0   ? std::strong_ordering::less
           : c > 0 ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

// Numbers of any length, compared by value without converting them.
std::strong_ordering compare_digits(std::string_view a, std::string_view b) {
    // Keeps one digit, so "000" becomes "0" rather than empty. Without leading zeros the longer
    // text is the larger number, so values wider than 64 bits still order: "0012" against "9"
    // compares "12" with "9" and is greater by length.
    const auto strip = [](std::string_view s) {
        while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
        return s;
    };
    const std::string_view sa = strip(a), sb = strip(b);
    if (auto c = sa.size() <=> sb.size(); c != 0) return c;
    return compare_text(sa, sb);
}

// Numeric identifiers rank below alphanumeric ones. Build identifiers may carry leading zeros,
// so equal values fall back on the text to keep the order consistent with equality.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
    const bool na = is_numeric(a), nb = is_numeric(b);
    if (na && nb) {
        if (auto c = compare_digits(a, b); c != 0) return c;
        // "01" and "1" are equal in value, but "01" ranks first, keeping this consistent with ==,
        // which compares the text.
        return compare_text(a, b);
    }
    if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
    return compare_text(a, b);
}

std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
    // When one list is a prefix of the other, the shorter ranks lower: ["alpha"] is below
    // ["alpha", "1"].
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
    return a.size() <=> b.size();
}

void append_identifiers(std::string& out, char lead, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        out += i == 0 ? lead : '.';
        out += ids[i];
    }
}

}  // namespace

std::strong_ordering compare_prerelease(const std::vector<std::string>& a,
                                        const std::vector<std::string>& b) {
    // An empty list is a release, which ranks above any pre-release. a = [] and b = ["rc"] give 1
    // <=> 0, which is greater; two empty lists are equal.
    if (a.empty() || b.empty()) return b.size() <=> a.size();
    return compare_identifiers(a, b);
}

std::strong_ordering operator<=>(const Version& a, const Version& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    if (auto c = compare_prerelease(a.pre, b.pre); c != 0) return c;
    // Build lists are the last key, so exactly the versions equal under == compare equal; an empty
    // build ranks first by size.
    return compare_identifiers(a.build, b.build);
}

std::optional<Version> parse_version(std::string_view text) {
    auto version = parse_version_with_reason(text);
    if (!version) return std::nullopt;
    return std::move(*version);
}

Expected<Version, std::string> parse_version_with_reason(std::string_view text) {
    using Fail = Unexpected<std::string>;
    if (text.empty()) return Fail(std::string("empty version"));
    Version version;
    // The build is cut off first, so a '-' inside build text such as "+b-1" cannot start a
    // pre-release.
    const std::size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        const std::string_view build_text = text.substr(plus + 1);
        auto build = semver_syntax::split_build(build_text);
        if (!build) return Fail("invalid build identifiers `" + std::string(build_text) + "`");
        version.build = std::move(*build);
        text = text.substr(0, plus);
    }
    // Numbers hold no '-', so the first one starts the pre-release.
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        const std::string_view pre_text = text.substr(dash + 1);
        auto pre = semver_syntax::split_prerelease(pre_text);
        if (!pre) return Fail("invalid pre-release identifiers `" + std::string(pre_text) + "`");
        version.pre = std::move(*pre);
        text = text.substr(0, dash);
    }
    static constexpr std::string_view k_part_names[] = {"major", "minor", "patch"};
    std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view part_name = k_part_names[i];
        // Major and minor end at the next '.', while patch takes everything left, so a fourth
        // number stays inside the patch part instead of being dropped.
        const std::size_t dot = i < 2 ? text.find('.') : text.size();
        const std::string_view part = text.substr(0, dot);
        const auto number = semver_syntax::parse_number(part);
        // Problems are checked in this order: leading zero, too large, first non-digit, then
        // emptiness. An empty part with no dot found means the text ended, so "1." reports the
        // minor as expected. "1..2" reports an empty minor, and "1.2." reports an empty patch
        // because dot is text.size() for the patch.
        if (!number.value) {
            using semver_syntax::NumberProblem;
            if (number.problem == NumberProblem::leading_zero)
                return Fail(fmt::format("leading zero in the {} version number", part_name));
            if (number.problem == NumberProblem::too_large)
                return Fail(fmt::format("the {} version number is too large", part_name));
            const auto bad =
                std::find_if(part.begin(), part.end(), [](char c) { return c < '0' || c > '9'; });
            if (bad != part.end())
                return Fail(fmt::format("unexpected character `{}` in the {} version number", *bad,
                                        part_name));
            if (part.empty() && dot == std::string_view::npos)
                return Fail(fmt::format("unexpected end of input, expected the {} version number",
                                        part_name));
            return Fail(fmt::format("empty {} version number", part_name));
        }
        // A major or minor with no dot after it, as in "1", means the next number is missing.
        if (dot == std::string_view::npos && i < 2)
            return Fail(fmt::format("unexpected end of input, expected the {} version number",
                                    k_part_names[i + 1]));
        *parts[i] = *number.value;
        // For the patch, dot is text.size(), which leaves text empty; otherwise the dot is
        // skipped.
        text = text.substr(dot == text.size() ? dot : dot + 1);
    }
    return version;
}

std::string version_to_string(const Version& version) {
    std::string out = std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
                      std::to_string(version.patch);
    append_identifiers(out, '-', version.pre);
    append_identifiers(out, '+', version.build);
    return out;
}

}  // namespace zavlin
