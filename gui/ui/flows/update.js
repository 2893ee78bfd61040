// The app's own updates: the check, its status line, and the installation after a confirmation.

import { errorText, invoke } from "../page/bridge.js";
import { updateStatusFor } from "../page/helpers.js";
import { state } from "../page/state.js";
import { act } from "../common/data.js";
import { confirmDialog } from "../common/dialogs.js";
import { el } from "../common/dom.js";
import { toast } from "../common/feedback.js";
import { hideProgress } from "../common/progress.js";
import { render } from "../common/render.js";

// Asks whether a newer app exists. The quiet check at start-up shows nothing: being offline is
// not worth a red toast.
export async function checkForUpdate({ quiet = false } = {}) {
  state.updateError = null;
  try {
    state.update = await invoke("check_update");
    if (!quiet) {
      toast(state.update && state.update.available ? `Version ${state.update.version} is available` : "You are on the latest version");
    }
  } catch (error) {
    state.updateError = errorText(error);
    if (!quiet) toast(state.updateError, true);
  }
  // The dashboard's banner and the settings view show the answer.
  if (state.view === "settings" || state.view === "dashboard") render();
}

export function updateStatusText() {
  return updateStatusFor(state.update, state.updateError);
}

// The app replaces itself and closes the window, so it asks first.
export async function installUpdate() {
  const update = state.update;
  if (!update || !update.available) return;
  const confirmed = await confirmDialog({
    title: `Install version ${update.version}?`,
    body: [
      el("p", {}, "zavlin will download the update, replace itself and restart. Your installed runtimes, pins and settings are untouched."),
      update.notes ? el("p", { class: "detail-note notes" }, update.notes) : null,
    ],
    confirmLabel: "Install and restart",
  });
  if (!confirmed) return;
  try {
    // On success the app restarts and this page ends with it.
    await act("Downloading update", () => invoke("install_update"));
  } catch (error) {
    hideProgress();
    throw error;
  }
}
