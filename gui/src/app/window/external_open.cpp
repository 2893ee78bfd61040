#include "app/window/external_open.hpp"

#include <fmt/format.h>
#include <gio/gio.h>

#include <exception>
#include <memory>

#include "app/toolkit/owners.hpp"
#include "app/window/navigation_policy.hpp"
#include "console/stderr_writer.hpp"

namespace zavlin::gui {
namespace {

using Done = std::function<void(std::optional<std::string>)>;

// The failure in the app's own words, naming the address: GLib's bare "Operation not supported"
// means no application handles the address's scheme.
std::string open_failure(const std::string& uri, const GError& error) {
    if (error.domain == G_IO_ERROR &&
        (error.code == G_IO_ERROR_NOT_SUPPORTED || error.code == G_IO_ERROR_NOT_FOUND))
        return fmt::format("no application is set up to open {}", uri);
    std::string reason = error.message;
    if (!reason.empty()) reason.front() = static_cast<char>(g_ascii_tolower(reason.front()));
    return fmt::format("could not open {}: {}", uri, reason);
}

struct Launch {
    std::string uri;
    Done done;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
    GError* raised = nullptr;
    const bool launched = g_app_info_launch_default_for_uri_finish(result, &raised);
    const GErrorPtr error(raised);
    std::optional<std::string> failure;
    if (!launched) failure = open_failure(launch->uri, *error);
    try {
        launch->done(std::move(failure));
    } catch (const std::exception& exception) {
        print_escaped(std::string(exception.what()) + "\n");
    }
}

}  // namespace

void open_externally(const std::string& uri, Done done) {
    // The check is repeated here so that no caller can open anything but the four schemes.
    if (!is_openable_url(uri)) return done(fmt::format("not allowed to open {}", uri));
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_launched,
                                            new Launch{uri, std::move(done)});
}

}  // namespace zavlin::gui
