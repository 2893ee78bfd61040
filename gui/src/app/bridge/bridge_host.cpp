/*
 * Connects the app's page to the shell through WebKit. The constructor injects the page script and
 * the keyed bridge-world script, and registers a reply-capable handler in that world. on_message
 * turns each message into JSON and a Responder whose answers reach the page through PendingReply.
 * handle refuses anything not from the app's page, parses the request with the key and dispatches
 * it. attach must be called first: without a view, requests are refused and events are dropped.
 */
#include "app/bridge/bridge_host.hpp"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <variant>

#include "app/bridge/bridge_request.hpp"
#include "app/bridge/bridge_script.hpp"
#include "app/toolkit/main_thread.hpp"
#include "app/toolkit/owners.hpp"
#include "app/window/external_open.hpp"
#include "app/window/file_dialog.hpp"
#include "app/window/navigation_policy.hpp"
#include "app/window/theme.hpp"

namespace zavlin::gui {
namespace {

// The page's pending promise. The reply and its script context are WebKit objects of the main
// thread, so they are answered and released there, whichever thread drops the last reference.
class PendingReply {
public:
    // Takes its own reference on both the reply and the context, so the promise can be answered
    // after the signal handler has returned.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_handles(std::make_shared<Handles>(
              WebKitScriptMessageReplyPtr(webkit_script_message_reply_ref(reply)),
              add_reference(context))) {}
    ~PendingReply() {
        // The task holds the last reference to the handles, and goes on the main thread.
        run_on_main([handles = std::move(m_handles)] {});
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // Main thread; called at most once (the responder sees to that).
    void send(const std::string& envelope) {
        // The envelope reaches the page as a JavaScript string; the temporary value is released
        // when it goes out of scope.
        const GObjectPtr<JSCValue> value(
            jsc_value_new_string(m_handles->context.get(), envelope.c_str()));
        webkit_script_message_reply_return_value(m_handles->reply.get(), value.get());
    }

private:
    struct Handles {
        WebKitScriptMessageReplyPtr reply;
        GObjectPtr<JSCContext> context;
    };
    std::shared_ptr<Handles> m_handles;
};

// The operation's name, so an unanswered request can say which it was.
std::string request_name(const nlohmann::json& message) {
    if (!message.is_object()) return "bridge request";
    const auto op = message.find("op");
    const auto name = message.find("name");
    // The command name wins over the op, so an unanswered invoke reports its command rather than
    // "invoke".
    if (name != message.end() && name->is_string()) return name->get<std::string>();
    if (op != message.end() && op->is_string()) return op->get<std::string>();
    return "bridge request";
}

}  // namespace

BridgeHost::BridgeHost(WebKitUserContentManager* content_manager, const InvokeKey& key,
                       Services services)
    : m_content_manager(add_reference(content_manager)),
      m_key(key),
      m_services(std::move(services)) {
    const std::string allowed = fmt::format("{}://{}/*", k_app_scheme, k_app_host);
    const char* const allow_list[] = {allowed.c_str(), nullptr};
    const std::string world(k_bridge_world_name);
    const auto add_script = [&](WebKitUserScript* created) {
        const WebKitUserScriptPtr script(created);
        webkit_user_content_manager_add_script(m_content_manager.get(), script.get());
    };
    // The page's script goes into the page's own world, only in the top frame, at document start,
    // and only on URLs matching the allow list.
    add_script(
        webkit_user_script_new(page_bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
    // The second script runs in the named bridge world with the invoke key built into its text, so
    // the key sits in that world's script, not the page's.
    add_script(webkit_user_script_new_for_world(
        bridge_world_script(m_key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow_list, nullptr));

    // Registered in the bridge world only: the page's own world has no handler to post to.
    const std::string handler(k_bridge_handler_name);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        m_content_manager.get(), handler.c_str(), world.c_str());
    // The signal's detail is the handler's name, so only this handler's messages reach on_message,
    // with this host as user data.
    m_messages = SignalConnection(m_content_manager.get(),
                                  ("script-message-with-reply-received::" + handler).c_str(),
                                  G_CALLBACK(on_message), this);
}

BridgeHost::~BridgeHost() {
    // Disconnected before the handler is unregistered, so no further message is routed to a host
    // being destroyed.
    m_messages.disconnect();
    webkit_user_content_manager_unregister_script_message_handler_in_world(
        m_content_manager.get(), std::string(k_bridge_handler_name).c_str(),
        std::string(k_bridge_world_name).c_str());
}

gboolean BridgeHost::on_message(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
    auto* host = static_cast<BridgeHost*>(self);
    // The reply is wrapped at once; it stays alive while any copy of the responder's callback
    // still holds pending.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    const GCharPtr text(jsc_value_to_json(message, 0));
    // Missing JSON text becomes "null", and parsing without exceptions gives a discarded value for
    // bad input. handle later refuses both as not an object.
    const auto parsed = nlohmann::json::parse(text ? text.get() : "null", nullptr, false);
    const Responder responder(request_name(parsed), [pending](std::string envelope) {
        // Each answer is queued through run_on_main, where the WebKit reply is used.
        run_on_main([pending, envelope = std::move(envelope)] { pending->send(envelope); });
    });
    try {
        host->handle(parsed, responder);
    } catch (const std::exception& error) {
        // Nothing may unwind into WebKit; the page's call fails with the reason instead.
        responder.reject(error.what());
    }
    // TRUE tells WebKit the reply is handled here, even when it is sent later.
    return TRUE;
}

void BridgeHost::handle(const nlohmann::json& message, const Responder& responder) {
    // The bridge answers only the app's own page, however a message got here.
    const char* shown = m_view != nullptr ? webkit_web_view_get_uri(m_view) : nullptr;
    if (shown == nullptr || !is_app_url(shown))
        return responder.reject("the bridge answers only the app's own page");

    auto request = parse_bridge_request(message, m_key);
    if (!request) return responder.reject(request.error());

    std::visit(
        [&](auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, InvokeRequest>) {
                // The name is copied first because dispatch takes r.name by move, and the error
                // text still needs it.
                const std::string name = r.name;
                if (!m_services.commands.dispatch(std::move(r.name), std::move(r.args), responder))
                    responder.reject(fmt::format("Command {} not found", name));
            } else if constexpr (std::is_same_v<R, FolderDialogRequest>) {
                // The dialog answers later; the responder is copied into the callback so that it
                // outlives this call.
                open_file_dialog(m_services.window(), r,
                                 [responder](nlohmann::json chosen) { responder.resolve(chosen); });
            } else if constexpr (std::is_same_v<R, OpenUrlRequest>) {
                open_externally(r.url, [responder](std::optional<std::string> error) {
                    if (error) return responder.reject(*error);
                    responder.resolve(nullptr);
                });
            } else if constexpr (std::is_same_v<R, VersionRequest>) {
                responder.resolve(m_services.version);
            } else if constexpr (std::is_same_v<R, ThemeRequest>) {
                apply_window_theme(r.theme);
                responder.resolve(nullptr);
            }
        },
        *request);
}

void BridgeHost::deliver_event(const std::string& name, const std::string& payload_json) {
    if (m_view == nullptr) return;
    // The name and payload go to the function as string arguments; g_variant_dict_end hands the
    // built dictionary to the call.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "name", "s", name.c_str());
    g_variant_dict_insert(&arguments, "payload", "s", payload_json.c_str());
    const std::string_view body = event_delivery_body();
    // An event the page cannot take (it is still loading, say) is dropped.
    const std::string world(k_bridge_world_name);
    webkit_web_view_call_async_javascript_function(
        m_view, body.data(), static_cast<gssize>(body.size()), g_variant_dict_end(&arguments),
        world.c_str(), nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            // The result and any error are put into owning wrappers only to release them; a failed
            // delivery is not reported.
            const GObjectPtr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, &error));
            const GErrorPtr dropped(error);
        },
        nullptr);
}

}  // namespace zavlin::gui
