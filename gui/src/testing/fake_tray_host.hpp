#pragma once
// A stand-in for the desktop's tray host on the session bus: it owns the StatusNotifierWatcher
// name and accepts every indicator that registers, so tray icons count as shown. Main thread;
// the test drives the main loop.

#include <gio/gio.h>

#include "app/toolkit/owners.hpp"

namespace zavlin::test_support {

class FakeTrayHost {
public:
    // Asks for the watcher's name; `ready` turns true once the bus granted it.
    FakeTrayHost();
    // Gives the name up, so indicators see their host go away.
    ~FakeTrayHost();
    FakeTrayHost(const FakeTrayHost&) = delete;
    FakeTrayHost& operator=(const FakeTrayHost&) = delete;

    bool ready() const { return m_ready; }

private:
    static void on_bus(GDBusConnection* connection, const gchar*, gpointer self);
    static void on_name(GDBusConnection*, const gchar*, gpointer self);

    guint m_owner = 0;
    guint m_object = 0;
    GDBusConnection* m_connection = nullptr;
    gui::GDBusNodeInfoPtr m_node;
    bool m_ready = false;
};

}  // namespace zavlin::test_support
