#include "app/tray/tray_icon.hpp"

#include <fmt/format.h>
#include <libayatana-appindicator/app-indicator.h>

#include <fstream>

#include "app/window/png_image.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;

constexpr const char* k_tray_id = "zavlin-tray";

// A private folder for the icon file: the indicator host reads icons by name from a folder.
Expected<fs::path, std::string> write_icon(std::span<const unsigned char> png) {
    const std::string pattern = (fs::path(g_get_user_runtime_dir()) / "zavlin-gui-XXXXXX").string();
    std::string folder = pattern;
    if (g_mkdtemp_full(folder.data(), 0700) == nullptr)
        return fmt::format("cannot make a folder for the tray icon: {}", g_strerror(errno));
    std::ofstream out(fs::path(folder) / (std::string(k_tray_id) + ".png"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out.flush()) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return fmt::format("cannot write the tray icon into {}", folder);
    }
    return fs::path(folder);
}

}  // namespace

Expected<std::unique_ptr<TrayIcon>, std::string> TrayIcon::create(
    std::span<const unsigned char> png, const TrayMenuModel& model, TrayItemHandler on_item) {
    auto decoded = decode_png(png);
    if (!decoded) return fmt::format("the tray icon cannot be decoded: {}", decoded.error());
    g_object_unref(*decoded);
    auto folder = write_icon(png);
    if (!folder) return std::move(folder).error();

    std::unique_ptr<TrayIcon> tray(new TrayIcon(std::move(*folder), std::move(on_item)));
    tray->m_indicator =
        app_indicator_new_with_path(k_tray_id, k_tray_id, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                    tray->m_icon_folder.c_str());
    if (tray->m_indicator == nullptr) return std::string("cannot create the tray icon");
    app_indicator_set_title(tray->m_indicator, "zavlin");
    g_signal_connect(tray->m_indicator, "connection-changed", G_CALLBACK(on_connection_changed),
                     tray.get());
    tray->replace(model);
    app_indicator_set_status(tray->m_indicator, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

TrayIcon::TrayIcon(fs::path icon_folder, TrayItemHandler on_item)
    : m_icon_folder(std::move(icon_folder)), m_on_item(std::move(on_item)) {}

TrayIcon::~TrayIcon() {
    if (m_indicator != nullptr) {
        g_signal_handlers_disconnect_by_data(m_indicator, this);
        g_object_unref(m_indicator);
    }
    std::error_code ignored;
    fs::remove_all(m_icon_folder, ignored);
}

void TrayIcon::replace(const TrayMenuModel& model) {
    // The indicator holds its own reference to the menu and drops the old one.
    GtkWidget* menu = build_gtk_menu(model.entries, m_on_item);
    app_indicator_set_menu(m_indicator, GTK_MENU(menu));
    m_menu = GTK_MENU(menu);
    m_title = model.title;
    app_indicator_set_label(m_indicator, model.title ? model.title->c_str() : "", "");
}

void TrayIcon::on_connection_changed(AppIndicator*, gboolean connected, gpointer self) {
    auto* tray = static_cast<TrayIcon*>(self);
    tray->m_host_connected = connected;
    if (tray->m_on_host_changed) tray->m_on_host_changed(connected);
}

}  // namespace zavlin::gui
