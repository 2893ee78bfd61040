#pragma once
// Calendar dates stored as YYYY-MM-DD text, and whether a project was worked on lately.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/git_info.hpp"
#include "util/time.hpp"

namespace zavlin {

// The window, in days, within which the views, the audit and the dashboard count a project active.
inline constexpr std::int64_t k_activity_window_days = 90;

// Whole days from the last commit's date to `today`, 0 for a date in the future; none without git
// details, without a date, or with a date that is not YYYY-MM-DD.
std::optional<std::int64_t> days_since_last_commit(const std::optional<GitInfo>& git,
                                                   CalendarDate today);

// True when the last commit, or failing a usable commit date the `last_modified` date, lies at
// most `days` days before `today` (future dates count as today); false when neither date is usable.
bool active_within_days(const std::optional<GitInfo>& git,
                        const std::optional<std::string>& last_modified,
                        CalendarDate today, std::int64_t days);

}  // namespace zavlin
