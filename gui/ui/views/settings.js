// The settings view: the theme, the shell setup, the resolution cache, the app's updates, the
// advisory data, the excluded folders and the paths zavlin uses.

import { runSetup } from "../flows/setup.js";
import { checkForUpdate, installUpdate, updateStatusText } from "../flows/update.js";
import { invoke } from "../page/bridge.js";
import { shimsHelp } from "../page/helpers.js";
import { state, THEMES } from "../page/state.js";
import { reveal } from "../common/content.js";
import { act, refresh, rereadIgnored } from "../common/data.js";
import { add, badge, button, el, heading } from "../common/dom.js";
import { toast } from "../common/feedback.js";
import { applyTheme } from "../common/preferences.js";
import { render } from "../common/render.js";

export function renderSettings(root) {
  add(
    root,
    heading("Settings", "Preferences for this app, and where zavlin keeps its files."),
    el("h2", {}, "Appearance"),
    el("div", { class: "card settings" }, setting("Theme", "System follows the desktop's appearance and changes with it.", themeChoice())),
    el("h2", {}, "Installation"),
    el("div", { class: "card settings" }, installationSettings()),
    el("h2", {}, "Excluded folders"),
    el("div", { class: "card settings excluded" }, excludedFolders()),
    state.data.setup ? paths(state.data.setup) : null,
  );
}

// One row: the name, its help beneath, and a control at the right.
function setting(name, help, control) {
  return el("div", { class: "setting" }, el("div", { class: "grow" }, el("div", { class: "name" }, name), help !== null ? el("div", { class: "help" }, help) : null), control);
}

function themeChoice() {
  return el(
    "div",
    { class: "segmented", role: "group", "aria-label": "Theme" },
    THEMES.map((theme) =>
      el(
        "button",
        {
          type: "button",
          "data-theme-choice": theme,
          "data-focus": `theme-${theme}`,
          "aria-pressed": state.theme === theme ? "true" : "false",
          onclick: () => {
            applyTheme(theme);
            render();
          },
        },
        theme.charAt(0).toUpperCase() + theme.slice(1),
      ),
    ),
  );
}

function installationSettings() {
  const setup = state.data.setup;
  const dashboard = state.data.dashboard;
  const shimsReady = Boolean(setup && setup.shims_installed && setup.configured);
  const update = state.update;
  return [
    setting(
      "Shims",
      shimsHelp(setup),
      shimsReady
        ? badge("ok", "active")
        : button(setup && setup.shims_installed ? "Set up my shell" : "Set up now", () => runSetup(), { kind: "primary", focus: "setup" }),
    ),
    setting(
      "Resolution cache",
      "Rebuild it if a version looks wrong after editing files by hand.",
      button("Rebuild", () => rebuildCache(), { focus: "rehash" }),
    ),
    setting(
      "Updates",
      updateStatusText(),
      update && update.available
        ? button(`Install ${update.version}`, () => installUpdate(), { kind: "primary", focus: "update" })
        : button("Check for updates", () => checkForUpdate({ quiet: false }), { focus: "update" }),
    ),
    setting(
      "Advisory data",
      `Cached for 24 hours and used offline when older. Last fetched ${dashboard ? dashboard.data_age : "never"}.`,
      button("Refresh now", () => refreshAdvisoryData(), { focus: "advisories" }),
    ),
  ];
}

function excludedFolders() {
  const ignored = state.data.ignored || [];
  if (ignored.length === 0) {
    return setting(
      "Nothing is excluded",
      "Use “Exclude this project” on a row in Projects to skip a folder that carries a package.json without being something you work on.",
      null,
    );
  }
  return ignored.map((path) =>
    el(
      "div",
      { class: "setting", "data-path": path },
      el("div", { class: "grow path-text" }, path),
      button("Include again", () => includeAgain(path), { focus: `include-${path}` }),
    ),
  );
}

function paths(setup) {
  return [
    el("h2", {}, "Paths"),
    el(
      "div",
      { class: "card" },
      el(
        "dl",
        { class: "kv" },
        el("dt", {}, "zavlin home"),
        el("dd", { class: "mono" }, setup.home),
        el("dt", {}, "shims"),
        el("dd", { class: "mono" }, setup.bin_dir),
        el("dt", {}, "shell config"),
        el("dd", { class: "mono" }, `${setup.rc_file} (${setup.shell})`),
      ),
      el("div", { class: "toolbar" }, button("Show in file manager", () => reveal(setup.home), { focus: "reveal-home" })),
    ),
  ];
}

async function rebuildCache() {
  const entries = await act("Rebuilding", () => invoke("rehash"));
  toast(`shim.db rebuilt: ${entries} entries`);
}

async function refreshAdvisoryData() {
  state.data.audit = await act("Refreshing advisories", () => invoke("audit", { refresh: true }));
  await refresh();
  toast("Security data updated");
}

// The folder comes back only with the next scan.
async function includeAgain(path) {
  await act("Updating", () => invoke("unignore_project", { path }));
  if (await rereadIgnored()) toast("Included again — run a scan to pick it up");
  render();
}
