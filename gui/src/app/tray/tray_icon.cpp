#include "app/tray/tray_icon.hpp"

#include <fmt/format.h>
#include <libayatana-appindicator/app-indicator.h>

#include <optional>
#include <string_view>

namespace zavlin::gui {
namespace {

constexpr const char* k_tray_id = "zavlin-tray";
// The "-symbolic" ending is what tells hosts to recolour the picture.
constexpr const char* k_icon_name = "zavlin-tray-symbolic";

// Why `bytes` are no SVG document (well-formed XML whose root element is <svg>), if they are not.
std::optional<std::string> svg_problem(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return "no image data";
    bool root_seen = false;
    const GMarkupParser parser{
        .start_element =
            [](GMarkupParseContext*, const gchar* name, const gchar**, const gchar**, gpointer seen,
               GError** error) {
                auto* root = static_cast<bool*>(seen);
                if (!*root && std::string_view(name) != "svg")
                    g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT,
                                "the document is no SVG picture");
                *root = true;
            },
        .end_element = nullptr,
        .text = nullptr,
        .passthrough = nullptr,
        .error = nullptr,
    };
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, static_cast<GMarkupParseFlags>(0), &root_seen, nullptr);
    GError* error = nullptr;
    const bool parsed =
        g_markup_parse_context_parse(context, reinterpret_cast<const gchar*>(bytes.data()),
                                     static_cast<gssize>(bytes.size()), &error) &&
        g_markup_parse_context_end_parse(context, &error);
    g_markup_parse_context_free(context);
    std::optional<std::string> problem;
    if (!parsed) problem = error != nullptr ? error->message : "not an image";
    if (error != nullptr) g_error_free(error);
    return problem;
}

}  // namespace

Expected<std::unique_ptr<TrayIcon>, std::string> TrayIcon::create(
    std::span<const unsigned char> svg, const TrayMenuModel& model, TrayItemHandler on_item) {
    if (auto problem = svg_problem(svg))
        return fmt::format("the tray icon cannot be decoded: {}", *problem);
    auto files = TrayIconFiles::write(svg, k_icon_name);
    if (!files) return std::move(files).error();

    std::unique_ptr<TrayIcon> tray(new TrayIcon(std::move(*files), std::move(on_item)));
    tray->m_indicator = app_indicator_new_with_path(k_tray_id, k_icon_name,
                                                    APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                    tray->m_files->folder().c_str());
    if (tray->m_indicator == nullptr) return std::string("cannot create the tray icon");
    app_indicator_set_title(tray->m_indicator, "zavlin");
    g_signal_connect(tray->m_indicator, "connection-changed", G_CALLBACK(on_connection_changed),
                     tray.get());
    tray->replace(model);
    app_indicator_set_status(tray->m_indicator, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

TrayIcon::TrayIcon(std::shared_ptr<TrayIconFiles> files, TrayItemHandler on_item)
    : m_files(std::move(files)), m_on_item(std::move(on_item)) {}

TrayIcon::~TrayIcon() {
    if (m_indicator != nullptr) {
        g_signal_handlers_disconnect_by_data(m_indicator, this);
        g_object_unref(m_indicator);
    }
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
