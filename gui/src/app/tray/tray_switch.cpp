#include "app/tray/tray_switch.hpp"

#include <fmt/format.h>

#include "model/installed.hpp"
#include "model/version_spec.hpp"
#include "workflow/core_context.hpp"
#include "workflow/rehash.hpp"

namespace zavlin::gui {

TraySwitchOutcome switch_default_from_tray(std::string_view spec) {
    auto context = open_core_context();
    if (!context) return {false, error_string(context.error())};
    auto parsed = parse_runtime_spec(spec);
    if (!parsed) return {false, error_string(parsed.error())};
    // The menu may be older than the home folder: the version may be gone by now.
    auto match = best_installed_match(context->home, parsed->kind, parsed->version);
    if (!match) return {false, error_string(match.error())};
    if (!*match) return {false, fmt::format("{} is not installed", spec)};

    if (auto stored = store_default(*context, (*match)->kind, (*match)->version); !stored)
        return {true, error_string(stored.error())};
    if (auto rehashed = rebuild_shim_db(*context); !rehashed)
        return {true, error_string(rehashed.error())};
    return {true, std::nullopt};
}

}  // namespace zavlin::gui
