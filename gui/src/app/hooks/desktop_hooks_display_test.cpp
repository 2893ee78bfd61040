// The tray of a running app with the desktop hooks on a temporary home: the starting menu at
// once, the home's menu once built, a switch from the menu reaching config.json and the page
// (waiting off the main loop while another process holds a lock, and telling the page so), and
// the page's refresh_tray.

#include <gtest/gtest.h>

#include <optional>

#include "app/hooks/desktop_hooks.hpp"
#include "app/icons/app_icons.hpp"
#include "app/running_app/app.hpp"
#include "app/toolkit/owners.hpp"
#include "app/tray/tray_menu_builder.hpp"
#include "model/config.hpp"
#include "model/home.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/fixture_assets.hpp"
#include "testing/fixture_server.hpp"
#include "testing/main_loop.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "util/file_lock.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test_support::iterate_until;
using test_support::run_in_page;

// The menu's items as "label" (disabled ones as "label (off)"), submenus as "label: [...]".
Json shown(GtkMenu* menu) {
    Json entries = Json::array();
    const GListPtr children(gtk_container_get_children(GTK_CONTAINER(menu)));
    for (GList* it = children.get(); it != nullptr; it = it->next) {
        GtkMenuItem* item = GTK_MENU_ITEM(it->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
            entries.push_back("-");
        } else if (GtkWidget* submenu = gtk_menu_item_get_submenu(item)) {
            entries.push_back({{gtk_menu_item_get_label(item), shown(GTK_MENU(submenu))}});
        } else {
            const std::string label = gtk_menu_item_get_label(item);
            entries.push_back(gtk_widget_get_sensitive(GTK_WIDGET(item)) ? label
                                                                         : label + " (off)");
        }
    }
    return entries;
}

// The item labelled `label` in `menu` or its submenus.
GtkMenuItem* find_item(GtkMenu* menu, const std::string& label) {
    GtkMenuItem* found = nullptr;
    const GListPtr children(gtk_container_get_children(GTK_CONTAINER(menu)));
    for (GList* it = children.get(); it != nullptr && found == nullptr; it = it->next) {
        GtkMenuItem* item = GTK_MENU_ITEM(it->data);
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(item))
            found = find_item(GTK_MENU(submenu), label);
        else if (!GTK_IS_SEPARATOR_MENU_ITEM(item) && label == gtk_menu_item_get_label(item))
            found = item;
    }
    return found;
}

TEST(DesktopTray, BuildsTheHomesMenuSwitchesDefaultsAndRefreshes) {
    const zavlin::test_support::TempDir root("zavlin-tray-app");
    const fs::path home = root / ".zavlin";
    const RefusingAddress nowhere;
    ScopedEnvironment env;
    env.set("ZAVLIN_HOME", home.string());
    env.set("ZAVLIN_SERVICE_BASE", nowhere.url(""));
    zavlin::test_support::add_installed(home, RuntimeKind::node, "18.20.4");
    zavlin::test_support::add_installed(home, RuntimeKind::node, "22.11.0");
    Config config;
    config.defaults = {{RuntimeKind::node, "22.11.0"}};
    ASSERT_TRUE(save_config(home, config));
    zavlin::test_support::write_cache_aged(home, {}, {}, std::chrono::seconds(0));

    const AppContext context = *build_app_context(fixture_ui_assets(), app_icon_png());
    auto created = App::create(context, *InvokeKey::generate(), tray_icon_svg(),
                               desktop_app_hooks(build_tray_menu));
    ASSERT_TRUE(created) << created.error();
    const std::shared_ptr<App> app = std::move(*created);

    // The starting menu is there before the main loop ran at all.
    EXPECT_EQ(shown(app->tray().menu()), Json({"Open zavlin", "Quit"}));
    const Json built = Json::parse(R"J([{"node 22.11.0": ["✓ 22.11.0 (off)", "   18.20.4"]}, "-",
                                        "No security findings", "-", "Open zavlin", "Quit"])J");
    ASSERT_TRUE(iterate_until([&] { return shown(app->tray().menu()) == built; }))
        << shown(app->tray().menu());

    ASSERT_TRUE(iterate_until([&] {
        return run_in_page(app->view(),
                           "return document.readyState === 'complete' && !!window.__SHELL__;") ==
               true;
    }));
    run_in_page(app->view(), R"JS(
        window.got = [];
        for (const name of ["zavlin://changed", "zavlin://navigate", "zavlin://lock-wait"])
            await __SHELL__.event.listen(name, (e) => got.push([e.event, e.payload]));)JS");

    // While another holds the registry's lock the switch waits on its own thread: the main loop
    // goes on, the page hears of the wait, and nothing is stored until the lock is free.
    const fs::path lock = registry_lock_path(home);
    std::optional<FileLock> held(*FileLock::acquire(lock));
    gtk_menu_item_activate(find_item(app->tray().menu(), "   18.20.4"));
    ASSERT_TRUE(iterate_until([&] { return run_in_page(app->view(), "return got.length;") == 1; }));
    const std::string notice =
        "Waiting for another zavlin process, which holds " + lock.string() + "\u2026";
    const Json wait = {{"lock", lock.string()}, {"message", notice}, {"waiting", true}};
    EXPECT_EQ(run_in_page(app->view(), "return got[0];"),
              Json::array({"zavlin://lock-wait", wait}));
    EXPECT_EQ(configured_default(load_config(home)->defaults, RuntimeKind::node), "22.11.0");
    held.reset();
    const Json switched = Json::parse(R"J([{"node 18.20.4": ["   22.11.0", "✓ 18.20.4 (off)"]},
                                           "-", "No security findings", "-", "Open zavlin",
                                           "Quit"])J");
    ASSERT_TRUE(iterate_until([&] { return shown(app->tray().menu()) == switched; }))
        << shown(app->tray().menu());
    ASSERT_TRUE(iterate_until([&] { return run_in_page(app->view(), "return got.length;") == 3; }));
    Json over = wait;
    over["waiting"] = false;
    EXPECT_EQ(run_in_page(app->view(), "return got.slice(1);"),
              Json::array({Json::array({"zavlin://lock-wait", over}),
                           Json::array({"zavlin://changed", "node@18.20.4"})}));
    EXPECT_EQ(configured_default(load_config(home)->defaults, RuntimeKind::node), "18.20.4");
    EXPECT_TRUE(fs::is_regular_file(home / "shim.db"));

    // The security line opens the security page.
    gtk_menu_item_activate(find_item(app->tray().menu(), "No security findings"));
    ASSERT_TRUE(iterate_until([&] { return run_in_page(app->view(), "return got.length;") == 4; }));
    EXPECT_EQ(run_in_page(app->view(), "return got[3];"), Json({"zavlin://navigate", "security"}));

    // The page's refresh_tray rebuilds the menu from the home folder as it is now.
    zavlin::test_support::add_installed(home, RuntimeKind::bun, "1.1.30");
    EXPECT_EQ(run_in_page(app->view(), "return await __SHELL__.core.invoke('refresh_tray');"),
              nullptr);
    const Json refreshed = Json::parse(R"J([{"node 18.20.4": ["   22.11.0", "✓ 18.20.4 (off)"]},
                                            {"bun (no default)": ["   1.1.30"]}, "-",
                                            "No security findings", "-", "Open zavlin", "Quit"])J");
    ASSERT_TRUE(iterate_until([&] { return shown(app->tray().menu()) == refreshed; }))
        << shown(app->tray().menu());
}

}  // namespace
}  // namespace zavlin::gui
