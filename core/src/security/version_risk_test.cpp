/*
 * Exercises range matching and upgrade targets through parsed texts only, with v and advisory
 * building the inputs. Each table row records what the real version-range parser is expected to
 * make of an odd text. The upgrade cases wrap every patched text in an advisory whose vulnerable
 * range is "*", since both target functions read only the patched range.
 */
#include "security/version_risk.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "model/version_range.hpp"

namespace zavlin {
namespace {

Version v(std::string_view text) {
    // The parse result is dereferenced, so only valid version texts may be passed.
    return *parse_version(text);
}

Advisory advisory(std::string id, std::string vulnerable, std::string patched,
                  RuntimeKind kind = RuntimeKind::node, Severity severity = Severity::unknown) {
    Advisory a;
    a.id = std::move(id);
    a.kind = kind;
    a.vulnerable = std::move(vulnerable);
    a.patched = std::move(patched);
    a.severity = severity;
    return a;
}

TEST(VersionRisk, RangeAdmitsOddRangeTexts) {
    struct Case {
        std::string_view range;
        std::string_view version;
        bool admits;
    };
    // Blank and unreadable texts such as ">=" give false rather than an error.
    const Case cases[] = {
        {"", "1.0.0", false},
        {"   ", "1.0.0", false},
        {"not a range", "1.0.0", false},
        {">=", "1.0.0", false},
        {"<20.11.1", "20.11.0", true},
        {"<20.11.1", "20.11.1", false},
        {"  <20.11.1", "20.11.0", true},
        {"<=  10", "10.9.9", true},
        {"<= 10", "11.0.0", false},
        {"9.7.x", "9.7.5", true},
        {"9.7.x", "9.8.0", false},
        {"9.1.0", "9.1.0", true},
        {"9.1.0", "9.9.0", true},  // a bare complete version in a range means ^9.1.0
        {"9.1.0", "10.0.0", false},
        {"=9.1.0", "9.1.1", false},
        {"20", "20.99.0", true},
        {">=18.19.1  ||  >=20.11.1", "20.11.1", true},
        {">=18.19.1 || >=20.11.1", "18.19.0", false},
        {"^18.20.2 || ", "18.20.2", true},
        {">= 18 < 20", "19.1.0", true},
        {">= 18 < 20", "20.0.0", false},
        {"<20.0.0", "19.0.0-rc.1", false},  // a pre-release needs a comparator of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(range_admits(c.range, v(c.version)), c.admits) << c.range << " / " << c.version;
}

TEST(VersionRisk, AffectingAdvisoriesFollowKindAndBothRanges) {
    // At 20.11.0, "a" has an empty patched text and "e" an unreadable one, so neither is cleared.
    // "c" and "d" fail on their vulnerable text, and "f" applies to pnpm only.
    const std::vector<Advisory> all = {
        advisory("a", "<20.11.1", ""),
        advisory("b", "<21.0.0", ">=20.11.1"),
        advisory("c", "", ""),
        advisory("d", "garbage", ""),
        advisory("e", "<21.0.0", "garbage"),
        advisory("f", "=20.11.0", "", RuntimeKind::pnpm),
    };
    auto ids = [](const std::vector<Advisory>& list) {
        std::vector<std::string> result;
        for (const Advisory& a : list) result.push_back(a.id);
        return result;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(ids(advisories_affecting(all, RuntimeKind::node, v("20.11.0"))),
              (Ids{"a", "b", "e"}));
    // At 20.11.1, "a" no longer matches and "b" is patched, which leaves only "e".
    EXPECT_EQ(ids(advisories_affecting(all, RuntimeKind::node, v("20.11.1"))), (Ids{"e"}));
    EXPECT_EQ(ids(advisories_affecting(all, RuntimeKind::pnpm, v("20.11.0"))), (Ids{"f"}));
    EXPECT_TRUE(advisories_affecting(all, RuntimeKind::yarn, v("20.11.0")).empty());
}

TEST(VersionRisk, HighestSeverity) {
    // An empty span gives the starting value.
    EXPECT_EQ(highest_severity({}), Severity::unknown);
    const std::vector<Advisory> list = {advisory("a", "", "", RuntimeKind::node, Severity::low),
                                        advisory("b", "", "", RuntimeKind::node, Severity::high),
                                        advisory("c", "", "", RuntimeKind::node, Severity::medium)};
    EXPECT_EQ(highest_severity(list), Severity::high);
}

TEST(VersionRisk, LowestAdmittedOfOneAlternative) {
    struct Case {
        std::string_view range;
        std::optional<std::string_view> lowest;
    };
    const Case cases[] = {
        {">=18.19.1", "18.19.1"},
        {"^18.20", "18.20.0"},
        {"~9", "9.0.0"},
        {"9.7.x", "9.7.0"},
        {"20", "20.0.0"},
        {"=1.2.3-rc.1", "1.2.3"},
        {">=1.2.0 <2.0.0", "1.2.0"},
        {">=1.2.0 >=1.4.0", "1.4.0"},
        {"<2.0.0", std::nullopt},
        {">1.0.0", std::nullopt},
        {"<= 10", std::nullopt},
        {"*", std::nullopt},
    };
    for (const Case& c : cases) {
        // Each text must parse to exactly one alternative, since lowest_admitted reads a single
        // one.
        const auto parsed = parse_version_or_range(c.range);
        ASSERT_TRUE(parsed) << c.range;
        ASSERT_EQ(parsed->size(), 1u) << c.range;
        const auto lowest = lowest_admitted(parsed->front());
        if (c.lowest) {
            ASSERT_TRUE(lowest) << c.range;
            EXPECT_EQ(version_to_string(*lowest), *c.lowest) << c.range;
        } else {
            EXPECT_FALSE(lowest) << c.range;
        }
    }
}

TEST(VersionRisk, UpgradeTargets) {
    struct Case {
        std::string_view version;
        std::vector<std::string> patched;  // one affecting advisory per text
        std::optional<std::string_view> minimum_safe;
        std::optional<std::string_view> major_upgrade;
    };
    // In the first row, the fixes in major 18 are 18.19.1 and 18.20.2, so the higher one, 18.20.2,
    // is safe; 20.11.1 is the only higher-major floor.
    const Case cases[] = {
        {"18.19.0", {">=18.19.1 || >=20.11.1", "^18.20.2"}, "18.20.2", "20.11.1"},
        {"16.20.2", {">=18.19.1 || >=20.11.1"}, std::nullopt, "18.19.1"},
        {"9.1.0", {">=9.1.4"}, "9.1.4", std::nullopt},
        {"9.1.0", {">=9.1.4 || >=9.1.2"}, "9.1.2", std::nullopt},
        {"1.5.0", {"<2.0.0"}, std::nullopt, std::nullopt},
        {"1.5.0", {""}, std::nullopt, std::nullopt},
        {"1.5.0", {">=1.6.0", ""}, std::nullopt, std::nullopt},
        {"1.5.0", {">=1.6.0", "garbage || >=3.0.0"}, std::nullopt, std::nullopt},
        {"1.5.0", {"garbage", ">=4.1.0 || >=3.2.0"}, std::nullopt, "3.2.0"},
        // A fix at or below the version itself is no fix.
        {"1.5.0", {">=1.5.0 || >=2.0.0"}, std::nullopt, "2.0.0"},
        {"1.5.0", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version));
        std::vector<Advisory> affecting;
        for (const std::string& patched : c.patched)
            affecting.push_back(advisory("x", "*", patched));
        // For 16.20.2, no floor lies in major 16, so there is no safe version, and the lower of
        // 18.19.1 and 20.11.1 becomes the major upgrade. A single advisory without a same-major
        // fix, as with "" or "<2.0.0", empties minimum_safe for the whole list.
        const auto safe = minimum_safe_version(affecting, v(c.version));
        // The row with "garbage || >=3.0.0" expects the whole text to be rejected, so 3.0.0 is
        // never offered. With "garbage" alone beside ">=4.1.0 || >=3.2.0", the lower 3.2.0 wins.
        const auto major = major_upgrade_version(affecting, v(c.version));
        // Comparing texts lets the expected versions stay as plain strings, with nullopt meaning
        // no target.
        EXPECT_EQ(safe ? std::optional(version_to_string(*safe)) : std::nullopt, c.minimum_safe);
        EXPECT_EQ(major ? std::optional(version_to_string(*major)) : std::nullopt, c.major_upgrade);
    }
}

}  // namespace
}  // namespace zavlin
