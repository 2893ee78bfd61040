// The runtimes view: the installed versions family by family, with their support, risk, users
// and size on disk; making one the default, deleting one or every unused one.

import { invoke } from "../page/bridge.js";
import { humanSize, unusedSummary } from "../page/helpers.js";
import { FAMILIES, state } from "../page/state.js";
import { footnote } from "../common/content.js";
import { act, invokeOrToast, refresh } from "../common/data.js";
import { confirmDialog } from "../common/dialogs.js";
import { add, badge, button, el, heading, pending } from "../common/dom.js";
import { toast } from "../common/feedback.js";
import { installPicker, togglePicker } from "./install_picker.js";

// The columns of every family's table. Their widths come from the stylesheet by class, the same
// for every family, so the columns line up from node down to yarn.
const COLUMNS = [
  ["Version", "version"],
  ["Support", "support"],
  ["Risk", "risk"],
  ["Projects", "projects"],
  ["Size", "size"],
  ["", "bar"],
  ["", "actions"],
];

export function renderRuntimes(root) {
  add(
    root,
    heading("Runtimes", "Installed versions across every family, and what each one costs on disk."),
    el(
      "div",
      { class: "toolbar" },
      button(state.pickerOpen ? "Hide versions" : "Install a runtime…", () => togglePicker(), {
        kind: state.pickerOpen ? "primary" : "",
        focus: "picker",
        "data-action": "picker",
      }),
      el("span", { class: "grow" }),
      button("Remove unused…", () => removeUnused(), { kind: "danger", focus: "remove-unused" }),
    ),
    state.pickerOpen ? installPicker() : null,
  );

  const runtimes = state.data.runtimes;
  if (!runtimes) return pending(root, 5);
  if (runtimes.length === 0) add(root, el("div", { class: "card empty" }, "Nothing installed yet — start with “Install a runtime…”."));

  const largest = Math.max(1, ...runtimes.map((runtime) => Number(runtime.size_bytes) || 0));
  for (const family of FAMILIES) {
    const versions = runtimes.filter((runtime) => runtime.runtime === family);
    if (versions.length > 0) add(root, el("h2", {}, family), el("div", { class: "card table-card runtimes-card" }, familyTable(family, versions, largest)));
  }
  add(root, footnote());
}

function familyTable(family, versions, largest) {
  return el(
    "table",
    { class: "runtimes", "data-family": family },
    el("colgroup", {}, COLUMNS.map(([, name]) => el("col", { class: `col-${name}` }))),
    el("thead", {}, el("tr", {}, COLUMNS.map(([label]) => el("th", {}, label)))),
    el("tbody", {}, versions.map((runtime) => runtimeRow(runtime, largest))),
  );
}

function runtimeRow(runtime, largest) {
  const share = ((Number(runtime.size_bytes) || 0) / largest) * 100;
  const spec = `${runtime.runtime}@${runtime.version}`;
  return el(
    "tr",
    { "data-version": runtime.version },
    el(
      "td",
      { class: "version-cell" },
      el("span", { class: "mono" }, runtime.version),
      runtime.is_default ? [" ", badge("ok", "default")] : null,
      runtime.lts ? [" ", badge("low", `LTS ${runtime.lts}`)] : null,
      runtime.rosetta ? [" ", badge("medium", "rosetta")] : null,
    ),
    el("td", {}, badge(runtime.support, runtime.support)),
    el("td", {}, runtime.severity !== "unknown" ? badge(runtime.severity, runtime.severity) : null),
    el("td", { class: "num" }, runtime.used_by > 0 ? String(runtime.used_by) : el("span", { class: "faint" }, "0")),
    el("td", { class: "num" }, humanSize(runtime.size_bytes)),
    el("td", {}, el("div", { class: "size-bar" }, el("div", { style: `width: ${share}%` }))),
    el(
      "td",
      { class: "actions-cell" },
      runtime.is_default
        ? null
        : button("Make default", () => makeDefault(runtime), { kind: "small", focus: `default-${spec}` }),
      button("Remove", () => removeRuntime(runtime), { kind: "small danger", focus: `remove-${spec}` }),
    ),
  );
}

// Switching the global default changes what runs in every folder that declares nothing, so it
// is confirmed although it is easily undone.
async function makeDefault(runtime) {
  const confirmed = await confirmDialog({
    title: `Make ${runtime.runtime} ${runtime.version} the default?`,
    body: [
      el("p", {}, `Every project that does not pin a ${runtime.runtime} version will use this one from now on.`),
      runtime.support === "eol" ? el("p", {}, badge("eol", "This version no longer receives security patches.")) : null,
      runtime.used_by > 0 ? el("p", {}, `${runtime.used_by} project(s) already pin this version explicitly and are unaffected.`) : null,
    ],
    confirmLabel: "Make default",
  });
  if (!confirmed) return;
  await act("Switching", () => invoke("set_default", { spec: `${runtime.runtime}@${runtime.version}` }));
  toast(`Default ${runtime.runtime} is now ${runtime.version}`);
  await refresh();
}

async function removeRuntime(runtime) {
  const confirmed = await confirmDialog({
    title: `Delete ${runtime.runtime} ${runtime.version}?`,
    body: [
      el("p", {}, `This removes ${humanSize(runtime.size_bytes)} from disk and cannot be undone.`),
      runtime.used_by > 0
        ? el("p", {}, badge("unresolved", `${runtime.used_by} project(s) resolve to this version and will stop running until it is reinstalled.`))
        : el("p", {}, "No registered project resolves to it."),
    ],
    items: [runtime.path],
    confirmLabel: "Delete",
    danger: true,
  });
  if (!confirmed) return;
  await act("Removing", () => invoke("uninstall", { runtime: runtime.runtime, version: runtime.version }));
  toast(`Removed ${runtime.version}`);
  await refresh();
}

// Deletes every version no registered project resolves to, after a confirmation that names them
// all. A failure stops at that version; those removed before it stay removed.
async function removeUnused() {
  const unused = await invokeOrToast("unused_runtimes");
  if (unused === undefined) return;
  if (!Array.isArray(unused) || unused.length === 0) {
    toast("Every installed version is in use");
    return;
  }
  const summary = unusedSummary(unused);
  const confirmed = await confirmDialog({
    title: `Delete ${summary.count} unused runtime(s)?`,
    body: [
      el(
        "p",
        {},
        "No registered project resolves to these, and none is a global default. ",
        el("strong", {}, `About ${summary.megabytes} MB will be freed.`),
        " This cannot be undone.",
      ),
      el("p", {}, "A project zavlin has never scanned does not count as a user — scan your folders first if you are unsure."),
    ],
    items: summary.items,
    confirmLabel: `Delete ${summary.count}`,
    danger: true,
  });
  if (!confirmed) return;
  // The views are re-read whether or not every removal succeeded.
  let removed = 0;
  try {
    for (const item of unused) {
      await act(`Removing ${item.version}`, () => invoke("uninstall", { runtime: item.runtime, version: item.version }));
      removed += 1;
    }
    toast(`Removed ${removed} runtime(s)`);
  } finally {
    await refresh();
  }
}
