// The two preferences that outlive the page, kept in the web view's local storage: the theme and
// the collapsed sidebar. Without storage they last for the page's life only.

import { setWindowTheme } from "../page/bridge.js";
import { state, THEMES } from "../page/state.js";
import { $ } from "./dom.js";

const THEME_KEY = "zavlin.theme";
const COLLAPSED_KEY = "zavlin.collapsed";

function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch (_) {
    return null;
  }
}

function store(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch (_) {
    // The choice simply does not persist.
  }
}

// Applies a theme name ("system" for anything unknown) to the page and the window.
export function applyTheme(name) {
  const theme = THEMES.includes(name) ? name : "system";
  state.theme = theme;
  if (theme === "system") document.documentElement.removeAttribute("data-theme");
  else document.documentElement.setAttribute("data-theme", theme);
  store(THEME_KEY, theme);
  // The page's own colours already follow the theme; the window's frame is a nicety.
  setWindowTheme(theme === "system" ? null : theme).catch(() => {});
}

export function loadTheme() {
  applyTheme(stored(THEME_KEY) || "system");
}

export function applyCollapsed(collapsed) {
  state.collapsed = Boolean(collapsed);
  $("app").setAttribute("data-collapsed", state.collapsed ? "true" : "false");
  const label = state.collapsed ? "Expand sidebar" : "Collapse sidebar";
  const button = $("collapse");
  button.title = label;
  button.setAttribute("aria-label", label);
  nameNavigation(state.collapsed);
  store(COLLAPSED_KEY, state.collapsed ? "true" : "false");
}

// The collapsed sidebar hides the navigation's labels: each button then carries its view's name
// itself, for screen readers and as a tooltip. Shown, the label names the button, with its pill.
function nameNavigation(collapsed) {
  for (const view of document.querySelectorAll("nav button[data-view]")) {
    const name = view.querySelector(".label").textContent;
    if (collapsed) {
      view.title = name;
      view.setAttribute("aria-label", name);
    } else {
      view.removeAttribute("title");
      view.removeAttribute("aria-label");
    }
  }
}

export function loadSidebar() {
  if (stored(COLLAPSED_KEY) === "true") applyCollapsed(true);
}
