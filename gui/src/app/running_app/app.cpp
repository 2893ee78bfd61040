#include "app/running_app/app.hpp"

#include <fmt/format.h>

#include "app/toolkit/signal_connection.hpp"
#include "app/window/app_scheme.hpp"
#include "app/window/automation.hpp"
#include "app/window/navigation_policy.hpp"
#include "app/window/png_image.hpp"
#include "app/window/theme.hpp"
#include "model/semver.hpp"

namespace zavlin::gui {
namespace {

// The web view's own data (local storage above all) lives under the user's data folder, so the
// page's preferences outlive the process; its caches go to the cache folder.
GObjectPtr<WebKitWebContext> make_web_context() {
    const GCharPtr data(g_build_filename(g_get_user_data_dir(), "zavlin-gui", nullptr));
    const GCharPtr cache(g_build_filename(g_get_user_cache_dir(), "zavlin-gui", nullptr));
    const GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.get(), "base-cache-directory", cache.get(), nullptr));
    GObjectPtr<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(manager.get()));
    // Nothing is ever downloaded: a download that starts anyway (from the context menu, say) is
    // cancelled at once.
    connect_signal(context.get(), "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                       webkit_download_cancel(download);
                   }),
                   nullptr);
    return context;
}

}  // namespace

App::App(const AppContext& context, AppHooks hooks)
    : m_context(context), m_hooks(std::move(hooks)) {}

Expected<std::shared_ptr<App>, std::string> App::create(const AppContext& context,
                                                        const InvokeKey& key,
                                                        std::span<const unsigned char> tray_svg,
                                                        AppHooks hooks) {
    std::shared_ptr<App> app(new App(context, std::move(hooks)));
    if (auto built = app->build(key, tray_svg); !built) return std::move(built).error();
    return app;
}

Expected<void, std::string> App::build(const InvokeKey& key,
                                       std::span<const unsigned char> tray_svg) {
    // The tray comes first: a start that fails there shows no window.
    auto tray = TrayIcon::create(tray_svg, m_hooks.tray_menu,
                                 [app = weak_from_this()](const std::string& item_id) {
                                     if (auto live = app.lock()) live->on_tray_item(item_id);
                                 });
    if (!tray) return std::move(tray).error();
    m_tray = std::move(*tray);

    auto icon = decode_png(m_context.window_icon_png);
    if (!icon) return fmt::format("the app icon cannot be decoded: {}", icon.error());
    gtk_window_set_default_icon(icon->get());
    remember_desktop_theme();

    m_web_context = make_web_context();
    register_app_scheme(m_web_context.get(), m_context);
    const bool automation = automation_requested();

    const GObjectPtr<WebKitUserContentManager> content_manager(webkit_user_content_manager_new());
    m_commands = m_hooks.make_invoke_handler ? m_hooks.make_invoke_handler(handle())
                                             : std::make_unique<NoCommands>();
    m_bridge = std::make_unique<BridgeHost>(
        content_manager.get(), key,
        BridgeHost::Services{*m_commands, version_to_string(m_context.package.version),
                             [this] { return m_window ? m_window->window() : nullptr; }});
    m_window = std::make_unique<MainWindow>(MainWindow::Parts{m_context.window, m_web_context.get(),
                                                              content_manager.get(), automation});
    m_bridge->attach(m_window->view());

    if (automation)
        allow_automation(m_web_context.get(), m_context.package,
                         [this] { return m_window ? m_window->view() : nullptr; });

    // With a tray host showing the icon, closing the window only hides it, and "Open zavlin"
    // brings it back; without one, closing the window ends the app.
    m_window->set_hide_on_close([this] { return m_tray && m_tray->host_connected(); });
    m_window->set_on_destroyed([this] {
        m_bridge->attach(nullptr);
        exit_now(0);
    });
    if (automation) {
        // The driver closes its browsing context through the view; that closes the window.
        connect_signal(m_window->view(), "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                           static_cast<MainWindow*>(window)->destroy();
                       }),
                       m_window.get());
    }

    m_window->load(std::string(k_app_start_url));
    m_window->present();
    if (m_hooks.on_started) m_hooks.on_started(handle());
    return {};
}

App::~App() {
    // The web context, declared first, goes last.
    m_window.reset();
    m_bridge.reset();
    m_commands.reset();
    m_tray.reset();
}

int App::run() {
    // The app may have been told to end before its loop started.
    if (!m_ended) {
        m_running = true;
        gtk_main();
        m_running = false;
    }
    return m_exit_status;
}

void App::emit_now(const std::string& event, const nlohmann::json& payload) {
    if (m_bridge)
        m_bridge->deliver_event(
            event, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void App::set_tray_menu_now(const TrayMenuModel& model) {
    if (m_tray) m_tray->replace(model);
}

void App::show_main_window_now(const std::optional<std::string>& page) {
    if (!m_window || m_window->window() == nullptr) return;
    m_window->present();
    if (page) emit_now("zavlin://navigate", *page);
}

void App::exit_now(int status) {
    if (!m_ended && m_hooks.on_ending) m_hooks.on_ending();
    m_exit_status = status;
    m_ended = true;
    if (m_running) gtk_main_quit();
}

void App::on_tray_item(const std::string& item_id) {
    if (item_id == k_tray_quit) return exit_now(0);
    if (item_id == k_tray_open) return show_main_window_now(std::nullopt);
    if (item_id == k_tray_audit) return show_main_window_now("security");
    if (m_hooks.on_tray_item) m_hooks.on_tray_item(handle(), item_id);
}

}  // namespace zavlin::gui
