#pragma once
// Times and calendar dates: RFC 3339 text, YYYY-MM-DD dates with whole-day arithmetic in the
// proleptic Gregorian calendar, and the clock through which "now" is read.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zavlin {

using TimePoint = std::chrono::system_clock::time_point;
// A calendar date without time or zone: whole days since 1970-01-01.
using CalendarDate = std::chrono::sys_days;

// Where "now" comes from; code that asks for the time takes one so that tests can fix it.
using Clock = std::function<TimePoint()>;
// The system clock.
TimePoint system_now();
// A clock that always answers `at`.
Clock fixed_clock(TimePoint at);

// "YYYY-MM-DDTHH:MM:SSZ" in UTC, with "." and the fraction of the second when it is not zero
// (trailing zeros dropped); none for a year outside 0000-9999.
std::optional<std::string> format_rfc3339_utc(TimePoint time);
// An RFC 3339 date-time ("T" or "t", an optional fraction, then "Z", "z" or "+hh:mm"/"-hh:mm"),
// converted to UTC; digits beyond nanoseconds are cut off; none for anything else.
std::optional<TimePoint> parse_rfc3339(std::string_view text);

// The UTC calendar date of a time.
CalendarDate utc_date(TimePoint time);
// Today's date in UTC by the system clock, or by `clock`.
CalendarDate today_utc();
CalendarDate today_utc(const Clock& clock);

// The first ten bytes as four-digit year, "-", two-digit month, "-", two-digit day forming a
// real date; later bytes are ignored ("2024-05-01T09:30:00Z" gives 2024-05-01); none otherwise.
std::optional<CalendarDate> parse_iso_date(std::string_view text);
// "YYYY-MM-DD" (a year outside 0000-9999 is written with its sign, as in "+10000-01-01").
std::string format_iso_date(CalendarDate date);

// `to` minus `from` in whole days; negative when `to` is earlier.
std::int64_t days_between(CalendarDate from, CalendarDate to);
// Whole days from `date` to `today`, 0 when `date` lies in the future.
std::int64_t days_elapsed(CalendarDate date, CalendarDate today);

// The Julian day number of a date (2440588 for 1970-01-01), and back.
std::int64_t julian_day_number(CalendarDate date);
CalendarDate from_julian_day_number(std::int64_t jdn);

// A file time (modification time from std::filesystem) on the system clock.
TimePoint file_time_to_system(std::filesystem::file_time_type time);

}  // namespace zavlin
