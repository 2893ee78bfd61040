// zavlin's window: one page that draws what the desktop commands return. Every judgement (what
// resolves, what is risky, which fix to suggest) is the core's; the page only asks, draws and
// reports. This module starts it: the handlers, the events, the first reads.

import { checkForUpdate } from "./flows/update.js";
import { listen } from "./page/bridge.js";
import { state } from "./page/state.js";
import { loadReference, loadVersion, refresh, refreshOnFocus } from "./common/data.js";
import { $ } from "./common/dom.js";
import { showFatal } from "./common/fatal.js";
import { showLockWait } from "./common/feedback.js";
import { applyCollapsed, loadSidebar, loadTheme } from "./common/preferences.js";
import { showProgress } from "./common/progress.js";
import { registerViews, render, setView } from "./common/render.js";
import { renderAbout } from "./views/about.js";
import { renderCommands } from "./views/commands.js";
import { renderDashboard } from "./views/dashboard.js";
import { renderProjects } from "./views/projects.js";
import { renderRuntimes } from "./views/runtimes.js";
import { renderSecurity } from "./views/security.js";
import { renderSettings } from "./views/settings.js";

registerViews({
  dashboard: renderDashboard,
  projects: renderProjects,
  runtimes: renderRuntimes,
  security: renderSecurity,
  commands: renderCommands,
  settings: renderSettings,
  about: renderAbout,
});

// An error nothing handled reaches the fatal screen; a failed action was shown already.
window.addEventListener("error", (event) => showFatal(event.error || event.message));
window.addEventListener("unhandledrejection", (event) => {
  if (event.reason && event.reason.reported) {
    event.preventDefault();
    return;
  }
  showFatal(event.reason);
});

document.querySelector("nav").addEventListener("click", (event) => {
  const button = event.target.closest("button[data-view]");
  if (button) setView(button.dataset.view);
});
$("collapse").addEventListener("click", () => applyCollapsed(!state.collapsed));
$("side-status").addEventListener("click", () => setView("settings"));
window.addEventListener("focus", refreshOnFocus);
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "visible") refreshOnFocus();
});

listen("zavlin://install-progress", (event) => showProgress(event.payload));
listen("zavlin://update-progress", (event) => showProgress({ label: "Updating zavlin", ...(event.payload || {}) }));
listen("zavlin://navigate", (event) => setView(event.payload));
listen("zavlin://changed", () => refresh());
listen("zavlin://lock-wait", (event) => showLockWait(event.payload));

loadTheme();
loadSidebar();
loadVersion();
loadReference();
checkForUpdate({ quiet: true }).catch(() => {});
render();
refresh();
