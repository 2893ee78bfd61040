#pragma once
// Connecting handlers to the signals of GLib objects. Main thread only.
//
// A handler whose data lives as long as the object is connected for the object's life
// (`connect_signal`). A handler whose data is a C++ object that may go first is held by a
// SignalConnection, which disconnects it when it goes, unless the object went before.

#include <glib-object.h>

#include <memory>

namespace zavlin::gui {

// Connects `handler` with `data` to `signal` of `instance` for as long as the instance lives;
// `free_data`, when given, is called with `data` once the instance is gone.
void connect_signal(gpointer instance, const char* signal, GCallback handler, gpointer data,
                    GClosureNotify free_data = nullptr);

class SignalConnection {
public:
    SignalConnection();
    // Connects `handler` with `data` to `signal` of `instance` (a GObject).
    SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data);
    SignalConnection(SignalConnection&&) noexcept;
    SignalConnection& operator=(SignalConnection&&) noexcept;
    ~SignalConnection();

    // Disconnects the handler now, if the instance still lives.
    void disconnect();

private:
    struct Link;
    std::unique_ptr<Link> m_link;
};

}  // namespace zavlin::gui
