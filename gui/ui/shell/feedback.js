// What the page says while it works: the one toast line at the bottom of the window, and the load
// counter behind the load bar.

import { $ } from "./dom.js";

const TOAST_MS = 2600;
const TOAST_ERROR_MS = 6000;

let toastTimer = 0;
// Loads begun and not yet ended; the bar shows while any runs.
let loads = 0;

// Shows `message`, replacing the line showing and restarting its timer.
export function toast(message, isError) {
  const node = $("toast");
  node.textContent = message;
  node.classList.toggle("error", Boolean(isError));
  node.classList.add("show");
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => node.classList.remove("show"), isError ? TOAST_ERROR_MS : TOAST_MS);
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
