/*
 * Builds a GTK menu tree from tray menu entries and sends each activation of an enabled item to
 * one shared handler. build_gtk_menu puts the handler on the heap and attaches it to the top
 * menu's object data, so it is freed with that menu. append_entries recurses into submenus and
 * passes the same handler pointer down. Each enabled item keeps its own copy of its id as object
 * data. on_activate reads that id back, passes it to the handler and logs any exception the
 * handler throws, so none escapes into GTK's C signal emission.
 */
#include "app/tray/tray_menu_view.hpp"

#include <fmt/format.h>

#include <exception>
#include <memory>

#include "app/toolkit/signal_connection.hpp"
#include "console/stderr_writer.hpp"

namespace zavlin::gui {
namespace {

constexpr const char* k_item_id = "zavlin-item-id";
constexpr const char* k_item_handler = "zavlin-item-handler";

// Returns quietly when the item has no id attached, which is the case for items that never had one
// stored.
void on_activate(GtkMenuItem* item, gpointer handler) {
    const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(item), k_item_id));
    if (id == nullptr) return;
    try {
        (*static_cast<TrayItemHandler*>(handler))(*id);
    } catch (const std::exception& error) {
        print_escaped(fmt::format("tray item {}: {}\n", *id, error.what()));
    }
}

void append_entries(GtkMenuShell* menu, const std::vector<TrayMenuEntry>& entries,
                    TrayItemHandler* handler) {
    for (const auto& entry : entries) {
        GtkWidget* widget = nullptr;
        switch (entry.kind) {
            case TrayMenuEntry::Kind::Separator:
                widget = gtk_separator_menu_item_new();
                break;
            case TrayMenuEntry::Kind::Submenu: {
                widget = gtk_menu_item_new_with_label(entry.label.c_str());
                GtkWidget* submenu = gtk_menu_new();
                // Submenus reuse the top menu's handler pointer, so a single handler serves every
                // level of nesting.
                append_entries(GTK_MENU_SHELL(submenu), entry.children, handler);
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
                break;
            }
            case TrayMenuEntry::Kind::Item:
                widget = gtk_menu_item_new_with_label(entry.label.c_str());
                gtk_widget_set_sensitive(widget, entry.enabled);
                // A tray host may activate an item over D-Bus whether it is sensitive or not: a
                // disabled item carries no action at all.
                if (!entry.enabled) break;
                // The item owns its id string, and the destroy notify deletes it when the widget
                // is finalized. The pointer that on_activate reads therefore stays valid for as
                // long as the item exists.
                g_object_set_data_full(G_OBJECT(widget), k_item_id, new std::string(entry.id),
                                       [](gpointer id) { delete static_cast<std::string*>(id); });
                connect_signal(widget, "activate", G_CALLBACK(on_activate), handler);
                break;
        }
        // Each widget is shown before it is appended, so the menu displays it without a later
        // show_all.
        gtk_widget_show(widget);
        gtk_menu_shell_append(menu, widget);
    }
}

}  // namespace

GtkWidget* build_gtk_menu(const std::vector<TrayMenuEntry>& entries, TrayItemHandler on_item) {
    GtkWidget* menu = gtk_menu_new();
    // The handler lives as long as the top menu, which outlives every item in it.
    auto* handler = new TrayItemHandler(std::move(on_item));
    g_object_set_data_full(G_OBJECT(menu), k_item_handler, handler,
                           [](gpointer data) { delete static_cast<TrayItemHandler*>(data); });
    append_entries(GTK_MENU_SHELL(menu), entries, handler);
    return menu;
}

}  // namespace zavlin::gui
