#pragma once
// The shell's end of the bridge: it injects the bridge's two scripts into the app's page
// (app/bridge/bridge_script.hpp), receives the requests of its bridge world, checks their invoke
// key, answers them, and delivers events. Main thread only.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "app/bridge/invoke_handler.hpp"
#include "app/bridge/invoke_key.hpp"
#include "app/toolkit/owners.hpp"
#include "app/toolkit/signal_connection.hpp"

namespace zavlin::gui {

class BridgeHost {
public:
    struct Services {
        InvokeHandler& commands;
        std::string version;                 // what app.getVersion answers
        std::function<GtkWindow*()> window;  // parent of dialogs; null when gone
    };

    // Registers the scripts and the message handler on `content_manager`. The key is copied into
    // the bridge world's script; the host keeps it to check every request.
    BridgeHost(WebKitUserContentManager* content_manager, const InvokeKey& key, Services services);
    ~BridgeHost();
    BridgeHost(const BridgeHost&) = delete;
    BridgeHost& operator=(const BridgeHost&) = delete;

    // The view whose page gets the events; requests are answered only while it shows the app.
    void attach(WebKitWebView* view) { m_view = view; }

    // Hands one event to the page's listeners: `payload_json` is the payload's JSON text.
    void deliver_event(const std::string& name, const std::string& payload_json);

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
    void handle(const nlohmann::json& message, const Responder& responder);

    GObjectPtr<WebKitUserContentManager> m_content_manager;
    InvokeKey m_key;
    Services m_services;
    WebKitWebView* m_view = nullptr;
    SignalConnection m_messages;
};

}  // namespace zavlin::gui
