/*
 * Builds the tray indicator and keeps its menu current. create checks that the picture parses as
 * an SVG document, writes it to disk through TrayIconFiles, makes an AppIndicator that looks for
 * the icon in that folder, connects the host-connection signal, and installs the first menu before
 * the indicator is made active. replace rebuilds the GTK menu from a model and sets the label.
 * on_connection_changed records whether a host is showing the indicator and passes that on to the
 * registered callback.
 */
#include "app/tray/tray_icon.hpp"

#include <fmt/format.h>
#include <libayatana-appindicator/app-indicator.h>

#include <optional>
#include <string_view>

#include "app/toolkit/owners.hpp"

namespace zavlin::gui {
namespace {

constexpr const char* k_tray_id = "zavlin-tray";
// The "-symbolic" ending is what tells hosts to recolour the picture.
constexpr const char* k_icon_name = "zavlin-tray-symbolic";

// Why `bytes` are no SVG document (well-formed XML whose root element is <svg>), if they are not.
std::optional<std::string> svg_problem(std::span<const unsigned char> bytes) {
    // An empty span is refused before any parser is made, with its own message.
    if (bytes.empty()) return "no image data";
    // Passed to the parser as user data. It turns true after the first element, so only the root
    // element's name is ever checked and later elements such as <path> pass.
    bool root_seen = false;
    const GMarkupParser parser{
        .start_element =
            [](GMarkupParseContext*, const gchar* name, const gchar**, const gchar**, gpointer seen,
               GError** error) {
                auto* root = static_cast<bool*>(seen);
                // Setting the error inside a GMarkup callback makes the parse stop and fail with
                // that error, so an HTML or other non-SVG root is refused.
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
    // The flags are zero and there is no destroy notify for root_seen, which lives on this stack
    // frame and outlasts the context.
    const GMarkupParseContextPtr context(g_markup_parse_context_new(
        &parser, static_cast<GMarkupParseFlags>(0), &root_seen, nullptr));
    GError* raised = nullptr;
    // parse alone accepts a document cut off inside an element, such as "<svg>" with no closing
    // tag; end_parse is what reports it. The && keeps end_parse from running after a failed parse,
    // so at most one call fills `raised`.
    const bool parsed =
        g_markup_parse_context_parse(context.get(), reinterpret_cast<const gchar*>(bytes.data()),
                                     static_cast<gssize>(bytes.size()), &raised) &&
        g_markup_parse_context_end_parse(context.get(), &raised);
    // Taking ownership before either return frees the GError on every path; it stays null on
    // success.
    const GErrorPtr error(raised);
    if (parsed) return std::nullopt;
    // The fallback text covers a failure that left no GError behind.
    return std::string(error ? error->message : "not an image");
}

}  // namespace

Expected<std::unique_ptr<TrayIcon>, std::string> TrayIcon::create(
    std::span<const unsigned char> svg, const TrayMenuModel& model, TrayItemHandler on_item) {
    // The image is checked before anything is written, so a bad picture leaves no folder on disk.
    if (auto problem = svg_problem(svg))
        return fmt::format("the tray icon cannot be decoded: {}", *problem);
    // The files come first because the indicator is given their folder as the place to look up
    // k_icon_name.
    auto files = TrayIconFiles::write(svg, k_icon_name);
    if (!files) return std::move(files).error();

    // The constructor is private, so make_unique cannot reach it and plain new is used.
    std::unique_ptr<TrayIcon> tray(new TrayIcon(std::move(*files), std::move(on_item)));
    tray->m_indicator.reset(app_indicator_new_with_path(k_tray_id, k_icon_name,
                                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                        tray->m_files->folder().c_str()));
    // Returning here drops `tray`, and with it the only reference this function holds to the
    // files.
    if (!tray->m_indicator) return std::string("cannot create the tray icon");
    AppIndicator* indicator = tray->m_indicator.get();
    app_indicator_set_title(indicator, "zavlin");
    // The signal's data is this TrayIcon, so its connection must not outlive it. m_host_changes is
    // declared after m_indicator, so it is destroyed before the indicator is.
    tray->m_host_changes = SignalConnection(indicator, "connection-changed",
                                            G_CALLBACK(on_connection_changed), tray.get());
    // The menu and label are set before the status becomes active, so a host never shows the
    // indicator without a menu.
    tray->replace(model);
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

TrayIcon::TrayIcon(std::shared_ptr<TrayIconFiles> files, TrayItemHandler on_item)
    : m_files(std::move(files)), m_on_item(std::move(on_item)) {}

void TrayIcon::replace(const TrayMenuModel& model) {
    // The indicator holds its own reference to the menu and drops the old one.
    GtkWidget* menu = build_gtk_menu(model.entries, m_on_item);
    app_indicator_set_menu(m_indicator.get(), GTK_MENU(menu));
    // m_menu takes no reference of its own; it is kept only so menu() can report what is shown.
    m_menu = GTK_MENU(menu);
    m_title = model.title;
    // With no title, an empty label clears the text. The second argument is the guide text, left
    // empty here.
    app_indicator_set_label(m_indicator.get(), model.title ? model.title->c_str() : "", "");
}

// Static trampoline for the GObject signal: `self` is the TrayIcon pointer given when the signal
// was connected in create.
void TrayIcon::on_connection_changed(AppIndicator*, gboolean connected, gpointer self) {
    auto* tray = static_cast<TrayIcon*>(self);
    tray->m_host_connected = connected;
    if (tray->m_on_host_changed) tray->m_on_host_changed(connected);
}

}  // namespace zavlin::gui
