#include "util/time.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

namespace chr = std::chrono;
using namespace std::chrono_literals;

CalendarDate ymd(int y, unsigned m, unsigned d) {
    return CalendarDate{chr::year{y} / chr::month{m} / chr::day{d}};
}

TimePoint at(CalendarDate day, chr::nanoseconds since_midnight) {
    return chr::time_point_cast<TimePoint::duration>(chr::sys_time<chr::nanoseconds>{day} +
                                                     since_midnight);
}

TEST(Time, FormatsRfc3339InUtc) {
    struct Case {
        TimePoint time;
        const char* text;
    };
    const Case cases[] = {
        {at(ymd(2024, 5, 1), 12h), "2024-05-01T12:00:00Z"},
        {at(ymd(2024, 5, 1), 12h + 500ms), "2024-05-01T12:00:00.5Z"},
        {at(ymd(2024, 5, 1), 9h + 30min + 1s + 123456789ns), "2024-05-01T09:30:01.123456789Z"},
        {at(ymd(2024, 5, 1), 40us), "2024-05-01T00:00:00.00004Z"},
        {at(ymd(1970, 1, 1), 0s), "1970-01-01T00:00:00Z"},
        {at(ymd(1970, 1, 1), -1s), "1969-12-31T23:59:59Z"},
        {at(ymd(2024, 2, 29), 23h + 59min + 59s), "2024-02-29T23:59:59Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_rfc3339_utc(c.time), std::optional<std::string>(c.text));
        EXPECT_EQ(parse_rfc3339(c.text), c.time) << c.text;
    }
}

TEST(Time, ParsesRfc3339WithOffsets) {
    struct Case {
        const char* text;
        std::optional<TimePoint> time;
    };
    const TimePoint noon = at(ymd(2024, 5, 1), 12h);
    const Case cases[] = {
        {"2024-05-01T12:00:00Z", noon},
        {"2024-05-01t12:00:00z", noon},
        {"2024-05-01T14:00:00+02:00", noon},
        {"2024-05-01T06:30:00-05:30", noon},
        {"2024-05-01T12:00:00-00:00", noon},
        {"2024-05-02T01:30:00+13:30", noon},                        // the day before in UTC
        {"2024-05-01T12:00:00.123456789123Z", noon + 123456789ns},  // cut at nanoseconds
        {"2024-12-31T23:59:60Z", at(ymd(2025, 1, 1), 0s)},          // leap second
        {"2024-05-01 12:00:00Z", std::nullopt},
        {"2024-05-01T12:00:00", std::nullopt},
        {"2024-05-01T12:00:00+0200", std::nullopt},
        {"2024-05-01T12:00:00.Z", std::nullopt},
        {"2024-05-01T12:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-02-30T12:00:00Z", std::nullopt},
        {"2024-05-01T12:00:00Zx", std::nullopt},
        {"2024-05-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_rfc3339(c.text), c.time) << c.text;
}

TEST(Time, ParsesIsoDatesFromTheFirstTenBytes) {
    struct Case {
        std::string text;
        std::optional<CalendarDate> date;
    };
    const Case cases[] = {
        {"2024-05-01", ymd(2024, 5, 1)},
        {"2024-05-01T09:30:00Z", ymd(2024, 5, 1)},
        {"2024-02-29", ymd(2024, 2, 29)},
        {"2024-05-01\xC3\xA9", ymd(2024, 5, 1)},
        {"0000-01-01", ymd(0, 1, 1)},
        {"2023-02-29", std::nullopt},
        {"2024-02-30", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-4-30", std::nullopt},
        {"2024-05-0", std::nullopt},  // nine characters
        {"2024/05/01", std::nullopt},
        {"+024-05-01", std::nullopt},
        {"2024-05-01\x80", std::nullopt},  // the eleventh byte continues a character
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_iso_date(c.text), c.date) << c.text;
}

TEST(Time, FormatsIsoDates) {
    EXPECT_EQ(format_iso_date(ymd(2024, 5, 1)), "2024-05-01");
    EXPECT_EQ(format_iso_date(ymd(987, 12, 31)), "0987-12-31");
    EXPECT_EQ(format_iso_date(ymd(10000, 1, 1)), "+10000-01-01");
    EXPECT_EQ(format_iso_date(ymd(-1, 1, 1)), "-0001-01-01");
}

TEST(Time, CountsWholeDays) {
    struct Case {
        CalendarDate from;
        CalendarDate to;
        std::int64_t between;
        std::int64_t elapsed;
    };
    const Case cases[] = {
        {ymd(2024, 6, 1), ymd(2024, 8, 30), 90, 90},
        {ymd(2024, 2, 28), ymd(2024, 3, 1), 2, 2},
        {ymd(2023, 2, 28), ymd(2023, 3, 1), 1, 1},
        {ymd(2023, 12, 31), ymd(2024, 12, 31), 366, 366},
        {ymd(2024, 6, 2), ymd(2024, 6, 1), -1, 0},  // a date in the future
        {ymd(2024, 6, 1), ymd(2024, 6, 1), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(days_between(c.from, c.to), c.between) << format_iso_date(c.from);
        EXPECT_EQ(days_elapsed(c.from, c.to), c.elapsed) << format_iso_date(c.from);
    }
}

TEST(Time, JulianDayNumbers) {
    struct Case {
        CalendarDate date;
        std::int64_t jdn;
    };
    const Case cases[] = {
        {ymd(1970, 1, 1), 2440588},
        {ymd(2000, 1, 1), 2451545},
        {ymd(1858, 11, 17), 2400001},
        {ymd(-4713, 11, 24), 0},  // proleptic Gregorian start of the count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(julian_day_number(c.date), c.jdn) << format_iso_date(c.date);
        EXPECT_EQ(from_julian_day_number(c.jdn), c.date) << c.jdn;
    }
}

TEST(Time, TodayComesFromTheClock) {
    EXPECT_EQ(today_utc(fixed_clock(at(ymd(2024, 5, 1), 23h + 59min + 59s))), ymd(2024, 5, 1));
    EXPECT_EQ(today_utc(fixed_clock(at(ymd(2024, 5, 2), 0s))), ymd(2024, 5, 2));
    EXPECT_EQ(today_utc(fixed_clock(at(ymd(1970, 1, 1), -1ns))), ymd(1969, 12, 31));
    const auto late_evening_west = parse_rfc3339("2024-05-01T23:30:00-02:00");
    ASSERT_TRUE(late_evening_west);
    EXPECT_EQ(utc_date(*late_evening_west), ymd(2024, 5, 2));
    // The real clock answers something after this code was written.
    EXPECT_GT(today_utc(), ymd(2024, 1, 1));
}

TEST(Time, FileTimesMapToTheSystemClock) {
    const TimePoint t = at(ymd(2024, 5, 1), 12h + 250ms);
    EXPECT_EQ(file_time_to_system(chr::file_clock::from_sys(t)), t);
}

}  // namespace
}  // namespace zavlin
