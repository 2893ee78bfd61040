#include "model/activity.hpp"

#include <algorithm>

namespace zavlin {
namespace {

using std::chrono::year_month_day;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

unsigned digits(std::string_view text) {
    unsigned value = 0;
    for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

// Whole days from `date` to `today`, never below 0.
std::int64_t days_until(year_month_day date, year_month_day today) {
    const auto days = (std::chrono::sys_days(today) - std::chrono::sys_days(date)).count();
    return std::max<std::int64_t>(days, 0);
}

std::optional<year_month_day> date_of(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return parse_iso_date(*text);
}

}  // namespace

std::optional<year_month_day> parse_iso_date(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    // A byte of the form 10xxxxxx continues a UTF-8 character that began before it.
    if (text.size() > 10 && (static_cast<unsigned char>(text[10]) & 0xC0) == 0x80)
        return std::nullopt;
    const std::string_view head = text.substr(0, 10);
    for (std::size_t i = 0; i < head.size(); ++i) {
        const bool dash_place = i == 4 || i == 7;
        if (dash_place ? head[i] != '-' : !is_digit(head[i])) return std::nullopt;
    }
    const year_month_day date{std::chrono::year(static_cast<int>(digits(head.substr(0, 4)))),
                              std::chrono::month(digits(head.substr(5, 2))),
                              std::chrono::day(digits(head.substr(8, 2)))};
    if (!date.ok()) return std::nullopt;
    return date;
}

year_month_day today_utc() {
    return year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}

std::optional<std::int64_t> days_since_last_commit(const std::optional<GitInfo>& git,
                                                   year_month_day today) {
    if (!git) return std::nullopt;
    const auto date = date_of(git->last_commit_date);
    if (!date) return std::nullopt;
    return days_until(*date, today);
}

bool active_within_days(const std::optional<GitInfo>& git,
                        const std::optional<std::string>& last_modified, year_month_day today,
                        std::int64_t days) {
    if (const auto since_commit = days_since_last_commit(git, today)) return *since_commit <= days;
    if (const auto modified = date_of(last_modified)) return days_until(*modified, today) <= days;
    return false;
}

}  // namespace zavlin
