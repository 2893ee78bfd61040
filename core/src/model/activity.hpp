#pragma once
// Calendar dates stored as YYYY-MM-DD text, and whether a project was worked on lately.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/git_info.hpp"

namespace zavlin {

// The window, in days, within which the views, the audit and the dashboard count a project active.
inline constexpr std::int64_t k_activity_window_days = 90;

// The date in the first ten bytes of `text` (four-digit year, two-digit month and day, "-"
// between); later bytes are ignored, so an RFC 3339 time gives its date. None when the text is
// shorter, the tenth byte splits a UTF-8 character, or the date is not on the calendar.
std::optional<std::chrono::year_month_day> parse_iso_date(std::string_view text);

// Today's date in UTC from the system clock.
std::chrono::year_month_day today_utc();

// Whole days from the last commit's date to `today`, 0 for a date in the future; none without git
// details, without a date, or with a date that parse_iso_date rejects.
std::optional<std::int64_t> days_since_last_commit(const std::optional<GitInfo>& git,
                                                   std::chrono::year_month_day today);

// True when the last commit, or failing a usable commit date the `last_modified` date, lies at
// most `days` days before `today` (future dates count as today); false when neither date is usable.
bool active_within_days(const std::optional<GitInfo>& git,
                        const std::optional<std::string>& last_modified,
                        std::chrono::year_month_day today, std::int64_t days);

}  // namespace zavlin
