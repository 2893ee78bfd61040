// The detail row of one project: how each runtime resolves, what git says, and the actions on
// the project: lock a version (.zavlinrc), unlock it, show the folder, exclude the project.

import { invoke } from "../page/bridge.js";
import { humanSize, lockState, nodeOf, runtimeNote, unlockToastText } from "../page/helpers.js";
import { state } from "../page/state.js";
import { reveal } from "../common/content.js";
import { act, refresh, rereadIgnored } from "../common/data.js";
import { confirmDialog } from "../common/dialogs.js";
import { badge, button, code, el, select } from "../common/dom.js";
import { toast } from "../common/feedback.js";

// The lock picker's choice in the open detail row, kept across redraws.
let lockChoice = null;

// The focus key of a project's row, where the focus goes when a control of its detail is gone.
export function rowFocusKey(project) {
  return `project:${project.path}`;
}

export function projectDetail(project) {
  return [runtimesSection(project), repositorySection(project), lockSection(project), actionsBar(project)].flat();
}

function detailTitle(text) {
  return el("div", { class: "detail-title" }, text);
}

// A button of the detail row: its own focus key, and the row's when a redraw takes it away.
function detailButton(project, label, kind, focusKey, onclick) {
  return button(label, onclick, { kind, focus: focusKey, "data-focus-fallback": rowFocusKey(project) });
}

function runtimesSection(project) {
  const runtimes = project.runtimes || [];
  if (runtimes.length === 0) {
    return [detailTitle("Runtimes"), el("dl", { class: "detail-grid" }, el("dt", {}, "—"), el("dd", {}, "Nothing here declares a runtime, and no global default applies."))];
  }
  const entries = runtimes.flatMap((row) => {
    const explained = runtimeNote(row);
    return [
      el("dt", {}, row.runtime),
      el(
        "dd",
        {},
        explained.unresolved ? badge("unresolved", "not installed") : el("strong", { class: "mono" }, row.resolved),
        explained.note,
        row.satisfied && row.support && row.support !== "current" ? badge(row.support, row.support) : null,
        row.source ? el("div", { class: "detail-source" }, row.source) : null,
      ),
    ];
  });
  return [detailTitle("Runtimes"), el("dl", { class: "detail-grid" }, entries)];
}

function repositorySection(project) {
  if (!project.branch && !project.remote && !project.last_commit && !(project.workspace_members > 0)) return null;
  const rows = [];
  const entry = (name, ...value) => rows.push(el("dt", {}, name), el("dd", {}, value));
  if (project.branch) entry("branch", el("span", { class: "mono" }, project.branch));
  if (project.remote) entry("remote", el("span", { class: "mono" }, project.remote));
  if (project.last_commit) {
    let note = typeof project.days_since_commit === "number" ? `${project.last_commit} · ${project.days_since_commit} days ago` : project.last_commit;
    if (project.last_commit_author) note += ` · ${project.last_commit_author}`;
    entry("last commit", project.last_commit_subject ? el("div", {}, project.last_commit_subject) : null, el("div", { class: "detail-note" }, note));
  }
  if (project.workspace_members > 0) entry("workspace", `${project.workspace_members} members`);
  if (project.node_modules_bytes > 0) entry("node_modules", humanSize(project.node_modules_bytes));
  return [detailTitle("Repository"), el("dl", { class: "detail-grid" }, rows)];
}

function lockSection(project) {
  const installed = state.data.runtimes || [];
  const { locked, lockable } = lockState(project, installed);
  const parts = [detailTitle("Lock a version for this project")];
  if (locked.length === 0) {
    parts.push(
      el(
        "p",
        { class: "detail-explain" },
        "Writes a ",
        code(".zavlinrc"),
        " file here, so this project always uses the version you choose — on your machine and on anyone else's. Commit the file and your team and your CI land on the same runtime.",
      ),
    );
  }
  for (const row of locked) {
    parts.push(
      el(
        "div",
        { class: "lock-row" },
        el("span", { class: "lock-name" }, `${row.runtime} ${row.declared}`),
        el("span", { class: "lock-state" }, "locked by .zavlinrc"),
        detailButton(project, "Unlock", "small", `unlock-${row.runtime}`, () => unlockProject(project, row.runtime)),
      ),
    );
  }
  if (locked.length > 1) {
    parts.push(
      el(
        "div",
        { class: "lock-row" },
        el("span", { class: "lock-name" }),
        el("span", { class: "lock-state" }, `${locked.length} runtimes locked`),
        detailButton(project, "Unlock all", "small danger", "unlock-all", () => unlockProject(project, null)),
      ),
    );
  }
  if (installed.length === 0) {
    parts.push(el("p", { class: "detail-note" }, "Nothing is installed yet, so there is no version to lock to."));
  } else if (lockable.length > 0) {
    parts.push(lockPicker(project, lockable, installed, locked.length > 0));
  }
  if (locked.length === 0) {
    const node = nodeOf(project);
    parts.push(
      el(
        "p",
        { class: "detail-note" },
        node ? `Not locked — this project follows ${node.source_kind}. Locking writes a .zavlinrc that outranks it.` : "Not locked — nothing here declares a version.",
      ),
    );
  }
  return parts;
}

function actionsBar(project) {
  return el(
    "div",
    { class: "toolbar" },
    detailButton(project, "Show in file manager", "", "reveal", () => reveal(project.path)),
    detailButton(project, "Exclude this project", "danger", "exclude", () => ignoreProject(project)),
  );
}

// The family and version drop-downs and the lock button. The version preselected is the one the
// project resolves to today: locking usually means keeping what works.
function lockPicker(project, lockable, installed, hasLock) {
  const kept = lockChoice && lockChoice.path === project.path && lockable.includes(lockChoice.family) ? lockChoice : null;
  let family = kept ? kept.family : lockable.includes("node") ? "node" : lockable[0];
  const versionSelect = el("select", {
    class: "lock-version",
    "data-focus": "lock-version",
    onchange: () => {
      lockChoice = { path: project.path, family, version: versionSelect.value };
    },
  });
  const fillVersions = (preferred) => {
    const versions = installed.filter((runtime) => runtime.runtime === family).map((runtime) => runtime.version);
    const row = (project.runtimes || []).find((r) => r.runtime === family);
    let chosen = versions[0];
    if (preferred && versions.includes(preferred)) chosen = preferred;
    else if (row && row.resolved && versions.includes(row.resolved)) chosen = row.resolved;
    versionSelect.replaceChildren(...versions.map((version) => el("option", { value: version, selected: version === chosen }, version)));
    versionSelect.value = chosen;
  };
  fillVersions(kept ? kept.version : undefined);
  const familySelect = select(
    family,
    lockable.map((name) => [name, name]),
    (value) => {
      family = value;
      lockChoice = { path: project.path, family, version: undefined };
      fillVersions();
    },
    "lock-family",
  );
  familySelect.classList.add("lock-family");
  const label = hasLock ? "Lock this one too" : "Lock this version";
  return el(
    "div",
    { class: "lock-picker" },
    familySelect,
    versionSelect,
    detailButton(project, label, "primary", "lock", () => lockVersion(project, `${family}@${versionSelect.value}`)),
  );
}

async function lockVersion(project, spec) {
  await act(`Locking ${spec}`, () => invoke("pin", { project: project.path, specs: [spec] }));
  lockChoice = null;
  toast(`${project.name} locked to ${spec}`);
  await refresh();
}

async function unlockProject(project, runtime) {
  const confirmed = await confirmDialog({
    title: runtime ? `Unlock ${runtime} for ${project.name}?` : `Unlock ${project.name}?`,
    body: [
      el(
        "p",
        {},
        `The .zavlinrc entry for ${runtime || "every runtime"} is removed. The project then uses whatever else declares a version here — a .nvmrc, package.json engines — or the global default.`,
      ),
      el("p", {}, "Nothing is uninstalled, and the file is deleted only if no pins are left."),
    ],
    confirmLabel: "Unlock",
  });
  if (!confirmed) return;
  const removed = await act("Unlocking", () => invoke("unpin", { project: project.path, runtimes: runtime ? [runtime] : [] }));
  await refresh();
  const again = (state.data.projects || []).find((p) => p.path === project.path);
  const row = again && (again.runtimes || []).find((r) => r.runtime === (runtime || "node"));
  toast(unlockToastText(removed, row));
}

async function ignoreProject(project) {
  const confirmed = await confirmDialog({
    title: `Exclude ${project.name}?`,
    body: [
      el("p", {}, "It will be removed from Projects and skipped by future scans, and it stops counting towards the security report."),
      el("p", {}, "Nothing on disk is touched. Undo it in Settings, or with ", code("zv unignore"), "."),
    ],
    items: [project.path],
    confirmLabel: "Exclude",
    danger: true,
  });
  if (!confirmed) return;
  await act("Updating", () => invoke("ignore_project", { path: project.path }));
  state.expanded = null;
  if (await rereadIgnored()) toast(`${project.name} excluded`);
  await refresh();
}

