/*
 * Rebuilds go through a CoalescedTask calling apply_built_menu, which hands the built model to
 * whichever app rebuild last remembered. Chosen switches run one at a time on a single worker, and
 * each that reaches its save tells the page and rebuilds.
 */
#include "app/hooks/tray_controller.hpp"

#include <fmt/format.h>

#include "app/tray/tray_switch.hpp"
#include "commands/frame/lock_wait_events.hpp"
#include "console/stderr_writer.hpp"

namespace zavlin::gui {

TrayController::TrayController(std::function<TrayMenuModel()> build)
    : m_build(std::move(build)), m_rebuild([this] { apply_built_menu(); }) {}

TrayController::~TrayController() {
    // Set before the members are destroyed, so switches still running see it and stop waiting for
    // a lock.
    m_ending = true;
}

void TrayController::remember(const AppHandle& app) {
    std::lock_guard lock(m_mutex);
    m_app = app;
}

void TrayController::rebuild(const AppHandle& app) {
    remember(app);
    m_rebuild.request();
}

void TrayController::apply_built_menu() {
    // Built outside the lock, so remember() never waits on a slow build.
    TrayMenuModel model = m_build();
    std::lock_guard lock(m_mutex);
    if (m_app) m_app->set_tray_menu(std::move(model));
}

void TrayController::choose(const AppHandle& app, const std::string& item_id) {
    if (!item_id.starts_with(k_tray_switch_prefix)) return;
    const std::string spec = item_id.substr(k_tray_switch_prefix.size());
    // app and spec are copied into the task, since the caller's references may be gone by the time
    // it runs.
    auto submitted = m_switches.submit([this, app, spec] { switch_default(app, spec); });
    if (!submitted)
        print_escaped(fmt::format("cannot switch to {}: {}\n", spec, submitted.error()));
}

void TrayController::switch_default(const AppHandle& app, const std::string& spec) {
    LockWaitEvents waits(
        [&app](std::string_view event, const nlohmann::json& payload) {
            app.emit(std::string(event), payload);
        },
        m_ending);
    const LockWaitScope told(waits);
    const TraySwitchOutcome outcome = switch_default_from_tray(spec);
    if (outcome.error) print_escaped(fmt::format("switching to {}: {}\n", spec, *outcome.error));
    if (!outcome.reached_save) return;
    app.emit("zavlin://changed", spec);
    rebuild(app);
}

}  // namespace zavlin::gui
