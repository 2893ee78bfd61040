// Reading the records the views draw, and the wrapper every action that changes something runs
// through, so that its failure is always shown.

import { appVersion, errorText, invoke, reportedError } from "../page/bridge.js";
import { state } from "../page/state.js";
import { $ } from "./dom.js";
import { beginLoad, endLoad, toast } from "./feedback.js";
import { render } from "./render.js";

const FOCUS_REFRESH_MS = 2000;

// The six records every refresh re-reads: [field of state.data, command, arguments].
const REFRESH_READS = [
  ["dashboard", "dashboard"],
  ["projects", "projects"],
  ["runtimes", "runtimes"],
  ["audit", "audit", { refresh: false }],
  ["setup", "setup_status"],
  ["ignored", "ignored_projects"],
];

// Time of the last refresh, for the focus throttle.
let lastRefresh = 0;

// Runs one action that changes something, then lets the tray catch up. A failure is toasted
// and rethrown marked as reported, so the caller skips what it would have done next.
export async function act(label, action) {
  beginLoad();
  toast(`${label}…`);
  try {
    const result = await action();
    await invoke("refresh_tray");
    return result;
  } catch (error) {
    const text = errorText(error);
    toast(text, true);
    throw reportedError(text);
  } finally {
    endLoad();
  }
}

// Re-reads the six main records. A read that fails keeps its old record; the reads that arrived
// replace theirs, and the first failure is toasted.
export async function refresh() {
  beginLoad();
  const answers = await Promise.allSettled(REFRESH_READS.map(([, command, args]) => invoke(command, args)));
  const failed = answers.find((answer) => answer.status === "rejected");
  answers.forEach((answer, index) => {
    if (answer.status === "fulfilled") state.data[REFRESH_READS[index][0]] = answer.value;
  });
  if (failed) toast(errorText(failed.reason), true);
  endLoad();
  lastRefresh = Date.now();
  render();
  invoke("refresh_tray").catch(() => {});
}

// The machine changes while the window is not looked at; coming back re-reads it, at most once
// per FOCUS_REFRESH_MS. The time slot is claimed first, so a burst of focus events starts one.
export function refreshOnFocus() {
  const now = Date.now();
  if (now - lastRefresh < FOCUS_REFRESH_MS) return;
  lastRefresh = now;
  refresh().catch(() => {});
}

// Invokes a command whose failure the user only needs to read: it is toasted, and the answer is
// undefined.
export async function invokeOrToast(name, args) {
  try {
    return await invoke(name, args);
  } catch (error) {
    toast(errorText(error), true);
    return undefined;
  }
}

// Re-reads the ignore list; a failure is shown and reported as false.
export async function rereadIgnored() {
  const ignored = await invokeOrToast("ignored_projects");
  if (ignored === undefined) return false;
  state.data.ignored = ignored;
  return true;
}

// The command reference, read once; a failure leaves it empty.
export async function loadReference() {
  try {
    const reference = await invoke("command_reference");
    state.data.reference = Array.isArray(reference) ? reference : [];
  } catch (_) {
    state.data.reference = [];
  }
  if (state.view === "commands") render();
}

export async function loadVersion() {
  let version = "";
  try {
    version = String((await appVersion()) || "");
  } catch (_) {
    version = "";
  }
  state.version = version;
  $("app-foot").textContent = `zavlin ${version} · audits the runtime, not your dependency tree`;
  if (state.view === "about") render();
}
