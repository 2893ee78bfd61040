/*
 * Turns a release line's security-end and active-end texts, together with a given day, into one of
 * SupportState's five alternatives. It then builds on that classification to match a major and
 * minor against cycle names, and to find the current line with the highest whole-number name.
 * Every query re-derives the state from the cycle's texts, and nothing is kept between calls.
 */
#include "security/support_state.hpp"

#include <charconv>
#include <string_view>

namespace zavlin {
namespace {

// An unsigned decimal number that fills the whole text (no sign, no blanks).
std::optional<std::uint64_t> read_unsigned(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // end must reach the end of the text, so "20.11" gives nothing rather than 20; from_chars also
    // refuses a sign, a leading blank and values past uint64.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<CalendarDate> read_date(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return parse_iso_date(*text);
}

// What a line whose security support never ends is worth, given whether active support ended.
SupportState without_end(bool active_ended, SupportState otherwise) {
    if (active_ended) return SupportState::Maintenance{k_no_end_days};
    return otherwise;
}

}  // namespace

std::string_view support_state_name(const SupportState& state) {
    // The index follows the declaration order of SupportState::Variant, so reordering that variant
    // changes the names given here.
    switch (state.value().index()) {
        case 0:
            return "current";
        case 1:
            return "maintenance";
        case 2:
            return "eol-soon";
        case 3:
            return "eol";
        default:
            return "unknown";
    }
}

SupportState support_state_for_version(std::span<const Cycle> cycles, std::uint64_t major,
                                       std::uint64_t minor, CalendarDate today) {
    for (const Cycle& cycle : cycles) {
        const std::string_view name = cycle.cycle;
        const std::size_t dot = name.find('.');
        // Without a dot, substr(0, npos) keeps the whole name; a major piece that is not a number
        // gives nothing, which never equals major.
        if (read_unsigned(name.substr(0, dot)) != major) continue;
        // A second piece that is not a number ("1.x") matches every minor.
        if (dot != std::string_view::npos) {
            const std::string_view rest = name.substr(dot + 1);
            const auto line_minor = read_unsigned(rest.substr(0, rest.find('.')));
            if (line_minor && *line_minor != minor) continue;
        }
        // The first match wins, so a later entry with the same name is never looked at.
        return support_state_for_cycle(cycle, today);
    }
    return SupportState::Unknown{};
}

SupportState support_state_for_cycle(const Cycle& cycle, CalendarDate today) {
    const auto active_end = read_date(cycle.active_until);
    // An active end that falls on today already counts as ended.
    const bool active_ended = active_end && *active_end <= today;

    if (const auto security_end = read_date(cycle.security_until)) {
        const std::int64_t days = days_between(today, *security_end);
        if (days <= -1) return SupportState::Eol{-days};
        // This is checked before active_ended, so a line within k_eol_soon_days of its security
        // end shows as EolSoon even after active support ended.
        if (days <= k_eol_soon_days) return SupportState::EolSoon{days};
        if (active_ended) return SupportState::Maintenance{days};
        return SupportState::Current{};
    }
    if (cycle.security_until) {
        // "false" means security support has no end; any other non-date says nothing usable.
        if (*cycle.security_until == "false")
            return without_end(active_ended, SupportState::Current{});
        return SupportState::Unknown{};
    }
    // With no security field, only an ended active support is known, and it gives Maintenance with
    // k_no_end_days.
    return without_end(active_ended, SupportState::Unknown{});
}

bool is_current_cycle(CalendarDate today, const Cycle& cycle) {
    return support_state_for_cycle(cycle, today).is<SupportState::Current>();
}

std::uint64_t cycle_number(const Cycle& cycle) {
    return read_unsigned(cycle.cycle).value_or(0);
}

const Cycle* latest_current_cycle(std::span<const Cycle> cycles, CalendarDate today) {
    const Cycle* best = nullptr;
    for (const Cycle& cycle : cycles) {
        if (!is_current_cycle(today, cycle)) continue;
        // Using >= lets a later equal number replace best, so the last of equals wins; the
        // returned pointer refers into the storage behind cycles.
        if (best == nullptr || cycle_number(cycle) >= cycle_number(*best)) best = &cycle;
    }
    return best;
}

}  // namespace zavlin
