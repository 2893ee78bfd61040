/*
 * Lets WebDriver sessions drive the app's window. allow_automation enables automation on the web
 * context and connects automation-started with a heap AutomationTarget holding the package name,
 * version and view callback; the signal's destroy notify deletes that target. Each session that
 * starts receives that name and version as application info. Its create-web-view signal then
 * returns whatever view() gives at that moment.
 */
#include "app/window/automation.hpp"

#include <cstdlib>
#include <string_view>

#include "app/toolkit/owners.hpp"
#include "app/toolkit/signal_connection.hpp"
#include "model/semver.hpp"

namespace zavlin::gui {
namespace {

struct AutomationTarget {
    std::string name;
    Version version;
    std::function<WebKitWebView*()> view;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<AutomationTarget*>(data)->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* target = static_cast<AutomationTarget*>(data);
    const WebKitApplicationInfoPtr info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), target->name.c_str());
    // The casts widen the version parts to the guint64 values the WebKit call expects.
    webkit_application_info_set_version(info.get(), static_cast<guint64>(target->version.major),
                                        static_cast<guint64>(target->version.minor),
                                        static_cast<guint64>(target->version.patch));
    webkit_automation_session_set_application_info(session, info.get());
    connect_signal(session, "create-web-view", G_CALLBACK(on_create_web_view), target);
}

}  // namespace

bool automation_requested() {
    const char* value = std::getenv("ZAVLIN_GUI_AUTOMATION");
    // Only the exact value "1" turns automation on; values such as "true" or "yes" do not.
    return value != nullptr && std::string_view(value) == "1";
}

void allow_automation(WebKitWebContext* web_context, const PackageInfo& package,
                      std::function<WebKitWebView*()> view) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    // The target lives as long as the web context.
    auto* target = new AutomationTarget{package.name, package.version, std::move(view)};
    connect_signal(web_context, "automation-started", G_CALLBACK(on_automation_started), target,
                   [](gpointer data, GClosure*) { delete static_cast<AutomationTarget*>(data); });
}

}  // namespace zavlin::gui
