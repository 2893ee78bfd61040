/*
 * Turns a tray menu choice into a default switch. It opens the core context, parses the spec,
 * resolves it against what is installed right now, then saves and rehashes through switch_default.
 */
#include "app/tray/tray_switch.hpp"

#include <fmt/format.h>

#include "model/installed.hpp"
#include "model/version_spec.hpp"
#include "workflow/core_context.hpp"
#include "workflow/default_switch.hpp"

namespace zavlin::gui {

TraySwitchOutcome switch_default_from_tray(std::string_view spec) {
    auto context = open_core_context();
    if (!context) return {false, error_string(context.error())};
    auto parsed = parse_runtime_spec(spec);
    if (!parsed) return {false, error_string(parsed.error())};
    // The menu may be older than the home folder: the version may be gone by now.
    auto match = best_installed_match(context->home, parsed->kind, parsed->version);
    if (!match) return {false, error_string(match.error())};
    // The match is an optional inside an Expected: an error means the lookup itself failed, while
    // an empty value means nothing installed fits.
    if (!*match) return {false, fmt::format("{} is not installed", spec)};

    // From here on, reached_save is true even on failure, because the write was attempted.
    if (auto switched = switch_default(*context, (*match)->kind, (*match)->version); !switched)
        return {true, error_string(switched.error())};
    return {true, std::nullopt};
}

}  // namespace zavlin::gui
