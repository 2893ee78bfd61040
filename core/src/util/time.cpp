/*
 * Converts between time points, calendar dates and their text forms on top of std::chrono's
 * calendar types. The parsers read through read_digits and read_char, which advance a shared
 * position only when they succeed; parse_rfc3339 then requires that the whole text was used.
 * Formatting splits a time at its UTC midnight. Dates count whole days from 1970-01-01, so day
 * differences and Julian day numbers are plain arithmetic on that count.
 */
#include "util/time.hpp"

#include <fmt/format.h>

namespace zavlin {
namespace chr = std::chrono;
namespace {

// The Julian day number of 1970-01-01.
constexpr std::int64_t k_unix_epoch_jdn = 2440588;

// Reads exactly `width` ASCII digits at `*pos`, advancing past them.
std::optional<int> read_digits(std::string_view text, std::size_t* pos, std::size_t width) {
    // With widths of two or four digits, `value` stays far from overflow; on any failure `*pos` is
    // left where it was.
    if (text.size() < *pos + width) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[*pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    *pos += width;
    return value;
}

bool read_char(std::string_view text, std::size_t* pos, std::string_view accepted) {
    if (*pos >= text.size() || accepted.find(text[*pos]) == std::string_view::npos) return false;
    ++*pos;
    return true;
}

// "YYYY-MM-DD" at `*pos`, a real calendar date.
std::optional<CalendarDate> read_date(std::string_view text, std::size_t* pos) {
    const auto year = read_digits(text, pos, 4);
    if (!year || !read_char(text, pos, "-")) return std::nullopt;
    const auto month = read_digits(text, pos, 2);
    if (!month || !read_char(text, pos, "-")) return std::nullopt;
    const auto day = read_digits(text, pos, 2);
    if (!day) return std::nullopt;
    const chr::year_month_day ymd{chr::year{*year}, chr::month{static_cast<unsigned>(*month)},
                                  chr::day{static_cast<unsigned>(*day)}};
    // ok() rejects dates the calendar lacks, such as month 00 or 2023-02-29.
    if (!ymd.ok()) return std::nullopt;
    return CalendarDate{ymd};
}

}  // namespace

TimePoint system_now() {
    return chr::system_clock::now();
}

Clock fixed_clock(TimePoint at) {
    // The time is captured by value, so every call of the clock returns the same instant.
    return [at] { return at; };
}

std::optional<std::string> format_rfc3339_utc(TimePoint time) {
    // This uses floor, not truncation, so a time before 1970 falls in its own earlier day and
    // `time - day` is never negative.
    const CalendarDate day = chr::floor<chr::days>(time);
    const chr::year_month_day ymd{day};
    const int year = static_cast<int>(ymd.year());
    if (year < 0 || year > 9999) return std::nullopt;
    const chr::hh_mm_ss clock_time{chr::floor<chr::nanoseconds>(time - day)};
    std::string text =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, static_cast<unsigned>(ymd.month()),
                    static_cast<unsigned>(ymd.day()), clock_time.hours().count(),
                    clock_time.minutes().count(), clock_time.seconds().count());
    if (const auto nanos = clock_time.subseconds().count(); nanos != 0) {
        std::string fraction = fmt::format("{:09}", nanos);
        // Worked: half a second prints as 500000000, and cutting the trailing zeros leaves ".5".
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += '.';
        text += fraction;
    }
    text += 'Z';
    return text;
}

std::optional<TimePoint> parse_rfc3339(std::string_view text) {
    std::size_t pos = 0;
    const auto date = read_date(text, &pos);
    if (!date || !read_char(text, &pos, "Tt")) return std::nullopt;
    const auto hour = read_digits(text, &pos, 2);
    if (!hour || *hour > 23 || !read_char(text, &pos, ":")) return std::nullopt;
    const auto minute = read_digits(text, &pos, 2);
    if (!minute || *minute > 59 || !read_char(text, &pos, ":")) return std::nullopt;
    // 60 is a leap second; it is counted as the first second of the next minute.
    const auto second = read_digits(text, &pos, 2);
    if (!second || *second > 60) return std::nullopt;

    chr::nanoseconds fraction{0};
    if (read_char(text, &pos, ".")) {
        std::int64_t nanos = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits past the ninth are still consumed but dropped, so the fraction is cut, not
            // rounded.
            if (digits < 9) nanos = nanos * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        // Pads to nanoseconds: ".25" reads 25 over two digits and becomes 250000000.
        for (std::size_t i = digits; i < 9; ++i) nanos *= 10;
        fraction = chr::nanoseconds{nanos};
    }

    chr::minutes offset{0};
    if (!read_char(text, &pos, "Zz")) {
        // The sign is noted before read_char consumes it.
        const bool behind = pos < text.size() && text[pos] == '-';
        if (!read_char(text, &pos, "+-")) return std::nullopt;
        const auto off_hour = read_digits(text, &pos, 2);
        if (!off_hour || *off_hour > 23 || !read_char(text, &pos, ":")) return std::nullopt;
        const auto off_minute = read_digits(text, &pos, 2);
        if (!off_minute || *off_minute > 59) return std::nullopt;
        offset = chr::hours{*off_hour} + chr::minutes{*off_minute};
        if (behind) offset = -offset;
    }
    if (pos != text.size()) return std::nullopt;

    const auto local = chr::sys_time<chr::nanoseconds>{*date} + chr::hours{*hour} +
                       chr::minutes{*minute} + chr::seconds{*second} + fraction;
    // Subtracting the offset gives UTC: 10:00:00+02:00 becomes 08:00:00Z, and an offset of -05:00
    // adds five hours.
    return chr::time_point_cast<TimePoint::duration>(local - offset);
}

CalendarDate utc_date(TimePoint time) {
    return chr::floor<chr::days>(time);
}

CalendarDate today_utc() {
    return utc_date(system_now());
}

CalendarDate today_utc(const Clock& clock) {
    return utc_date(clock());
}

std::optional<CalendarDate> parse_iso_date(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    // A tenth byte that splits a multi-byte character does not end a date.
    if (text.size() > 10 && (static_cast<unsigned char>(text[10]) & 0xC0) == 0x80)
        return std::nullopt;
    // Only the first ten bytes go to read_date, so trailing text such as a time of day is ignored.
    std::size_t pos = 0;
    return read_date(text.substr(0, 10), &pos);
}

std::string format_iso_date(CalendarDate date) {
    const chr::year_month_day ymd{date};
    const int year = static_cast<int>(ymd.year());
    const unsigned month = static_cast<unsigned>(ymd.month());
    const unsigned day = static_cast<unsigned>(ymd.day());
    if (year >= 0 && year <= 9999) return fmt::format("{:04}-{:02}-{:02}", year, month, day);
    // {:+05} always writes the sign and pads to at least five characters, so -1 prints "-0001" and
    // 10000 prints "+10000".
    return fmt::format("{:+05}-{:02}-{:02}", year, month, day);
}

std::int64_t days_between(CalendarDate from, CalendarDate to) {
    return (to - from).count();
}

std::int64_t days_elapsed(CalendarDate date, CalendarDate today) {
    const std::int64_t days = days_between(date, today);
    // Clamps at zero: a date three days ahead gives 0, not -3.
    return days < 0 ? 0 : days;
}

std::int64_t julian_day_number(CalendarDate date) {
    // 1970-01-01 has a count of 0 and gives 2440588; 1970-01-02 gives 2440589.
    return date.time_since_epoch().count() + k_unix_epoch_jdn;
}

CalendarDate from_julian_day_number(std::int64_t jdn) {
    return CalendarDate{chr::days{jdn - k_unix_epoch_jdn}};
}

TimePoint file_time_to_system(std::filesystem::file_time_type time) {
    // file_clock::to_sys moves the time onto the system clock's epoch, and the cast brings it to
    // TimePoint's tick.
    return chr::time_point_cast<TimePoint::duration>(chr::file_clock::to_sys(time));
}

}  // namespace zavlin
