// Installing runtimes, shared by the install picker, the security view and the dashboard's
// headline, and the release lists the picker shows.

import { errorText, invoke } from "../page/bridge.js";
import { familyOfSpec, isAlreadyInstalledError, specFromRecommendation } from "../page/helpers.js";
import { state } from "../page/state.js";
import { act, refresh } from "../common/data.js";
import { beginLoad, endLoad, toast } from "../common/feedback.js";
import { hideProgress } from "../common/progress.js";
import { render } from "../common/render.js";

// Fills the release-list cache of the family the picker shows (again when `force`). The answer
// is kept under the family asked for, even if the user has moved on; a failure is kept as an
// error, since an empty list would read as "there are no versions".
export async function loadRemote(force) {
  const family = state.installFamily;
  if (state.remote[family] !== undefined && !force) return;
  beginLoad();
  try {
    const releases = await invoke("remote_versions", { runtime: family });
    state.remote[family] = Array.isArray(releases) ? releases : [];
  } catch (error) {
    state.remote[family] = { error: errorText(error) };
  } finally {
    endLoad();
  }
  render();
}

// Installs one "runtime@version"; the progress panel follows the download and is hidden when
// the install ends, whatever the outcome.
export async function installSpec(spec) {
  try {
    const result = await act(`Installing ${spec}`, () => invoke("install", { spec }));
    toast(`Installed ${result}`);
    // The installed family's cached list has stale "installed" markers.
    delete state.remote[familyOfSpec(result || spec)];
    await refresh();
    if (state.pickerOpen) await loadRemote(false);
    return result;
  } finally {
    hideProgress();
  }
}

// Installs what a recommendation ("zv install node@20.18.1") names.
export function runCommand(recommendation) {
  return installSpec(specFromRecommendation(recommendation));
}

// Installs the recommended fix, then makes it the global default. A fix that is already
// installed goes straight to the default switch; a failed install leaves the default alone.
export async function makeDefaultFromRecommendation(recommendation) {
  const spec = specFromRecommendation(recommendation);
  const installed = (state.data.runtimes || []).some((runtime) => `${runtime.runtime}@${runtime.version}` === spec);
  if (!installed) {
    try {
      await installSpec(spec);
    } catch (error) {
      if (!isAlreadyInstalledError(errorText(error))) throw error;
    }
  }
  await act("Switching default", () => invoke("set_default", { spec }));
  toast(`Default is now ${spec}`);
  await refresh();
}
