#pragma once
// The tray's menu as plain data. Whoever computes the menu builds this model (on any thread);
// the tray turns it into native menus on the main loop and replaces its menu whole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavlin::gui {

struct TrayMenuEntry {
    enum class Kind { Item, Submenu, Separator };

    Kind kind = Kind::Item;
    std::string id;                       // items: what the menu-event callback receives
    std::string label;                    // items and submenus, shown as written (no mnemonics)
    bool enabled = true;                  // items
    std::vector<TrayMenuEntry> children;  // submenus

    static TrayMenuEntry item(std::string id, std::string label, bool enabled = true) {
        return {Kind::Item, std::move(id), std::move(label), enabled, {}};
    }
    static TrayMenuEntry submenu(std::string label, std::vector<TrayMenuEntry> children) {
        return {Kind::Submenu, {}, std::move(label), true, std::move(children)};
    }
    static TrayMenuEntry separator() { return {Kind::Separator, {}, {}, true, {}}; }

    friend bool operator==(const TrayMenuEntry&, const TrayMenuEntry&) = default;
};

struct TrayMenuModel {
    std::vector<TrayMenuEntry> entries;
    std::optional<std::string> title;  // short text beside the icon; none shows no text

    friend bool operator==(const TrayMenuModel&, const TrayMenuModel&) = default;
};

// Item ids the shell answers itself.
inline constexpr const char* k_tray_open = "open";
inline constexpr const char* k_tray_audit = "audit";
inline constexpr const char* k_tray_quit = "quit";
// "switch:<family>@<version>": make that installed version the family's default.
inline constexpr std::string_view k_tray_switch_prefix = "switch:";

// The menu before anything has computed one: "Open zavlin" and "Quit".
TrayMenuModel starting_tray_menu();

}  // namespace zavlin::gui
