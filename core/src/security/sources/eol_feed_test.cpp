#include "security/sources/eol_feed.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(EolFeed, FlexibleTextForms) {
    const std::pair<Flexible, std::string_view> cases[] = {
        {{true}, "true"},       {{false}, "false"},        {{std::string("22")}, "22"},
        {{std::string("")}, ""}, {{22.0}, "22"},           {{1.5}, "1.5"},
        {{0.1}, "0.1"},         {{-3.0}, "-3"},            {{1e21}, "1000000000000000000000"},
        {{1e-7}, "0.0000001"},  {{2024.0}, "2024"},
    };
    for (const auto& [flexible, text] : cases) EXPECT_EQ(flexible_text(flexible), text) << text;
}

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

    const Cycle bare = cycle_from_raw(RawCycle{.cycle = {std::string("1.1")}});
    EXPECT_EQ(bare, Cycle{.cycle = "1.1"});
}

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
        RawCycle raw{.cycle = {std::string("20")}, .lts = lts};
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
