#include "app/running_app/startup.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/bridge/invoke_key.hpp"
#include "app/context/app_context.hpp"
#include "app/running_app/big_stack_thread.hpp"
#include "app/running_app/desktop_identity.hpp"
#include "app/running_app/quit_signals.hpp"
#include "console/stderr_writer.hpp"
#include "util/interrupt_scope.hpp"

namespace zavlin::gui {
namespace {

int fatal(const std::string& message) {
    print_escaped(message + "\n");
    return 1;
}

int build_failed(const std::string& error) {
    return fatal("error while running zavlin: " + error);
}

}  // namespace

int run_desktop_app(const EmbeddedAssetTable& page, const AppImages& images, AppHooks hooks) {
    // The window system first: without a display there is nothing to start.
    if (!gtk_init_check(nullptr, nullptr)) return build_failed("cannot open the display");

    // The invoke key is drawn afresh at every start.
    auto key = InvokeKey::generate();
    if (!key) return build_failed(key.error());

    // The configuration is built on a thread of its own with a large stack while this one waits.
    std::optional<Expected<AppContext, std::string>> built;
    const auto ran = run_with_stack(k_startup_stack_bytes, [&] {
        built.emplace(build_app_context(page, images.window_icon_png));
    });
    if (!ran) {
        if (ran.error().kind == ThreadFailure::Kind::NotCreated)
            return fatal("unable to create thread with 8MiB stack");
        return fatal("the app configuration failed while it was being built: " + ran.error().what);
    }
    if (!*built)
        return fatal("the app configuration failed while it was being built: " + built->error());
    const AppContext& context = **built;
    g_set_application_name(context.package.product_name.c_str());
    adopt_desktop_identity(context.package);

    // "Quit", the window closed and the signals all end the app the same way: first the work
    // still running is asked to wind down (transfers, unpacking, walks and lock waits stop, and a
    // read-modify-write under way is finished), so that nothing is installed, made current or
    // restarted after it; then the main loop stops, and taking the app down waits for that work.
    hooks.on_ending = [] { request_interrupt(); };
    std::weak_ptr<App> running;
    // Before the app, so it goes after it: until the app's threads have ended, the signals stay
    // with the main loop (which no longer runs), not their default.
    const QuitSignals signals([&running] {
        if (auto app = running.lock()) app->exit_now(0);
    });

    // Building the app creates the tray, then the window, which starts loading the page.
    auto app = App::create(context, *key, images.tray_icon_svg, std::move(hooks));
    if (!app) return build_failed(app.error());
    running = *app;
    return (*app)->run();
}

}  // namespace zavlin::gui
