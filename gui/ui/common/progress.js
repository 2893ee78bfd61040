// The download progress panel, anchored to the window so it stays while the user moves between
// views.

import { progressView } from "../page/helpers.js";
import { $ } from "./dom.js";

export function showProgress(payload) {
  const shown = progressView(payload);
  if (shown.hidden) {
    hideProgress();
    return;
  }
  $("progress").hidden = false;
  $("p-label").textContent = shown.label;
  const fill = $("p-fill");
  if (shown.percent === null) {
    fill.classList.add("indeterminate");
    fill.style.width = "";
  } else {
    fill.classList.remove("indeterminate");
    fill.style.width = `${shown.percent}%`;
  }
  $("p-right").textContent = shown.right;
}

export function hideProgress() {
  $("progress").hidden = true;
}
