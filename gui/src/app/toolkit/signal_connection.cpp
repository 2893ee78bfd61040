#include "app/toolkit/signal_connection.hpp"

#include "app/toolkit/owners.hpp"

namespace zavlin::gui {

// The instance is watched through a weak reference: it may be finalized while the connection is
// held, and a handler of a finalized instance must not be disconnected.
struct SignalConnection::Link {
    Link(gpointer instance, gulong handler) : id(handler) { g_weak_ref_init(&object, instance); }
    ~Link() {
        if (const GObjectPtr<GObject> live{static_cast<GObject*>(g_weak_ref_get(&object))}) {
            g_signal_handler_disconnect(live.get(), id);
        }
        g_weak_ref_clear(&object);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    GWeakRef object;
    gulong id;
};

void connect_signal(gpointer instance, const char* signal, GCallback handler, gpointer data,
                    GClosureNotify free_data) {
    g_signal_connect_data(instance, signal, handler, data, free_data, GConnectFlags{});
}

SignalConnection::SignalConnection(gpointer instance, const char* signal, GCallback handler,
                                   gpointer data)
    : m_link(std::make_unique<Link>(instance, g_signal_connect(instance, signal, handler, data))) {}

SignalConnection::SignalConnection() = default;
SignalConnection::SignalConnection(SignalConnection&&) noexcept = default;
SignalConnection& SignalConnection::operator=(SignalConnection&&) noexcept = default;
SignalConnection::~SignalConnection() = default;

void SignalConnection::disconnect() {
    m_link.reset();
}

}  // namespace zavlin::gui
