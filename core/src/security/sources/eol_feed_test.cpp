/*
 * Checks how end-of-life documents are read: the text forms of Flexible values, the RawCycle to
 * Cycle conversion with its lts rules, the per-kind request paths, and whole documents, good and
 * bad, through parse_eol_document.
 */
#include "security/sources/eol_feed.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

// Whole numbers drop the fraction, and very large or very small ones are spelled out without an
// exponent, e.g. 1e-7 as 0.0000001; texts pass through unchanged, even empty ones.
TEST(EolFeed, FlexibleTextForms) {
    const std::pair<Flexible, std::string_view> cases[] = {
        {{true}, "true"},        {{false}, "false"}, {{std::string("22")}, "22"},
        {{std::string("")}, ""}, {{22.0}, "22"},     {{1.5}, "1.5"},
        {{0.1}, "0.1"},          {{-3.0}, "-3"},     {{1e21}, "1000000000000000000000"},
        {{1e-7}, "0.0000001"},   {{2024.0}, "2024"},
    };
    for (const auto& [flexible, text] : cases) EXPECT_EQ(flexible_text(flexible), text) << text;
}

// A support of false survives as the text "false" rather than becoming absent, and a missing lts
// gives false.
TEST(EolFeed, RawCycleBecomesCycle) {
    RawCycle raw;
    raw.cycle = {22.0};
    raw.release_date = "2024-04-24";
    raw.support = Flexible{false};
    raw.eol = Flexible{std::string("2027-04-30")};
    raw.latest = "22.11.0";
    const Cycle cycle = cycle_from_raw(raw);
    EXPECT_EQ(cycle.cycle, "22");
    EXPECT_EQ(cycle.release_date, "2024-04-24");
    EXPECT_EQ(cycle.active_until, "false");
    EXPECT_EQ(cycle.security_until, "2027-04-30");
    EXPECT_FALSE(cycle.lts);
    EXPECT_EQ(cycle.latest, "22.11.0");

    // With only the cycle set, every optional field stays absent in the result.
    const Cycle bare = cycle_from_raw(RawCycle{{std::string("1.1")},
                                               std::nullopt,
                                               std::nullopt,
                                               std::nullopt,
                                               std::nullopt,
                                               std::nullopt});
    EXPECT_EQ(bare, (Cycle{"1.1", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}));
}

// The text cases are case-sensitive, so "False" counts as LTS while "false" does not; every number
// counts as LTS, including 0.
TEST(EolFeed, LtsForms) {
    const std::pair<std::optional<Flexible>, bool> cases[] = {
        {std::nullopt, false},
        {Flexible{true}, true},
        {Flexible{false}, false},
        {Flexible{std::string("2024-10-29")}, true},
        {Flexible{std::string("Jod")}, true},
        {Flexible{std::string("true")}, true},
        {Flexible{std::string("false")}, false},
        {Flexible{std::string("")}, false},
        {Flexible{std::string("False")}, true},
        {Flexible{0.0}, true},
        {Flexible{1.0}, true},
    };
    for (const auto& [lts, flag] : cases) {
        RawCycle raw{{std::string("20")}, std::nullopt, std::nullopt,
                     std::nullopt,        lts,          std::nullopt};
        EXPECT_EQ(cycle_from_raw(raw).lts, flag)
            << (lts ? flexible_text(*lts) : std::string("(absent)"));
    }
}

TEST(EolFeed, DocumentPaths) {
    EXPECT_EQ(eol_document_path(RuntimeKind::node), "/api/nodejs.json");
    EXPECT_EQ(eol_document_path(RuntimeKind::bun), "/api/bun.json");
    EXPECT_EQ(eol_document_path(RuntimeKind::deno), "/api/deno.json");
    EXPECT_EQ(eol_document_path(RuntimeKind::pnpm), std::nullopt);
    EXPECT_EQ(eol_document_path(RuntimeKind::yarn), std::nullopt);
}

}  // namespace
}  // namespace zavlin

namespace zavlin {
namespace {

TEST(EolFeed, DocumentsBecomeSchedules) {
    // The first element is an object with a numeric cycle and an unknown nested key, the second
    // uses null for absent values, and the third is the six-value array form.
    const auto schedule = parse_eol_document(R"([
        {"cycle": 22, "releaseDate": "2024-04-24", "support": false, "eol": "2027-04-30",
         "lts": "2024-10-29", "latest": "22.11.0", "extra": {"nested": [1, 2]}},
        {"cycle": "1.1", "support": null, "eol": 1.5, "lts": null},
        ["20", "2023-04-18", "2024-10-22", "2026-04-30", true, "20.18.0"]
    ])",
                                             "endoflife.date payload");
    ASSERT_TRUE(schedule) << schedule.error().message();
    ASSERT_EQ(schedule->cycles.size(), 3u);
    // Numeric values become text: cycle 22 becomes "22" here, and eol 1.5 becomes "1.5" below.
    EXPECT_EQ(schedule->cycles[0],
              (Cycle{"22", "2024-04-24", "false", "2027-04-30", true, "22.11.0"}));
    // Explicit nulls for support and lts read as absent, so active_until stays empty and lts is
    // false.
    EXPECT_EQ(schedule->cycles[1],
              (Cycle{"1.1", std::nullopt, std::nullopt, "1.5", false, std::nullopt}));
    EXPECT_EQ(schedule->cycles[2],
              (Cycle{"20", "2023-04-18", "2024-10-22", "2026-04-30", true, "20.18.0"}));
    // An empty array is a valid document with no cycles.
    EXPECT_TRUE(parse_eol_document("[]", "x")->cycles.empty());
}

TEST(EolFeed, BadDocumentsFailWithThePayloadName) {
    // Refused inputs: a missing or null cycle, an object cycle, an array eol, a repeated key, a
    // numeric latest (which takes only text), a top-level object, non-JSON, empty input and
    // trailing text.
    const std::string_view cases[] = {
        R"([{"releaseDate": "2024-04-24"}])",
        R"([{"cycle": null}])",
        R"([{"cycle": {"name": "22"}}])",
        R"([{"cycle": "22", "eol": ["2027"]}])",
        R"([{"cycle": "22", "cycle": "23"}])",
        R"([{"cycle": "22", "latest": 22}])",
        R"({"cycle": "22"})",
        R"(<html>not json</html>)",
        "",
        R"([{"cycle": "22"}] trailing)",
    };
    for (std::string_view text : cases) {
        const auto schedule = parse_eol_document(text, "endoflife.date payload");
        ASSERT_FALSE(schedule) << text;
        // Every failure is a Json error whose message starts with the name passed as `what`.
        ASSERT_TRUE(schedule.error().is<CoreError::Json>());
        EXPECT_TRUE(
            schedule.error().message().starts_with("could not parse endoflife.date payload: "))
            << schedule.error().message();
    }
    // An object where a Flexible is expected surfaces the Flexible reader's own message inside the
    // error.
    EXPECT_NE(parse_eol_document(R"([{"cycle": {}}])", "x")
                  .error()
                  .message()
                  .find("data did not match any variant of untagged enum Flexible"),
              std::string::npos);
}

}  // namespace
}  // namespace zavlin
