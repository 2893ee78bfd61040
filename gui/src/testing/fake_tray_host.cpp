/*
 * Takes the org.kde.StatusNotifierWatcher name on the session bus and, once the connection is
 * acquired, exports one object that implements the watcher interface parsed from the XML below.
 * Every method call succeeds with an empty reply and every property read answers a fixed value, so
 * an indicator that registers finds a host. The constructor only asks for the name: on_bus
 * registers the object and on_name sets the ready flag, and both run from the main loop, so a test
 * must iterate it before relying on ready().
 */
#include "testing/fake_tray_host.hpp"

namespace zavlin::test_support {
namespace {

constexpr const char* k_watcher_xml = R"XML(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)XML";

// Every method, registration included, gets an empty success reply; nothing that registers is
// kept.
void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
               GDBusMethodInvocation* invocation, gpointer) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                      GError**, gpointer) {
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    // Any other property, that is RegisteredStatusNotifierItems, reads as an empty string array.
    return g_variant_new_strv(nullptr, 0);
}

// Only method calls and property reads are handled; the null set-property slot leaves the
// read-only properties unwritable.
const GDBusInterfaceVTable k_vtable{on_method, on_property, nullptr, {}};

}  // namespace

FakeTrayHost::FakeTrayHost() : m_node(g_dbus_node_info_new_for_xml(k_watcher_xml, nullptr)) {
    m_owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher",
                             G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name, nullptr, this, nullptr);
}

FakeTrayHost::~FakeTrayHost() {
    // m_object stays 0 when the bus was never acquired or registration failed, so there is then
    // nothing to unregister.
    if (m_object != 0) g_dbus_connection_unregister_object(m_connection, m_object);
    g_bus_unown_name(m_owner);
}

void FakeTrayHost::on_bus(GDBusConnection* connection, const gchar*, gpointer self) {
    auto* host = static_cast<FakeTrayHost*>(self);
    host->m_connection = connection;
    // interfaces[0] is the watcher interface, the only one the XML declares.
    host->m_object = g_dbus_connection_register_object(connection, "/StatusNotifierWatcher",
                                                       host->m_node->interfaces[0], &k_vtable,
                                                       nullptr, nullptr, nullptr);
}

void FakeTrayHost::on_name(GDBusConnection*, const gchar*, gpointer self) {
    static_cast<FakeTrayHost*>(self)->m_ready = true;
}

}  // namespace zavlin::test_support
