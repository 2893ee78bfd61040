/*
 * Reveals a path in the desktop's file manager by asking the session bus's FileManager1 service to
 * ShowItems the path's URI. When no bus is reachable, it opens the folder holding the path with
 * xdg-open at once. When the bus call fails later, the completion callback does the same. Only a
 * failure to start xdg-open on the first route is returned; later failures are printed to standard
 * error.
 */
#include "app/commands_bridge/file_manager.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace zavlin::gui {
namespace fs = std::filesystem;
namespace {

// How long the bus call may take before it counts as failed and the folder is opened instead.
constexpr int k_bus_timeout_ms = 5000;

// Starts `xdg-open <folder>`: the folder is absolute, so it cannot be read as an option. The child
// is reaped by a watch on the main loop, so none is left behind as a zombie.
std::optional<std::string> open_folder(const fs::path& folder) {
    std::string program = "xdg-open";
    std::string argument = folder.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    const auto flags =
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                 G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL);
    if (!g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, &pid, &error)) {
        std::string reason = error != nullptr ? error->message : "xdg-open could not be started";
        g_clear_error(&error);
        return reason;
    }
    g_child_watch_add(
        pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return std::nullopt;
}

// The folder that holds `path`: it is opened in place of revealing the path itself.
fs::path holding_folder(const fs::path& path) {
    // Example: "/home/u/./notes.txt" becomes "/home/u"; a bare "notes.txt" has no parent and falls
    // back to "/".
    const fs::path parent = path.lexically_normal().parent_path();
    return parent.empty() ? fs::path("/") : parent;
}

void on_show_items_done(GObject* source, GAsyncResult* result, gpointer data) {
    // data is the heap path passed by reveal_in_file_manager; this callback owns it and deletes it
    // on both branches.
    auto* folder = static_cast<fs::path*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
    } else {
        g_clear_error(&error);
        if (auto failed = open_folder(*folder))
            std::fprintf(stderr, "zavlin-gui: cannot show a folder: %s\n", failed->c_str());
    }
    delete folder;
}

}  // namespace

std::optional<std::string> reveal_in_file_manager(const fs::path& path) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return open_folder(holding_folder(path));
    }
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    g_object_unref(file);
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri);
    g_free(uri);
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           k_bus_timeout_ms, nullptr, on_show_items_done,
                           new fs::path(holding_folder(path)));
    g_object_unref(bus);
    // Success here means only that the bus call was sent; its outcome arrives in
    // on_show_items_done.
    return std::nullopt;
}

}  // namespace zavlin::gui
