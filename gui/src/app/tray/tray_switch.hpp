#pragma once
// Making an installed version the global default from the tray's menu.

#include <optional>
#include <string>
#include <string_view>

namespace zavlin::gui {

struct TraySwitchOutcome {
    // An installed version matched and its default was written, or the write was tried: the
    // menu and the page are to show what the home folder holds now.
    bool reached_save = false;
    std::optional<std::string> error;  // why the switch stopped, or what failed after the match
};

// Makes the installed version `spec` ("<family>@<version>") its family's global default and
// rebuilds shim.db, as `zv use` and set_default do (workflow/default_switch.hpp).
// Nothing is written when the core context cannot be opened, the spec does not parse or no
// installed version matches it. A failed save skips the rehash; a failed rehash leaves the
// default saved. Blocks: call it off the main loop.
TraySwitchOutcome switch_default_from_tray(std::string_view spec);

}  // namespace zavlin::gui
