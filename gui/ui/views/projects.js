// The projects view: every registered project with the runtime it resolves to and the file that
// decides it, filtered and sorted; scanning folders for more; one open detail row at a time.

import { chooseFolder, errorText, invoke } from "../page/bridge.js";
import { filterProjects, mergeGit, nodeOf, scanToastText, scanWarningText, sortProjects } from "../page/helpers.js";
import { FAMILIES, state } from "../page/state.js";
import { footnote } from "../common/content.js";
import { act, refresh } from "../common/data.js";
import { add, badge, button, el, heading, pending, select } from "../common/dom.js";
import { toast } from "../common/feedback.js";
import { render } from "../common/render.js";
import { projectDetail, rowFocusKey } from "./project_detail.js";

const SORT_HEADERS = [
  ["Project", "name"],
  ["node", "node"],
  ["Support", null],
  ["Resolved from", null],
  ["Other runtimes", null],
  ["Last commit", "activity"],
];

const RISK_OPTIONS = [
  ["", "Any risk"],
  ["vulnerable", "Vulnerable"],
  ["eol", "End of life"],
  ["unresolved", "Unresolved"],
  ["ok", "Healthy"],
];

const ACTIVITY_OPTIONS = [
  ["", "Any activity"],
  ["active", "Active (90d)"],
  ["dormant", "Dormant"],
];

// Text typed into the scan field, kept across redraws until it is scanned.
let scanText = null;

export function renderProjects(root) {
  add(root, heading("Projects", "Every project zavlin knows about, and the file that decides its runtime."), toolbar());

  const projects = state.data.projects;
  if (!projects) return pending(root, 8);

  const shown = sortProjects(filterProjects(projects, state.projectFilter), state.projectSort);
  if (shown.length === 0) {
    add(root, el("div", { class: "card empty" }, projects.length > 0 ? "No project matches these filters." : "Nothing scanned yet — scan a folder above."));
  } else {
    add(root, el("div", { class: "card table-card" }, projectTable(shown)));
  }
  add(root, footnote());
}

// The filters on the left, the scan controls on the right; the scan controls stay together when
// the row has to wrap.
function toolbar() {
  const filter = state.projectFilter;
  const setFilter = (key) => (value) => {
    filter[key] = value;
    render();
  };
  const search = el("input", {
    type: "search",
    placeholder: "Filter by name or path",
    "data-focus": "project-filter",
    value: filter.text,
    oninput: (event) => setFilter("text")(event.target.value),
  });
  return el(
    "div",
    { class: "toolbar" },
    el(
      "div",
      { class: "filters" },
      search,
      select(filter.runtime, [["", "All runtimes"], ...FAMILIES.map((family) => [family, family])], setFilter("runtime"), "filter-runtime"),
      select(filter.risk, RISK_OPTIONS, setFilter("risk"), "filter-risk"),
      select(filter.activity, ACTIVITY_OPTIONS, setFilter("activity"), "filter-activity"),
    ),
    el("span", { class: "grow" }),
    scanControls(),
  );
}

// The scan field, "Browse…" and "Scan". Scan stays disabled while the field holds only white
// space; Enter in the field scans too.
function scanControls() {
  const field = el("input", {
    type: "text",
    class: "scan-path",
    placeholder: "~/dev",
    "data-focus": "scan-path",
    value: scanText !== null ? scanText : state.lastScan || "",
  });
  const scanButton = button("Scan", null, { kind: "primary", focus: "scan" });
  const syncScanButton = () => {
    const blank = field.value.trim() === "";
    scanButton.disabled = blank;
    scanButton.title = blank ? "Choose a folder to scan first" : "";
  };
  const scanFromField = () => {
    const folder = field.value.trim();
    if (folder) startScan(folder);
  };
  field.addEventListener("input", () => {
    scanText = field.value;
    syncScanButton();
  });
  field.addEventListener("keydown", (event) => {
    if (event.key === "Enter") scanFromField();
  });
  scanButton.addEventListener("click", scanFromField);
  syncScanButton();
  return el(
    "div",
    { class: "scan-controls" },
    field,
    button("Browse…", () => browseForFolder(), { focus: "browse" }),
    scanButton,
  );
}

function sortBy(key) {
  const sort = state.projectSort;
  if (sort.key === key) sort.dir = -sort.dir;
  else {
    sort.key = key;
    sort.dir = 1;
  }
  render();
}

// A header cell; a sortable one holds a button, so it takes the focus and Enter or Space sorts.
function headerCell([label, key]) {
  if (!key) return el("th", {}, label);
  const sort = state.projectSort;
  const active = sort.key === key;
  const arrow = active ? (sort.dir === 1 ? " ↑" : " ↓") : "";
  return el(
    "th",
    { class: "sortable", "data-sort": key, "aria-sort": active ? (sort.dir === 1 ? "ascending" : "descending") : null },
    el("button", { type: "button", "data-focus": `sort-${key}`, onclick: () => sortBy(key) }, label + arrow),
  );
}

function projectTable(projects) {
  const rows = [];
  for (const project of projects) {
    const open = state.expanded === project.path;
    rows.push(projectRow(project, open));
    if (open) rows.push(el("tr", { class: "detail", onclick: (event) => event.stopPropagation() }, el("td", { colspan: "6" }, projectDetail(project))));
  }
  return el("table", { class: "projects" }, el("thead", {}, el("tr", {}, SORT_HEADERS.map(headerCell))), el("tbody", {}, rows));
}

// One project; the row itself takes the focus, and a click, Enter or Space opens or closes its
// detail row.
function projectRow(project, open) {
  const node = nodeOf(project);
  let nodeCell = el("span", { class: "faint" }, "—");
  if (node) nodeCell = node.satisfied ? el("span", { class: "mono" }, node.resolved) : badge("unresolved", `${node.declared} ✗`);
  const others = (project.runtimes || [])
    .filter((row) => row.runtime !== "node")
    .map((row) => (row.satisfied ? badge("ok", `${row.runtime} ${row.resolved}`) : badge("unresolved", `${row.runtime} ${row.declared} ✗`)));
  return el(
    "tr",
    {
      class: open ? "clickable open" : "clickable",
      tabindex: "0",
      "aria-expanded": open ? "true" : "false",
      "data-path": project.path,
      "data-focus": rowFocusKey(project),
      onclick: () => toggleProject(project.path),
      onkeydown: (event) => {
        if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
        event.preventDefault();
        toggleProject(project.path);
      },
    },
    el("td", {}, el("div", { class: "project-name" }, project.name), el("div", { class: "path" }, project.path)),
    el("td", {}, nodeCell),
    el("td", {}, node ? badge(node.support, node.support) : null),
    el("td", {}, node ? node.source_kind : null),
    el("td", {}, others),
    el("td", { class: "num" }, typeof project.days_since_commit === "number" ? `${project.days_since_commit}d` : "no git"),
  );
}

function toggleProject(path) {
  const opening = state.expanded !== path;
  state.expanded = opening ? path : null;
  render();
  if (opening) refreshGit(path);
}

// Git facts age after a scan: opening a row asks git again.
async function refreshGit(path) {
  let answer;
  try {
    answer = await invoke("project_git", { path });
  } catch (error) {
    console.warn("could not refresh git info", error);
    return;
  }
  if (!answer) return;
  const project = (state.data.projects || []).find((p) => p.path === path);
  if (!project) return;
  if (mergeGit(project, answer) && state.expanded === path && state.view === "projects") render();
}

async function startScan(folder) {
  state.lastScan = folder;
  scanText = folder;
  const field = document.querySelector('[data-focus="scan-path"]');
  if (field) field.value = folder;
  const summary = await act(`Scanning ${folder}`, () => invoke("scan", { root: folder, sizes: false }));
  // Folders that could not be read are named after the result, which then shows as long as an
  // error does.
  const result = scanToastText(summary, folder);
  const warning = scanWarningText(summary);
  toast(warning ? `${result}. ${warning}` : result, Boolean(warning));
  await refresh();
}

// The folder chooser opens in the folder last scanned or chosen; a chosen folder fills the scan
// field and waits for "Scan", so the path can still be edited.
async function browseForFolder() {
  const options = { directory: true, multiple: false, title: "Choose a folder to scan for projects" };
  if (state.lastScan) options.defaultPath = state.lastScan;
  let chosen;
  try {
    chosen = await chooseFolder(options);
  } catch (error) {
    toast(errorText(error), true);
    return;
  }
  const folder = Array.isArray(chosen) ? chosen[0] : chosen;
  if (folder === null || folder === undefined || folder === "") return;
  state.lastScan = folder;
  scanText = folder;
  if (state.view !== "projects") return;
  render();
  const field = document.querySelector('[data-focus="scan-path"]');
  if (field) field.focus();
}
