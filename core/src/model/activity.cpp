/*
 * Measures how recently a project was worked on from dates kept as text, parsing each with
 * parse_iso_date and counting whole days up to the caller's today.
 */
#include "model/activity.hpp"

namespace zavlin {
namespace {

std::optional<CalendarDate> date_of(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return parse_iso_date(*text);
}

}  // namespace

std::optional<std::int64_t> days_since_last_commit(const std::optional<GitInfo>& git, CalendarDate today) {
    if (!git) return std::nullopt;
    const auto date = date_of(git->last_commit_date);
    if (!date) return std::nullopt;
    return days_elapsed(*date, today);
}

bool active_within_days(const std::optional<GitInfo>& git, const std::optional<std::string>& last_modified,
                        CalendarDate today, std::int64_t days) {
    // A usable commit date decides on its own, even when last_modified is more recent.
    // last_modified counts only when the commit date is missing or does not parse.
    if (const auto since_commit = days_since_last_commit(git, today)) return *since_commit <= days;
    if (const auto modified = date_of(last_modified)) return days_elapsed(*modified, today) <= days;
    return false;
}

}  // namespace zavlin
