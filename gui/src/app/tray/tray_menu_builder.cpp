/*
 * Turns a snapshot of the home folder, or the reason it could not be read, into a TrayMenuModel.
 * compose_tray_menu adds one family_submenu per family that has installed versions, then the
 * security line from security_line with a critical-count title, then the fixed tail.
 * build_tray_menu feeds it read_tray_snapshot's result. findings_label and count_findings_at_least
 * supply the security line's wording and counts.
 */
#include "app/tray/tray_menu_builder.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zavlin::gui {
namespace {

TrayMenuEntry family_submenu(const TrayFamily& family) {
    const std::string_view name = runtime_kind_name(family.kind);
    std::vector<TrayMenuEntry> items;
    for (const Version& version : family.installed) {
        const std::string text = version_to_string(version);
        // The default is compared as text with each version's string. A range like "20", or a
        // default that is not installed, checks nothing.
        const bool checked = family.configured_default == text;
        // Three spaces stand where the check mark is, so the versions line up.
        items.push_back(TrayMenuEntry::item(
            fmt::format("{}{}@{}", k_tray_switch_prefix, name, text),
            checked ? fmt::format("✓ {}", text) : fmt::format("   {}", text), !checked));
    }
    std::string title = family.configured_default
                            ? fmt::format("{} {}", name, *family.configured_default)
                            : fmt::format("{} (no default)", name);
    return TrayMenuEntry::submenu(std::move(title), std::move(items));
}

std::string security_line(std::span<const Finding> findings, std::size_t critical) {
    // Checked in order: critical, then non-dormant, then any. With critical_anywhere, dormant and
    // active findings where two carry a critical advisory, critical is 2, giving "⚠ 2 findings
    // critical".
    if (critical != 0) return fmt::format("⚠ {} critical", findings_label(critical));
    const auto review = static_cast<std::size_t>(std::count_if(
        findings.begin(), findings.end(),
        [](const Finding& finding) { return finding.priority != FindingPriority::dormant; }));
    // Dormant findings are left out here. A losing_support_soon finding plus a dormant high one
    // gives "1 finding to review".
    if (review != 0) return fmt::format("{} to review", findings_label(review));
    if (!findings.empty()) return fmt::format("{}, none urgent", findings_label(findings.size()));
    return "No security findings";
}

}  // namespace

TrayMenuModel compose_tray_menu(const Expected<TraySnapshot, std::string>& snapshot) {
    TrayMenuModel model;
    if (!snapshot) {
        model.entries.push_back(TrayMenuEntry::item(
            k_tray_open, fmt::format("zavlin is not set up: {}", snapshot.error())));
    } else {
        // Families keep the snapshot's order. A family with a default but nothing installed gets
        // no submenu.
        for (const TrayFamily& family : snapshot->families)
            if (!family.installed.empty()) model.entries.push_back(family_submenu(family));
        // The placeholder appears only when no family produced a submenu.
        if (model.entries.empty())
            model.entries.push_back(
                TrayMenuEntry::item(k_tray_open, "No runtimes installed — open zavlin"));
        // No report drops both the separator and the line. A report with no findings still shows
        // "No security findings".
        if (snapshot->findings) {
            const std::size_t critical =
                count_findings_at_least(*snapshot->findings, Severity::critical);
            model.entries.push_back(TrayMenuEntry::separator());
            model.entries.push_back(
                TrayMenuEntry::item(k_tray_audit, security_line(*snapshot->findings, critical)));
            // The title counts critical findings by severity alone, whatever their priority: two
            // critical findings give "2!".
            if (critical != 0) model.title = fmt::format("{}!", critical);
        }
    }
    // The tail is added on both branches, including the not-set-up one.
    model.entries.push_back(TrayMenuEntry::separator());
    model.entries.push_back(TrayMenuEntry::item(k_tray_open, "Open zavlin"));
    model.entries.push_back(TrayMenuEntry::item(k_tray_quit, "Quit"));
    return model;
}

TrayMenuModel build_tray_menu() {
    return compose_tray_menu(read_tray_snapshot());
}

std::string findings_label(std::size_t count) {
    // Only 1 is singular; 0 gives "0 findings".
    return count == 1 ? std::string("1 finding") : fmt::format("{} findings", count);
}

std::size_t count_findings_at_least(std::span<const Finding> findings, Severity severity) {
    return static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(), [severity](const Finding& finding) {
            // Relies on Severity ordering, with each finding judged by its highest advisory
            // severity.
            return finding_highest_severity(finding) >= severity;
        }));
}

}  // namespace zavlin::gui
