// Navigation and drawing: the current view is rebuilt from nothing on every change, then the
// navigation pills and the sidebar's status chip follow the records.

import { statusChipFor } from "../page/helpers.js";
import { state } from "../page/state.js";
import { $ } from "./dom.js";
import { rememberFocus, restoreFocus } from "./focus.js";

// The renderer of each view, by name; the start-up hands them over, and only their names are views.
let renderers = {};

export function registerViews(table) {
  renderers = table;
}

export function setView(name) {
  if (!Object.prototype.hasOwnProperty.call(renderers, name)) return;
  const changed = state.view !== name;
  state.view = name;
  for (const button of document.querySelectorAll("nav button[data-view]")) {
    button.setAttribute("aria-current", button.dataset.view === name ? "true" : "false");
  }
  if (changed) document.querySelector("main").scrollTop = 0;
  render();
}

export function render() {
  const view = $("view");
  const focus = rememberFocus(view);
  view.replaceChildren();
  renderers[state.view](view);
  renderPills();
  renderStatusChip();
  restoreFocus(view, focus);
}

function setPill(id, value, danger) {
  const pill = $(id);
  if (!value) {
    pill.hidden = true;
    pill.textContent = "";
    return;
  }
  pill.hidden = false;
  pill.className = danger ? "pill danger" : "pill";
  pill.textContent = String(value);
}

function renderPills() {
  const { dashboard, projects, runtimes, audit } = state.data;
  const critical = Boolean(dashboard && dashboard.critical > 0);
  setPill("nav-risk", dashboard ? dashboard.versions_at_risk : 0, critical);
  setPill("nav-projects", projects ? projects.length : 0, false);
  setPill("nav-runtimes", runtimes ? runtimes.length : 0, false);
  setPill("nav-security", audit && audit.findings ? audit.findings.length : 0, critical);
}

function renderStatusChip() {
  const chip = $("side-status");
  const shown = statusChipFor(state.data.setup);
  if (!shown) {
    chip.hidden = true;
    return;
  }
  chip.hidden = false;
  chip.classList.add("warn");
  chip.title = shown.title;
  chip.querySelector(".label").textContent = shown.label;
}
