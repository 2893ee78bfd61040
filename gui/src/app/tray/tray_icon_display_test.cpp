/*
 * Tests a real TrayIcon against GTK. shown() walks the live GtkMenu and turns it back into
 * TrayMenuEntry values, learning each item's id by activating the item and watching the handler.
 * The tests then compare that read-back with the model given to create or replace. They check
 * titles, that replace installs a new menu, and that create refuses images that are no SVG.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

#include "app/icons/app_icons.hpp"
#include "app/toolkit/owners.hpp"
#include "app/tray/tray_icon.hpp"

namespace zavlin::gui {

// Lets gtest print entries in failure messages: kind as a number, id, label, enabled flag, and the
// children in brackets, recursively.
void PrintTo(const TrayMenuEntry& entry, std::ostream* out) {
    *out << "{" << static_cast<int>(entry.kind) << " " << entry.id << " '" << entry.label << "' "
         << entry.enabled << " [";
    for (const auto& child : entry.children) PrintTo(child, out);
    *out << "]}";
}

namespace {

// The menu as GTK shows it, read back into the model's terms. Item ids are learnt by choosing
// each item, which also proves that choosing reports the id. A disabled item, which GTK never
// offers to the user but a tray host may still activate over D-Bus, reports nothing: "<none>".
std::vector<TrayMenuEntry> shown(GtkMenu* menu, std::vector<std::string>& chosen) {
    std::vector<TrayMenuEntry> entries;
    const GListPtr children(gtk_container_get_children(GTK_CONTAINER(menu)));
    for (GList* it = children.get(); it != nullptr; it = it->next) {
        GtkMenuItem* item = GTK_MENU_ITEM(it->data);
        // Separators are menu items too, so they must be recognised before the item branch would
        // activate them.
        if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
            entries.push_back(TrayMenuEntry::separator());
        } else if (GtkWidget* submenu = gtk_menu_item_get_submenu(item)) {
            // Submenus are read recursively with the same `chosen` vector, so ids keep their order
            // across the whole tree.
            entries.push_back(TrayMenuEntry::submenu(gtk_menu_item_get_label(item),
                                                     shown(GTK_MENU(submenu), chosen)));
        } else {
            // Only growth of `chosen` shows that the handler ran; its last element is then this
            // item's id.
            const std::size_t before = chosen.size();
            gtk_menu_item_activate(item);
            // The enabled flag is read from the widget's sensitivity, not from the model.
            entries.push_back(TrayMenuEntry::item(chosen.size() > before ? chosen.back() : "<none>",
                                                  gtk_menu_item_get_label(item),
                                                  gtk_widget_get_sensitive(GTK_WIDGET(item))));
        }
    }
    return entries;
}

TEST(TrayIcon, ShowsTheModelAndReportsChosenItems) {
    const TrayMenuModel model{
        {
            TrayMenuEntry::submenu("node 22.11.0",
                                   {TrayMenuEntry::item("switch:node@22.11.0", "✓ 22.11.0", false),
                                    TrayMenuEntry::item("switch:node@18.20.4", "   18.20.4")}),
            TrayMenuEntry::submenu("bun (no default)",
                                   {TrayMenuEntry::item("switch:bun@1.1.30", "   1.1.30")}),
            TrayMenuEntry::separator(),
            TrayMenuEntry::item("audit", "⚠ 2 findings critical"),
            TrayMenuEntry::separator(),
            TrayMenuEntry::item("open", "Open zavlin"),
            TrayMenuEntry::item("quit", "Quit"),
        },
        "2!"};
    std::vector<std::string> chosen;
    auto tray = TrayIcon::create(tray_icon_svg(), model,
                                 [&](const std::string& id) { chosen.push_back(id); });
    ASSERT_TRUE(tray) << tray.error();
    EXPECT_EQ((*tray)->title(), std::optional<std::string>("2!"));

    TrayMenuModel seen = model;
    seen.entries[0].children[0].id = "<none>";
    EXPECT_EQ(shown((*tray)->menu(), chosen), seen.entries);
    // The five enabled items, in menu order across both submenus. The disabled default is absent.
    EXPECT_EQ(chosen, (std::vector<std::string>{"switch:node@18.20.4", "switch:bun@1.1.30", "audit",
                                                "open", "quit"}));
}

TEST(TrayIcon, ReplacesItsMenuAndTitleWhole) {
    std::vector<std::string> chosen;
    auto tray = TrayIcon::create(tray_icon_svg(), starting_tray_menu(),
                                 [&](const std::string& id) { chosen.push_back(id); });
    ASSERT_TRUE(tray) << tray.error();
    // Kept only as a pointer, to show that replace installs a new menu instead of editing this
    // one.
    GtkMenu* first = (*tray)->menu();
    EXPECT_FALSE((*tray)->title());

    const TrayMenuModel replaced{
        {TrayMenuEntry::item("open", "No runtimes installed — open zavlin"),
         TrayMenuEntry::separator(), TrayMenuEntry::item("quit", "Quit")},
        "1!"};
    (*tray)->replace(replaced);
    // replace builds a fresh GtkMenu, so the pointer differs.
    EXPECT_NE((*tray)->menu(), first);
    EXPECT_EQ(shown((*tray)->menu(), chosen), replaced.entries);
    EXPECT_EQ((*tray)->title(), std::optional<std::string>("1!"));

    (*tray)->replace(starting_tray_menu());
    // The starting menu has no title, so replacing with it clears "1!".
    EXPECT_FALSE((*tray)->title());
    EXPECT_EQ(shown((*tray)->menu(), chosen), starting_tray_menu().entries);
}

TEST(TrayIcon, RefusesAnIconThatIsNoSvgPicture) {
    // Four inputs: a PNG-style header, plain text, well-formed markup whose root is not <svg>, and
    // an empty span.
    const std::array<unsigned char, 8> png_header{0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    const std::string text = "not an image at all";
    const std::string html = "<html><body/></html>";
    for (const std::span<const unsigned char> bytes :
         {std::span<const unsigned char>(png_header),
          std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                         text.size()),
          std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(html.data()),
                                         html.size()),
          std::span<const unsigned char>()}) {
        const auto tray = TrayIcon::create(bytes, starting_tray_menu(), [](const std::string&) {});
        // The size is printed to show which input was wrongly accepted.
        ASSERT_FALSE(tray) << bytes.size();
        // Every case fails in the SVG check, before any file is written, so each message carries
        // the decoding prefix.
        EXPECT_TRUE(tray.error().starts_with("the tray icon cannot be decoded: ")) << tray.error();
    }
}

}  // namespace
}  // namespace zavlin::gui
