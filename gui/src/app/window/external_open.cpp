#include "app/window/external_open.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "app/window/navigation_policy.hpp"

namespace zavlin::gui {
namespace {

using Done = std::function<void(std::optional<std::string>)>;

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    GError* error = nullptr;
    std::optional<std::string> failure;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
        failure = error->message;
        g_error_free(error);
    }
    try {
        (*done)(std::move(failure));
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "zavlin-gui: %s\n", exception.what());
    }
}

}  // namespace

void open_externally(const std::string& uri, Done done) {
    // The check is repeated here so that no caller can open anything but the four schemes.
    if (!is_openable_url(uri)) return done(fmt::format("not allowed to open {}", uri));
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_launched,
                                            new Done(std::move(done)));
}

}  // namespace zavlin::gui
