// What the page says while it works: the one toast line at the bottom of the window, the notices
// that hold it while a command waits for another zavlin process, and the load counter behind the
// load bar.

import { $ } from "./dom.js";

const TOAST_MS = 2600;
const TOAST_ERROR_MS = 6000;

let toastTimer = 0;
// Loads begun and not yet ended; the bar shows while any runs.
let loads = 0;
// The waits for a lock going on, oldest first: {lock, message}. The newest holds the line.
const waits = [];
// What the line showed when the first of them began ({message, isError}), null when it was hidden.
let beforeWaits = null;

function show(message, isError) {
  const node = $("toast");
  node.textContent = message;
  node.classList.toggle("error", Boolean(isError));
  node.classList.add("show");
}

// Hides the line when its time is up; while a wait goes on, its notice comes back instead.
function expire() {
  if (waits.length > 0) show(waits[waits.length - 1].message, false);
  else $("toast").classList.remove("show");
}

// Shows `message`, replacing the line showing and restarting its timer.
export function toast(message, isError) {
  show(message, isError);
  clearTimeout(toastTimer);
  toastTimer = setTimeout(expire, isError ? TOAST_ERROR_MS : TOAST_MS);
}

// A command's wait for another zavlin process's lock ("zavlin://lock-wait"): its notice holds the
// line until the wait is over, then the line goes back to what it showed before the waits began.
export function showLockWait({ lock, message, waiting }) {
  const node = $("toast");
  if (waiting) {
    if (waits.length === 0)
      beforeWaits = node.classList.contains("show")
        ? { message: node.textContent, isError: node.classList.contains("error") }
        : null;
    waits.push({ lock, message });
    clearTimeout(toastTimer);
    show(message, false);
    return;
  }
  const index = waits.findIndex((wait) => wait.lock === lock);
  if (index < 0) return;
  const [ended] = waits.splice(index, 1);
  if (node.textContent !== ended.message) return;
  if (waits.length === 0 && beforeWaits) toast(beforeWaits.message, beforeWaits.isError);
  else expire();
}

function showLoad() {
  const busy = loads > 0;
  $("loadbar").classList.toggle("active", busy);
  const main = document.querySelector("main");
  if (busy) main.setAttribute("aria-busy", "true");
  else main.removeAttribute("aria-busy");
}

export function beginLoad() {
  loads += 1;
  showLoad();
}

export function endLoad() {
  loads = Math.max(0, loads - 1);
  showLoad();
}
