/*
 * Spins the default GLib main context until a condition holds or a time limit passes, and builds
 * two helpers on that: running a script in a web view and waiting for a file chooser. Both helpers
 * poll through iterate_until with its 15 s default, so WebKit and GTK callbacks only run while one
 * of them loops.
 */
#include "testing/main_loop.hpp"

#include <memory>
#include <optional>
#include <stdexcept>

#include "app/toolkit/owners.hpp"

namespace zavlin::test_support {

bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // done() is checked before the deadline, so a condition that already holds returns true even
    // after the limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // A short timer wakes the loop now and then, so the clock is looked at even when
        // nothing else happens.
        bool fired = false;
        const guint timer = g_timeout_add(
            20,
            [](gpointer flag) {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &fired);
        g_main_context_iteration(nullptr, TRUE);
        // An unfired timer is still attached and holds the address of the local `fired`, so it
        // must go before the next round; a fired one already removed itself.
        if (!fired) g_source_remove(timer);
    }
    return true;
}

nlohmann::json run_in_page(WebKitWebView* view, const std::string& body) {
    struct Outcome {
        std::optional<nlohmann::json> value;
        std::optional<std::string> error;
    };
    // The answer may come after this function gave up; it then lands in an outcome nobody reads.
    auto outcome = std::make_shared<Outcome>();
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // The callback owns the heap-allocated shared_ptr passed as user data and frees it on
            // return, so the outcome lives as long as either side still needs it.
            const std::unique_ptr<std::shared_ptr<Outcome>> owner(
                static_cast<std::shared_ptr<Outcome>*>(data));
            Outcome& out = **owner;
            GError* raised = nullptr;
            const gui::GObjectPtr<JSCValue> value(
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                      result, &raised));
            const gui::GErrorPtr error(raised);
            if (!value) {
                out.error = error ? error->message : "no value";
                return;
            }
            const gui::GCharPtr json(
                jsc_value_is_undefined(value.get()) ? nullptr : jsc_value_to_json(value.get(), 0));
            // An undefined result becomes JSON null; other values go through their JSON text, so a
            // returned {a: 1} parses to {"a": 1}.
            out.value = json ? nlohmann::json::parse(json.get()) : nlohmann::json(nullptr);
        },
        new std::shared_ptr<Outcome>(outcome));
    // A timeout throws with the script's own text; a script error throws with its message.
    if (!iterate_until([&] { return outcome->value || outcome->error; }))
        throw std::runtime_error("the page did not answer: " + body);
    if (outcome->error) throw std::runtime_error(*outcome->error);
    return *outcome->value;
}

GtkFileChooserDialog* wait_for_file_chooser() {
    GtkFileChooserDialog* shown = nullptr;
    // The result of iterate_until is ignored: on timeout shown is still null, which is what the
    // caller gets.
    iterate_until([&] {
        const gui::GListPtr windows(gtk_window_list_toplevels());
        // Only visible file chooser dialogs count, and the first one in the toplevel list wins.
        for (GList* it = windows.get(); it != nullptr && shown == nullptr; it = it->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) &&
                gtk_widget_get_visible(GTK_WIDGET(it->data)))
                shown = GTK_FILE_CHOOSER_DIALOG(it->data);
        return shown != nullptr;
    });
    return shown;
}

}  // namespace zavlin::test_support
