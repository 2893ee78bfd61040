#include "app/hooks/file_manager.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

#include "app/toolkit/owners.hpp"
#include "console/stderr_writer.hpp"

namespace zavlin::gui {
namespace fs = std::filesystem;
namespace {

constexpr int k_bus_timeout_ms = 5000;
constexpr const char* k_file_manager = "org.freedesktop.FileManager1";

// Starts `xdg-open <folder>`: the folder is absolute, so it cannot be read as an option. The child
// is reaped by a watch on the main loop, so none is left behind as a zombie.
std::optional<std::string> open_folder(const fs::path& folder) {
    std::string program = "xdg-open";
    std::string argument = folder.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    GPid pid = 0;
    GError* raised = nullptr;
    const auto flags =
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                 G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL);
    const bool started =
        g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, &pid, &raised);
    const GErrorPtr error(raised);
    if (!started) return std::string(error ? error->message : "xdg-open could not be started");
    g_child_watch_add(
        pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return std::nullopt;
}

// The folder that holds `path`: it is opened in place of revealing the path itself.
fs::path holding_folder(const fs::path& path) {
    const fs::path parent = path.lexically_normal().parent_path();
    return parent.empty() ? fs::path("/") : parent;
}

// One method of the bus itself, answered with `reply_type`; null when the call fails.
GVariantPtr ask_bus(GDBusConnection* bus, const char* method, GVariant* parameters,
                    const char* reply_type) {
    return GVariantPtr(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, k_bus_timeout_ms, nullptr,
        nullptr));
}

// Whether a file manager answers on the bus, or the bus can start one. Asked of the bus daemon,
// which answers at once, so that a missing file manager is known before the command answers.
bool file_manager_on_bus(GDBusConnection* bus) {
    const GVariantPtr owned =
        ask_bus(bus, "NameHasOwner", g_variant_new("(s)", k_file_manager), "(b)");
    gboolean has_owner = FALSE;
    if (owned) g_variant_get(owned.get(), "(b)", &has_owner);
    if (has_owner) return true;
    const GVariantPtr startable = ask_bus(bus, "ListActivatableNames", nullptr, "(as)");
    if (!startable) return false;
    const GVariantPtr names(g_variant_get_child_value(startable.get(), 0));
    for (gsize i = 0; i < g_variant_n_children(names.get()); ++i) {
        const char* name = nullptr;
        g_variant_get_child(names.get(), i, "&s", &name);
        if (g_strcmp0(name, k_file_manager) == 0) return true;
    }
    return false;
}

void on_show_items_done(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<fs::path> folder(static_cast<fs::path*>(data));
    GError* raised = nullptr;
    const GVariantPtr reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raised));
    const GErrorPtr error(raised);
    if (reply) return;
    if (auto failed = open_folder(*folder))
        print_escaped(fmt::format("cannot show a folder: {}\n", *failed));
}

}  // namespace

std::optional<std::string> reveal_in_file_manager(const fs::path& path) {
    GError* raised = nullptr;
    const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raised));
    const GErrorPtr error(raised);
    if (!bus || !file_manager_on_bus(bus.get())) return open_folder(holding_folder(path));
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GCharPtr uri(g_file_get_uri(file.get()));
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.get());
    g_dbus_connection_call(bus.get(), k_file_manager, "/org/freedesktop/FileManager1",
                           k_file_manager, "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, k_bus_timeout_ms, nullptr, on_show_items_done,
                           new fs::path(holding_folder(path)));
    return std::nullopt;
}

}  // namespace zavlin::gui
