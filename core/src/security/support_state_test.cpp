/*
 * Checks the support classification against one fixed day, 2024-06-01, so every expected day count
 * can be worked out by hand. Table-driven cases build one cycle per row through the line helper
 * and compare whole SupportState values, day counts included. The name, version-matching and
 * latest-line queries each get their own cases.
 */
#include "security/support_state.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zavlin {
namespace {

using State = SupportState;

CalendarDate date(std::string_view text) {
    // The parse result is dereferenced, so only valid date texts may be passed.
    return *parse_iso_date(text);
}

Cycle line(std::string name, std::optional<std::string> security_until = std::nullopt,
           std::optional<std::string> active_until = std::nullopt) {
    Cycle cycle;
    cycle.cycle = std::move(name);
    cycle.security_until = std::move(security_until);
    cycle.active_until = std::move(active_until);
    return cycle;
}

TEST(SupportState, CycleDatesAroundTheEndOfSecuritySupport) {
    struct Case {
        std::optional<std::string> security_until;
        std::optional<std::string> active_until;
        SupportState expected;
    };
    // Counting from 2024-06-01, 2024-08-30 is 90 days on and is the last EolSoon day. 2024-08-31
    // is 91 days on, so it becomes Current or Maintenance{91}. 2023-06-01 is 366 days back because
    // of the 2024 leap day.
    const Case cases[] = {
        {"2024-05-31", std::nullopt, State::Eol{1}},
        {"2023-06-01", std::nullopt, State::Eol{366}},
        {"2024-06-01", std::nullopt, State::EolSoon{0}},
        {"2024-08-30", std::nullopt, State::EolSoon{90}},
        {"2024-08-30", "2024-01-01", State::EolSoon{90}},
        {"2024-08-31", std::nullopt, State::Current{}},
        {"2024-08-31", "2024-06-02", State::Current{}},
        {"2024-08-31", "2024-06-01", State::Maintenance{91}},
        {"2024-08-31", "2023-10-18", State::Maintenance{91}},
        // Only the first ten characters are read as a date.
        {"2024-04-30T00:00:00Z", std::nullopt, State::Eol{32}},
        {"2024-4-30", std::nullopt, State::Unknown{}},
        {"true", "2020-01-01", State::Unknown{}},
        {"true", std::nullopt, State::Unknown{}},
        {"false", "false", State::Current{}},
        {"false", std::nullopt, State::Current{}},
        {"false", "2024-05-01", State::Maintenance{k_no_end_days}},
        {std::nullopt, "2024-05-01", State::Maintenance{k_no_end_days}},
        {std::nullopt, "2024-06-02", State::Unknown{}},
        {std::nullopt, std::nullopt, State::Unknown{}},
        {"22", std::nullopt, State::Unknown{}},
    };
    const CalendarDate today = date("2024-06-01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.security_until.value_or("(none)") + " / " +
                     c.active_until.value_or("(none)"));
        // The name "20" does not affect support_state_for_cycle; only the two date fields vary
        // between rows.
        const Cycle cycle = line("20", c.security_until, c.active_until);
        EXPECT_EQ(support_state_for_cycle(cycle, today), c.expected);
        // is_current_cycle must agree with the full classification on every row.
        EXPECT_EQ(is_current_cycle(today, cycle), c.expected.is<State::Current>());
    }
}

TEST(SupportState, VersionPicksTheFirstMatchingLine) {
    const CalendarDate today = date("2024-06-01");
    // Major 20 hits the first "20" entry, which ended 2024-05-01 and gives Eol{31}, even though a
    // later "20" runs to 2030.
    const std::vector<Cycle> node = {line("22", "2027-04-30"), line("21", "2024-06-01"),
                                     line("20", "2024-05-01"), line("20", "2030-01-01")};
    // For 1.1, the "1.2" entry is skipped on its minor, and "1.1", ending the next day, gives
    // EolSoon{1}; no entry has minor 3.
    const std::vector<Cycle> bun = {line("1.2", "2024-06-03"), line("1.1", "2024-06-02")};
    // "1.x" has a non-numeric minor, so it matches 1.7 before the bare "1" entry is reached.
    const std::vector<Cycle> wildcard = {line("1.x", "2024-06-04"), line("1", "2020-01-01")};
    struct Case {
        const std::vector<Cycle>* cycles;
        std::uint64_t major;
        std::uint64_t minor;
        SupportState expected;
    };
    const std::vector<Cycle> none;
    const Case cases[] = {
        {&node, 20, 11, State::Eol{31}},  {&node, 21, 0, State::EolSoon{0}},
        {&node, 22, 3, State::Current{}}, {&node, 18, 0, State::Unknown{}},
        {&bun, 1, 1, State::EolSoon{1}},  {&bun, 1, 2, State::EolSoon{2}},
        {&bun, 1, 3, State::Unknown{}},   {&wildcard, 1, 7, State::EolSoon{3}},
        {&none, 20, 0, State::Unknown{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EQ(support_state_for_version(*c.cycles, c.major, c.minor, today), c.expected);
    }
}

TEST(SupportState, CycleNumberReadsOnlyWholeNumbers) {
    // The sign, the blank and the "v" each make the name unreadable, so each gives 0, the same as
    // "0" itself.
    const std::pair<std::string, std::uint64_t> cases[] = {
        {"22", 22}, {"1.1", 0}, {"", 0}, {"-1", 0}, {"+3", 0}, {" 4", 0}, {"v20", 0}, {"0", 0}};
    for (const auto& [name, number] : cases) EXPECT_EQ(cycle_number(line(name)), number) << name;
}

TEST(SupportState, LatestCurrentLineHasTheHighestNumber) {
    const CalendarDate today = date("2024-06-01");
    // "23" ends in nine days and so is EolSoon, not current, which leaves "22" as the highest
    // current line.
    const std::vector<Cycle> node = {line("23", "2024-06-10"), line("22", "2027-04-30"),
                                     line("21", "2025-04-01"), line("20", "2026-04-30")};
    ASSERT_NE(latest_current_cycle(node, today), nullptr);
    EXPECT_EQ(latest_current_cycle(node, today)->cycle, "22");

    // Names that are not whole numbers all count as 0: the last of them wins.
    const std::vector<Cycle> bun = {line("1.2", "2030-01-01"), line("1.1", "2030-01-01"),
                                    line("1.0", "2020-01-01")};
    EXPECT_EQ(latest_current_cycle(bun, today)->cycle, "1.1");

    // The only line ended in 2020, so nothing is current.
    const std::vector<Cycle> ended = {line("18", "2020-01-01")};
    EXPECT_EQ(latest_current_cycle(ended, today), nullptr);
}

TEST(SupportState, Names) {
    EXPECT_EQ(support_state_name(State::Current{}), "current");
    EXPECT_EQ(support_state_name(State::Maintenance{3}), "maintenance");
    EXPECT_EQ(support_state_name(State::EolSoon{3}), "eol-soon");
    EXPECT_EQ(support_state_name(State::Eol{3}), "eol");
    EXPECT_EQ(support_state_name(State::Unknown{}), "unknown");
}

}  // namespace
}  // namespace zavlin
