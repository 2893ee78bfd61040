/*
 * Registers `JsonRecord` specializations for the four dashboard types. Each specialization pairs a
 * record name with a tuple of `json_field` entries, and each entry binds a JSON key to a member
 * pointer. The expected output in dashboard_view_test lists the keys in this tuple order, with
 * "projects" first and "stale_cache" last, and it leaves out optional members that hold no value.
 * `DashboardView`'s `headline`, `timeline` and `families` members have the other three types, so
 * serializing a dashboard also uses their specializations.
 */
#pragma once
// The JSON forms of the dashboard (written only; absent optional keys are left out):
// - DashboardView: "projects", "active_projects", "projects_at_risk", "versions_at_risk",
//   "critical", "high", "eol_versions", "headline", "timeline", "families", "data_age",
//   "data_error", "needs_scan", "shims_installed", "configured", "stale_cache".
// - HeadlineView: "title", "detail", "command", "severity", "also_set_default".
// - TimelineEntry: "runtime", "version", "state", "days_left", "projects".
// - FamilySummary: "runtime", "installed", "default".

#include <string_view>
#include <tuple>

#include "util/json_record.hpp"
#include "view/dashboard_view.hpp"

namespace zavlin {

template <>
struct JsonRecord<HeadlineView> {
    static constexpr std::string_view name = "HeadlineView";
    static constexpr auto fields = std::tuple{
        json_field("title", &HeadlineView::title),
        json_field("detail", &HeadlineView::detail),
        json_field("command", &HeadlineView::command),
        json_field("severity", &HeadlineView::severity),
        json_field("also_set_default", &HeadlineView::also_set_default),
    };
};

template <>
struct JsonRecord<TimelineEntry> {
    static constexpr std::string_view name = "TimelineEntry";
    // The test's compact output for a "current" entry has no "days_left", so this optional field
    // is left out when it is empty.
    static constexpr auto fields = std::tuple{
        json_field("runtime", &TimelineEntry::runtime),
        json_field("version", &TimelineEntry::version),
        json_field("state", &TimelineEntry::state),
        json_field("days_left", &TimelineEntry::days_left),
        json_field("projects", &TimelineEntry::projects),
    };
};

template <>
struct JsonRecord<FamilySummary> {
    static constexpr std::string_view name = "FamilySummary";
    // The JSON key "default" differs from the member `default_version`, and the test output
    // compares the key text exactly.
    static constexpr auto fields = std::tuple{
        json_field("runtime", &FamilySummary::runtime),
        json_field("installed", &FamilySummary::installed),
        json_field("default", &FamilySummary::default_version),
    };
};

template <>
struct JsonRecord<DashboardView> {
    static constexpr std::string_view name = "DashboardView";
    // Sixteen entries, one for each `DashboardView` member. Their order is the order of the keys
    // in the written JSON that the tests compare.
    static constexpr auto fields = std::tuple{
        json_field("projects", &DashboardView::projects),
        json_field("active_projects", &DashboardView::active_projects),
        json_field("projects_at_risk", &DashboardView::projects_at_risk),
        json_field("versions_at_risk", &DashboardView::versions_at_risk),
        json_field("critical", &DashboardView::critical),
        json_field("high", &DashboardView::high),
        json_field("eol_versions", &DashboardView::eol_versions),
        json_field("headline", &DashboardView::headline),
        json_field("timeline", &DashboardView::timeline),
        json_field("families", &DashboardView::families),
        json_field("data_age", &DashboardView::data_age),
        json_field("data_error", &DashboardView::data_error),
        json_field("needs_scan", &DashboardView::needs_scan),
        json_field("shims_installed", &DashboardView::shims_installed),
        json_field("configured", &DashboardView::configured),
        json_field("stale_cache", &DashboardView::stale_cache),
    };
};

}  // namespace zavlin
