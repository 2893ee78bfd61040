// zavlin's window: one page that draws what the desktop commands return.
// Every judgement (what resolves, what is risky, which fix to suggest) is the
// core's; this script only asks, draws and reports.
"use strict";

(function () {
  // ───────────────────────────── constants ─────────────────────────────

  const VIEWS = ["dashboard", "projects", "runtimes", "security", "commands", "settings", "about"];
  const FAMILIES = ["node", "bun", "deno", "pnpm", "yarn"];
  const THEMES = ["system", "light", "dark"];
  const THEME_KEY = "zavlin.theme";
  const COLLAPSED_KEY = "zavlin.collapsed";
  const TOAST_MS = 2600;
  const TOAST_ERROR_MS = 6000;
  const FOCUS_REFRESH_MS = 2000;
  const COPIED_MS = 1200;
  // Two years of runway is as far as the support timeline looks.
  const TIMELINE_DAYS = 730;
  // The newest releases the install picker lists before it asks for a line.
  const RECENT_VERSIONS = 25;
  // Sorting by activity puts projects without a commit date last.
  const NO_COMMIT_DAYS = 1000000000;

  // Product settings shown in the about view.
  const MAKER = "The zavlin developers";
  const LICENCE = "MIT";
  const SUPPORT_MAIL = "support@zavlin.dev";

  // The six records every refresh re-reads: [field of state.data, command, arguments].
  const REFRESH_READS = [
    ["dashboard", "dashboard"],
    ["projects", "projects"],
    ["runtimes", "runtimes"],
    ["audit", "audit", { refresh: false }],
    ["setup", "setup_status"],
    ["ignored", "ignored_projects"],
  ];

  // ─────────────────────────────── state ───────────────────────────────

  const state = {
    view: "dashboard",
    data: {},
    loading: 0,
    theme: "system",
    collapsed: false,
    version: "",
    commandFilter: "",
    update: null,
    updateError: null,
    installFamily: "node",
    installLtsOnly: false,
    installLine: "",
    remote: {},
    pickerOpen: false,
    projectFilter: { text: "", runtime: "", risk: "", activity: "" },
    projectSort: { key: "risk", dir: 1 },
    expanded: null,
    lastScan: undefined,
  };

  // Time of the last refresh, for the focus throttle.
  let lastRefresh = 0;

  // ─────────────────────────────── bridge ──────────────────────────────

  function bridge() {
    return window.__SHELL__;
  }

  // Invokes a desktop command. A bridge that is missing or throws turns into a
  // rejection, like a failing command.
  async function invoke(name, args) {
    return bridge().core.invoke(name, args || {});
  }

  function listen(name, handler) {
    return bridge().event.listen(name, handler);
  }

  // The text of a rejection: commands reject with a plain string.
  function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  // An error that has already been shown to the user.
  function reportedError(text) {
    const error = new Error(text);
    error.reported = true;
    return error;
  }

  // ───────────────────────── pure helpers (tested) ─────────────────────
  // Nothing in this section touches the page or the state.

  const RISK_RANK = { vulnerable: 3, unresolved: 2, eol: 1, ok: 0 };
  const SEVERITY_RANK = { critical: 4, high: 3, medium: 2, low: 1, unknown: 0 };

  function riskRank(risk) {
    return RISK_RANK[risk] || 0;
  }

  function severityRank(severity) {
    return SEVERITY_RANK[severity] || 0;
  }

  function humanSize(bytes) {
    const units = ["B", "KB", "MB", "GB"];
    let value = Number(bytes) || 0;
    if (value < 1024) return `${value} B`;
    let unit = 0;
    while (value >= 1024 && unit < units.length - 1) {
      value /= 1024;
      unit += 1;
    }
    return `${value.toFixed(1)} ${units[unit]}`;
  }

  // What the progress panel shows for one progress payload.
  function progressView(payload) {
    const p = payload || {};
    if (p.done === true) return { hidden: true };
    const label = p.label || "Downloading";
    if (typeof p.total === "number" && p.total !== 0) {
      const downloaded = Number(p.downloaded) || 0;
      return {
        hidden: false,
        label,
        percent: Math.min(100, (downloaded / p.total) * 100),
        right: `${humanSize(downloaded)} / ${humanSize(p.total)}`,
      };
    }
    return {
      hidden: false,
      label,
      percent: null,
      right: typeof p.downloaded === "number" ? humanSize(p.downloaded) : "",
    };
  }

  // The status chip for a setup status: null when it stays hidden.
  function statusChipFor(setup) {
    if (!setup || (setup.shims_installed && setup.configured)) return null;
    if (setup.shims_installed) {
      return {
        label: "Shell not set up",
        title: `The shims are installed, but ${setup.rc_file} does not put them on PATH.`,
      };
    }
    return {
      label: "Terminal not using zavlin",
      title: "Your terminal still picks its own Node. Set up zavlin so these versions apply there too.",
    };
  }

  // Markdown subset: the blocks of a text, as plain records.
  function mdBlocks(text) {
    const blocks = [];
    let paragraph = null;
    let list = null;
    const closeParagraph = () => {
      if (paragraph) blocks.push({ type: "p", text: paragraph.join(" ") });
      paragraph = null;
    };
    const closeList = () => {
      if (list) blocks.push({ type: "list", items: list });
      list = null;
    };
    for (const raw of String(text).split("\n")) {
      const line = raw.replace(/\s+$/, "");
      if (line === "") {
        closeParagraph();
        closeList();
        continue;
      }
      const heading = /^(#{1,4})\s+(.*)$/.exec(line);
      if (heading) {
        closeParagraph();
        closeList();
        blocks.push({ type: "h", level: Math.min(heading[1].length + 2, 6), text: heading[2] });
        continue;
      }
      const item = /^[-*]\s+(.*)$/.exec(line);
      if (item) {
        closeParagraph();
        if (!list) list = [];
        list.push(item[1]);
        continue;
      }
      closeList();
      if (!paragraph) paragraph = [];
      paragraph.push(line);
    }
    closeParagraph();
    closeList();
    return blocks;
  }

  // Markdown subset: the pieces of one line, left to right.
  function mdPieces(line) {
    const pieces = [];
    const pattern = /\*\*([^*]+)\*\*|`([^`]+)`|(https?:\/\/[^\s)]+)/g;
    let at = 0;
    let match;
    while ((match = pattern.exec(line)) !== null) {
      if (match.index > at) pieces.push({ type: "text", text: line.slice(at, match.index) });
      if (match[1] !== undefined) pieces.push({ type: "bold", text: match[1] });
      else if (match[2] !== undefined) pieces.push({ type: "code", text: match[2] });
      else pieces.push({ type: "link", text: match[3] });
      at = pattern.lastIndex;
    }
    if (at < line.length) pieces.push({ type: "text", text: line.slice(at) });
    return pieces;
  }

  function compareText(a, b) {
    if (a < b) return -1;
    return a > b ? 1 : 0;
  }

  // major.minor.patch with optional pre-release and build parts.
  function parseVersion(text) {
    const match = /^v?(\d+)(?:\.(\d+))?(?:\.(\d+))?(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$/.exec(text);
    if (!match) return null;
    return {
      numbers: [match[1], match[2] || "0", match[3] || "0"].map(Number),
      pre: match[4] ? match[4].split(".") : [],
    };
  }

  function comparePreRelease(a, b) {
    if (a.length === 0 || b.length === 0) return (a.length === 0 ? 1 : 0) - (b.length === 0 ? 1 : 0);
    for (let i = 0; i < Math.min(a.length, b.length); i += 1) {
      const aNumeric = /^\d+$/.test(a[i]);
      const bNumeric = /^\d+$/.test(b[i]);
      let order;
      if (aNumeric && bNumeric) order = Number(a[i]) - Number(b[i]);
      else if (aNumeric !== bNumeric) order = aNumeric ? -1 : 1;
      else order = compareText(a[i], b[i]);
      if (order !== 0) return Math.sign(order);
    }
    return Math.sign(a.length - b.length);
  }

  // Orders version texts by semantic version (20.9.0 before 20.10.0). An
  // empty or unreadable text sorts before every version.
  function compareVersions(a, b) {
    const left = parseVersion(a || "");
    const right = parseVersion(b || "");
    if (!left || !right) {
      if (left) return 1;
      if (right) return -1;
      return compareText(a || "", b || "");
    }
    for (let i = 0; i < 3; i += 1) {
      if (left.numbers[i] !== right.numbers[i]) return left.numbers[i] < right.numbers[i] ? -1 : 1;
    }
    return comparePreRelease(left.pre, right.pre);
  }

  function nodeOf(project) {
    return (project.runtimes || []).find((row) => row.runtime === "node");
  }

  function filterProjects(projects, filter) {
    const text = (filter.text || "").toLowerCase();
    return projects.filter(
      (project) =>
        (!text || `${project.name} ${project.path}`.toLowerCase().includes(text)) &&
        (!filter.runtime || (project.runtimes || []).some((row) => row.runtime === filter.runtime)) &&
        (!filter.risk || project.risk === filter.risk) &&
        (!filter.activity || project.active === (filter.activity === "active")),
    );
  }

  function compareProjects(a, b, key) {
    if (key === "name") return compareText(a.name.toLowerCase(), b.name.toLowerCase());
    if (key === "node") {
      const nodeA = nodeOf(a);
      const nodeB = nodeOf(b);
      return compareVersions((nodeA && nodeA.resolved) || "", (nodeB && nodeB.resolved) || "");
    }
    if (key === "activity") {
      const daysA = typeof a.days_since_commit === "number" ? a.days_since_commit : NO_COMMIT_DAYS;
      const daysB = typeof b.days_since_commit === "number" ? b.days_since_commit : NO_COMMIT_DAYS;
      return Math.sign(daysA - daysB);
    }
    return riskRank(b.risk) - riskRank(a.risk);
  }

  // Sorts a copy; projects that compare equal keep the command's order.
  function sortProjects(projects, sort) {
    return projects
      .map((project, index) => [project, index])
      .sort(([a, indexA], [b, indexB]) => compareProjects(a, b, sort.key) * sort.dir || indexA - indexB)
      .map(([project]) => project);
  }

  const GIT_KEYS = ["branch", "remote", "last_commit", "last_commit_subject", "last_commit_author", "days_since_commit", "active"];

  // Copies a git answer into a project record; a key missing from the answer
  // clears the project's value. Returns whether anything changed.
  function mergeGit(project, answer) {
    let changed = false;
    for (const key of GIT_KEYS) {
      if (Object.prototype.hasOwnProperty.call(answer, key)) {
        if (project[key] !== answer[key]) {
          project[key] = answer[key];
          changed = true;
        }
      } else if (Object.prototype.hasOwnProperty.call(project, key)) {
        delete project[key];
        changed = true;
      }
    }
    return changed;
  }

  // How one runtime row of a project resolves, in words.
  function runtimeNote(row) {
    if (!row.satisfied) return { unresolved: true, note: ` this project asks for ${row.declared}, and no installed version matches` };
    if (row.source_kind === "global default") return { note: " — the global default, because nothing here pins a version" };
    if (row.declared === row.resolved) return { note: " — pinned exactly" };
    return { note: ` — highest installed version matching ${row.declared}` };
  }

  // Which runtimes of a project are locked by .zavlinrc and which installed
  // families could still be locked.
  function lockState(project, installed) {
    const locked = (project.runtimes || []).filter((row) => row.source_kind === ".zavlinrc");
    const families = [];
    for (const runtime of installed || []) {
      if (!families.includes(runtime.runtime)) families.push(runtime.runtime);
    }
    const lockable = families.filter((family) => !locked.some((row) => row.runtime === family));
    return { locked, families, lockable };
  }

  function unlockToastText(removed, row) {
    const names = (removed || []).join(", ");
    return row && row.resolved ? `Unlocked ${names} — now ${row.resolved} from ${row.source_kind}` : `Unlocked ${names}`;
  }

  function scanToastText(summary, folder) {
    return summary && summary.projects
      ? `${summary.projects} projects in ${folder} (${Number(summary.seconds).toFixed(2)}s)`
      : `No projects found in ${folder}`;
  }

  function supportText(support) {
    const s = support || {};
    if (s.state === "eol") return `EOL ${s.days_since}d ago`;
    if (s.state === "eol-soon") return `EOL in ${s.days_left}d`;
    if (s.state === "maintenance") return "security fixes only";
    if (s.state === "current") return "in support";
    return "support unknown";
  }

  // The bar of one support timeline entry: its width in percent and its text.
  function timelineBar(entry) {
    const days = entry.days_left;
    if (typeof days !== "number") return { width: 100, text: supportText({ state: entry.state }) };
    const width = Math.max(2, (Math.min(Math.max(days, 0), TIMELINE_DAYS) / TIMELINE_DAYS) * 100);
    let text = `${days}d left`;
    if (days < 0) text = `ended ${-days}d ago`;
    else if (days > TIMELINE_DAYS) text = "> 2 years";
    return { width, text };
  }

  function headlineButtonLabel(command) {
    return command.replace("zv install ", "Install ");
  }

  function worstSeverity(advisories) {
    let worst = "unknown";
    for (const advisory of advisories || []) {
      if (severityRank(advisory.severity) > severityRank(worst)) worst = advisory.severity;
    }
    return worst;
  }

  const PRIORITY_TITLES = {
    "active-and-vulnerable": "Active projects on a vulnerable runtime",
    "active-and-unsupported": "Active projects on an unsupported runtime",
    "critical-anywhere": "Critical vulnerabilities",
    "losing-support-soon": "Losing security support within 90 days",
    dormant: "Dormant projects and unused versions",
  };

  function priorityTitle(priority) {
    return Object.prototype.hasOwnProperty.call(PRIORITY_TITLES, priority) ? PRIORITY_TITLES[priority] : String(priority);
  }

  // Findings grouped by priority, groups in the order of their first finding.
  function groupFindings(findings) {
    const groups = [];
    for (const finding of findings || []) {
      let group = groups.find((g) => g.priority === finding.priority);
      if (!group) {
        group = { priority: finding.priority, title: priorityTitle(finding.priority), findings: [] };
        groups.push(group);
      }
      group.findings.push(finding);
    }
    return groups;
  }

  function findingProjectsText(finding) {
    const projects = finding.projects || [];
    if (projects.length === 0) return "no project uses it";
    const inherited = finding.inherited_projects > 0 ? ` · ${finding.inherited_projects} inherit the default` : "";
    return `${finding.active_projects}/${projects.length} active${inherited}`;
  }

  // "zv install node@20.18.1" → "node@20.18.1".
  function specFromRecommendation(recommendation) {
    const text = String(recommendation).trim();
    return (text.startsWith("zv install ") ? text.slice("zv install ".length) : text).trim();
  }

  function familyOfSpec(spec) {
    const at = String(spec).indexOf("@");
    return (at < 0 ? String(spec) : String(spec).slice(0, at)).trim().toLowerCase();
  }

  function isAlreadyInstalledError(text) {
    return / is already installed at /.test(String(text));
  }

  // Release lines of a family's list, newest first: name, count, LTS
  // codename, and whether every release in it is past end of life.
  function releaseLines(releases) {
    const lines = [];
    const byName = new Map();
    for (const release of releases || []) {
      let line = byName.get(release.line);
      if (!line) {
        line = { name: release.line, count: 0, lts: null, eol: true };
        byName.set(release.line, line);
        lines.push(line);
      }
      line.count += 1;
      if (!line.lts && release.lts) line.lts = release.lts;
      if (!release.eol) line.eol = false;
    }
    return lines;
  }

  function lineLabel(line) {
    return `${line.name}${line.lts ? ` · LTS ${line.lts}` : ""}${line.eol ? " · end of life" : ""} (${line.count})`;
  }

  // The picker's rows for a family's list under its filters.
  function pickerRows(releases, { family, ltsOnly, line }) {
    const matching = (releases || []).filter(
      (release) => (!ltsOnly || family !== "node" || Boolean(release.lts)) && (!line || release.line === line),
    );
    const rows = line ? matching : matching.slice(0, RECENT_VERSIONS);
    return { rows, matching: matching.length, more: !line && matching.length > rows.length };
  }

  // What the "Remove unused" confirmation lists.
  function unusedSummary(unused) {
    const total = unused.reduce((sum, item) => sum + (Number(item.size_bytes) || 0), 0);
    return {
      count: unused.length,
      megabytes: (total / 1048576).toFixed(0),
      items: unused.map((item) => `${item.runtime} ${item.version}  (${humanSize(item.size_bytes)})`),
    };
  }

  function shimsHelp(setup) {
    if (!setup) return "Checking…";
    if (!setup.shims_installed) return "Not installed. Nothing resolves through zavlin until they are.";
    if (!setup.configured) return `Installed, but ${setup.rc_file} does not put them on PATH yet.`;
    return `Installed, and ${setup.rc_file} puts them on PATH.`;
  }

  function setupToastText(result) {
    const parts = [`${result.shims} shims installed`];
    if (result.rc_outcome && result.rc_outcome !== "unchanged") parts.push(`${result.rc_file} ${result.rc_outcome}`);
    if (result.installed_runtime) parts.push(`${result.installed_runtime} installed`);
    return parts.join(" · ");
  }

  function updateStatusFor(update, error) {
    if (error !== null && error !== undefined) return `Could not check: ${error}`;
    if (!update) return "Not checked yet.";
    if (update.available) return `Version ${update.version} is available. You have ${update.current}.`;
    return `Up to date — version ${update.current}.`;
  }

  // The command reference's name and argument shape of one usage text.
  function splitUsage(usage) {
    const match = /^zv (\S+)(?:\s+([\s\S]*))?$/.exec(usage);
    if (!match) return { name: usage, rest: "" };
    return { name: `zv ${match[1]}`, rest: match[2] || "" };
  }

  function matchCommands(reference, filter) {
    const needle = String(filter || "").trim().toLowerCase();
    return (reference || [])
      .map((group) => ({
        group: group.group,
        commands: (group.commands || []).filter(
          (command) => !needle || `${command.name} ${command.usage} ${command.summary} ${command.detail}`.toLowerCase().includes(needle),
        ),
      }))
      .filter((group) => group.commands.length > 0);
  }

  function diagnosticsText(version, setup, data) {
    const lines = [`zavlin ${version}`];
    if (setup) lines.push(`home: ${setup.home}`, `shims installed: ${setup.shims_installed}, on PATH: ${setup.on_path}`);
    lines.push(
      `projects: ${data.projects ? data.projects.length : 0}`,
      `runtimes: ${data.runtimes ? data.runtimes.length : 0}`,
      `findings: ${data.audit && data.audit.findings ? data.audit.findings.length : 0}`,
    );
    return lines.filter((line) => line !== "").join("\n");
  }

  // ─────────────────────────── page primitives ─────────────────────────

  function $(id) {
    return document.getElementById(id);
  }

  // Appends children: lists are flattened one level, null, undefined and
  // false are skipped, nodes go in as they are and anything else as text.
  function add(node, ...children) {
    for (const child of children.flat()) {
      if (child === null || child === undefined || child === false) continue;
      node.append(child instanceof Node ? child : String(child));
    }
    return node;
  }

  // Builds an element. Text children are always text, never markup.
  function el(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
      if (value === null || value === undefined || value === false) continue;
      if (name === "class") node.className = value;
      else if (name === "html") node.innerHTML = value;
      else if (name.startsWith("on")) node.addEventListener(name.slice(2), value);
      else if (value === true) node.setAttribute(name, "");
      else node.setAttribute(name, value);
    }
    return add(node, ...children);
  }

  let toastTimer = 0;

  function toast(message, isError) {
    const node = $("toast");
    node.textContent = message;
    node.classList.toggle("error", Boolean(isError));
    node.classList.add("show");
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => node.classList.remove("show"), isError ? TOAST_ERROR_MS : TOAST_MS);
  }

  function showLoad() {
    const busy = state.loading > 0;
    $("loadbar").classList.toggle("active", busy);
    const main = document.querySelector("main");
    if (busy) main.setAttribute("aria-busy", "true");
    else main.removeAttribute("aria-busy");
  }

  function beginLoad() {
    state.loading += 1;
    showLoad();
  }

  function endLoad() {
    state.loading = Math.max(0, state.loading - 1);
    showLoad();
  }

  function skeleton(rows = 6) {
    const bar = (width) => el("div", { class: "sk-cell" }, el("div", { class: `sk-bar sk-${width}` }));
    const lines = [];
    for (let i = 0; i < rows; i += 1) {
      lines.push(el("div", { class: "sk-row" }, bar(70), bar(100), bar(60), bar(40)));
    }
    return el("div", { class: "card skeleton", role: "status", "aria-label": "Loading" }, lines);
  }

  function pending(root, rows) {
    add(root, skeleton(rows));
  }

  // One open dialog at a time; opening another cancels the first.
  let closeOpenDialog = null;

  // Shows a modal and settles through `finish(result)`; `onKey` maps a key
  // press to a result (undefined leaves the key alone).
  function openModal(content, onKey, initialFocus, resultOnBackdrop) {
    if (closeOpenDialog) closeOpenDialog(false);
    return new Promise((resolve) => {
      const root = $("modal-root");
      const keyListener = (event) => {
        const result = onKey(event);
        if (result === undefined) return;
        event.preventDefault();
        event.stopPropagation();
        finish(result);
      };
      const finish = (result) => {
        if (closeOpenDialog !== finish) return;
        closeOpenDialog = null;
        document.removeEventListener("keydown", keyListener, true);
        root.replaceChildren();
        resolve(result);
      };
      const backdrop = el("div", {
        class: "backdrop",
        onclick: (event) => {
          if (event.target === backdrop) finish(resultOnBackdrop);
        },
      });
      backdrop.append(content(finish));
      closeOpenDialog = finish;
      root.replaceChildren(backdrop);
      document.addEventListener("keydown", keyListener, true);
      const focus = initialFocus();
      if (focus) focus.focus();
    });
  }

  // Asks for an explicit confirmation; resolves to true only on the confirm
  // button or Enter.
  function confirmDialog({ title, body, items, confirmLabel = "Confirm", danger = false }) {
    let confirmButton = null;
    let cancelButton = null;
    return openModal(
      (finish) => {
        cancelButton = el("button", { class: "btn", type: "button", onclick: () => finish(false) }, "Cancel");
        confirmButton = el(
          "button",
          { class: danger ? "btn danger" : "btn primary", type: "button", onclick: () => finish(true) },
          confirmLabel,
        );
        return el(
          "div",
          { class: "modal", role: "dialog", "aria-modal": "true", "aria-label": title },
          el("h2", {}, title),
          el("div", { class: "body" }, body),
          Array.isArray(items) && items.length > 0 ? el("ul", { class: "items mono" }, items.map((item) => el("li", {}, item))) : null,
          el("div", { class: "actions" }, cancelButton, confirmButton),
        );
      },
      (event) => {
        if (event.key === "Escape") return false;
        // Enter on a focused Cancel button means cancel, not confirm.
        if (event.key === "Enter") return document.activeElement !== cancelButton;
        return undefined;
      },
      () => confirmButton,
      false,
    );
  }

  function infoDialog({ title, body, closeLabel = "Close" }) {
    let closeButton = null;
    return openModal(
      (finish) => {
        closeButton = el("button", { class: "btn primary", type: "button", onclick: () => finish(true) }, closeLabel);
        return el(
          "div",
          { class: "modal", role: "dialog", "aria-modal": "true", "aria-label": title },
          el("h2", {}, title),
          el("div", { class: "body" }, body),
          el("div", { class: "actions" }, closeButton),
        );
      },
      (event) => (event.key === "Escape" || event.key === "Enter" ? true : undefined),
      () => closeButton,
      true,
    );
  }

  // Opens an address with the desktop's default handler.
  function openExternal(url) {
    Promise.resolve()
      .then(() => bridge().opener.openUrl(url))
      .catch((error) => toast(errorText(error), true));
  }

  function link(label, url) {
    return el(
      "a",
      {
        href: url,
        onclick: (event) => {
          event.preventDefault();
          openExternal(url);
        },
      },
      label,
    );
  }

  function mdInline(line) {
    return mdPieces(line).map((piece) => {
      if (piece.type === "bold") return el("strong", {}, piece.text);
      if (piece.type === "code") return el("code", { class: "mono" }, piece.text);
      if (piece.type === "link") return link(piece.text, piece.text);
      return piece.text;
    });
  }

  function renderMarkdown(text) {
    return mdBlocks(text).map((block) => {
      if (block.type === "h") return el(`h${block.level}`, { class: "md-h" }, mdInline(block.text));
      if (block.type === "list") return el("ul", { class: "md-list" }, block.items.map((item) => el("li", {}, mdInline(item))));
      return el("p", { class: "md-p" }, mdInline(block.text));
    });
  }

  // A drop-down of [value, label] pairs.
  function select(value, options, onchange, focusKey) {
    return el(
      "select",
      { "data-focus": focusKey, onchange: (event) => onchange(event.target.value) },
      options.map(([optionValue, label]) => el("option", { value: optionValue, selected: optionValue === value }, label)),
    );
  }

  function badge(kind, text) {
    return el("span", { class: `badge ${kind}` }, text);
  }

  function code(text) {
    return el("code", { class: "mono" }, text);
  }

  // The note that closes the dashboard, projects, runtimes and security views.
  function footnote(report) {
    const source = report || state.data.audit;
    const kinds = (source && source.without_advisory_source) || [];
    return el(
      "div",
      { class: "footnote" },
      kinds.map((kind) =>
        el(
          "p",
          {},
          el("strong", {}, "Note: "),
          `no public advisory database exists for ${kind}. Its end-of-life status is reported, but "no findings" is not the same as "no vulnerabilities".`,
        ),
      ),
      el("p", {}, el("strong", {}, "zavlin audits the runtime, not your dependency tree. "), "It does not replace npm audit."),
    );
  }

  // ─────────────────────────────── themes ──────────────────────────────

  function applyTheme(name) {
    const theme = THEMES.includes(name) ? name : "system";
    state.theme = theme;
    if (theme === "system") document.documentElement.removeAttribute("data-theme");
    else document.documentElement.setAttribute("data-theme", theme);
    try {
      localStorage.setItem(THEME_KEY, theme);
    } catch (_) {
      // Without storage the choice lasts for this page only.
    }
    try {
      Promise.resolve(bridge().window.getCurrentWindow().setTheme(theme === "system" ? null : theme)).catch(() => {});
    } catch (_) {
      // The page's own colours already follow the theme.
    }
  }

  function loadTheme() {
    let stored = null;
    try {
      stored = localStorage.getItem(THEME_KEY);
    } catch (_) {
      stored = null;
    }
    applyTheme(stored || "system");
  }

  // ────────────────────────────── sidebar ──────────────────────────────

  function applyCollapsed(collapsed) {
    state.collapsed = Boolean(collapsed);
    $("app").setAttribute("data-collapsed", state.collapsed ? "true" : "false");
    const label = state.collapsed ? "Expand sidebar" : "Collapse sidebar";
    const button = $("collapse");
    button.title = label;
    button.setAttribute("aria-label", label);
    try {
      localStorage.setItem(COLLAPSED_KEY, state.collapsed ? "true" : "false");
    } catch (_) {
      // Without storage the state lasts for this page only.
    }
  }

  function loadSidebar() {
    let stored = null;
    try {
      stored = localStorage.getItem(COLLAPSED_KEY);
    } catch (_) {
      stored = null;
    }
    if (stored === "true") applyCollapsed(true);
  }

  async function loadVersion() {
    let version = "";
    try {
      version = String((await bridge().app.getVersion()) || "");
    } catch (_) {
      version = "";
    }
    state.version = version;
    $("app-foot").textContent = `zavlin ${version} · audits the runtime, not your dependency tree`;
    if (state.view === "about") render();
  }

  // ───────────────────────────── progress ──────────────────────────────

  function showProgress(payload) {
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

  function hideProgress() {
    $("progress").hidden = true;
  }

  // ────────────────────────── actions and data ─────────────────────────

  // Runs one action that changes something; its failure is always shown.
  async function act(label, action) {
    beginLoad();
    toast(`${label}…`);
    try {
      const result = await (typeof action === "function" ? action() : action);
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

  // Re-reads the six main records. A read that fails keeps its old record;
  // the reads that arrived replace theirs, and the first failure is toasted.
  async function refresh() {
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

  function refreshOnFocus() {
    const now = Date.now();
    if (now - lastRefresh < FOCUS_REFRESH_MS) return;
    lastRefresh = now;
    refresh().catch(() => {});
  }

  async function loadReference() {
    try {
      const reference = await invoke("command_reference");
      state.data.reference = Array.isArray(reference) ? reference : [];
    } catch (_) {
      state.data.reference = [];
    }
    if (state.view === "commands") render();
  }

  // ───────────────────────────── rendering ─────────────────────────────

  const RENDERERS = {
    dashboard: (root) => renderDashboard(root),
    projects: (root) => renderProjects(root),
    runtimes: (root) => renderRuntimes(root),
    security: (root) => renderSecurity(root),
    commands: (root) => renderCommands(root),
    settings: (root) => renderSettings(root),
    about: (root) => renderAbout(root),
  };

  function setView(name) {
    if (!VIEWS.includes(name)) return;
    const changed = state.view !== name;
    state.view = name;
    for (const button of document.querySelectorAll("nav button[data-view]")) {
      button.setAttribute("aria-current", button.dataset.view === name ? "true" : "false");
    }
    if (changed) document.querySelector("main").scrollTop = 0;
    render();
  }

  function render() {
    const view = $("view");
    // Keep the caret in a field that redraws while the user types.
    let focusKey = null;
    let selection = null;
    const active = document.activeElement;
    if (active && view.contains(active) && active.dataset && active.dataset.focus) {
      focusKey = active.dataset.focus;
      try {
        if (typeof active.selectionStart === "number") selection = [active.selectionStart, active.selectionEnd];
      } catch (_) {
        selection = null;
      }
    }

    view.replaceChildren();
    RENDERERS[state.view](view);
    renderPills();
    renderStatusChip();

    if (focusKey) {
      const target = view.querySelector(`[data-focus="${focusKey}"]`);
      if (target) {
        target.focus();
        if (selection) {
          try {
            target.setSelectionRange(selection[0], selection[1]);
          } catch (_) {
            // Not a text field: the focus alone comes back.
          }
        }
      }
    }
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

  function heading(text, lead) {
    return lead ? [el("h1", {}, text), el("p", { class: "sub" }, lead)] : [el("h1", {}, text)];
  }

  // ──────────────────────────── fatal screen ───────────────────────────

  function fatalMessage(error) {
    if (error && typeof error === "object") {
      const message = typeof error.message === "string" ? error.message : "";
      const stack = typeof error.stack === "string" ? error.stack : "";
      // WebKit's stack lists the frames only; keep the message above them.
      if (stack) return message && !stack.includes(message) ? `${message}\n${stack}` : stack;
      if (message) return message;
    }
    return String(error);
  }

  function showFatal(error) {
    const message = fatalMessage(error);
    try {
      invoke("log_error", { message, source: state.view }).catch(() => {});
    } catch (_) {
      // The bridge itself is unusable; the screen below still shows.
    }
    $("view").replaceChildren(
      el(
        "div",
        { class: "card headline critical fatal" },
        el("h2", {}, "The interface hit an error"),
        el("pre", { class: "mono fatal-message" }, message),
      ),
    );
  }

  // ───────────────────────────── dashboard ─────────────────────────────

  function stat(number, label, kind) {
    return el("div", { class: kind ? `card stat ${kind}` : "card stat" }, el("div", { class: "n" }, String(number)), el("div", { class: "l" }, label));
  }

  function banner(kind, lines, button) {
    return el("div", { class: kind ? `banner ${kind}` : "banner" }, el("div", { class: "grow" }, lines), button);
  }

  function bannerLines(bold, help) {
    return [el("strong", {}, bold), el("div", { class: "help" }, help)];
  }

  function renderDashboard(root) {
    add(root, el("h1", {}, "Security posture"));
    const dashboard = state.data.dashboard;
    if (!dashboard) return pending(root, 4);

    add(root,
      el(
        "p",
        { class: "sub" },
        `${dashboard.projects} projects registered · ${dashboard.active_projects} worked on in the last 90 days · advisory data fetched ${dashboard.data_age}`,
      ),
    );

    const update = state.update;
    if (update && update.available) {
      add(root,
        banner(
          "update",
          bannerLines(`zavlin ${update.version} is available.`, `You are on ${update.current}.`),
          el("button", { class: "btn", type: "button", onclick: () => installUpdate() }, "Install and restart"),
        ),
      );
    }

    const setup = state.data.setup;
    if (dashboard.shims_installed === false) {
      add(root,
        banner(
          "",
          bannerLines("Your terminal is not using zavlin yet.", "The versions shown here apply to this window only until the shims are installed."),
          el("button", { class: "btn primary", type: "button", onclick: () => runSetup() }, "Set up now"),
        ),
      );
    } else if (setup && setup.configured === false) {
      add(root,
        banner(
          "",
          bannerLines("Your shell is not set up yet.", `The shims are installed, but ${setup.rc_file} does not put them on PATH.`),
          el("button", { class: "btn primary", type: "button", onclick: () => runSetup() }, "Set up my shell"),
        ),
      );
    }

    if (dashboard.needs_scan) {
      add(root,
        banner(
          "",
          "No projects registered yet. Scan a folder to see which of them are at risk.",
          el("button", { class: "btn primary", type: "button", onclick: () => setView("projects") }, "Scan a folder"),
        ),
      );
    }

    if (dashboard.data_error !== undefined && dashboard.data_error !== null) {
      add(root, banner("", `Using cached security data: ${dashboard.data_error}`, null));
    }

    const headline = dashboard.headline;
    const tone = headline ? (["critical", "high", "medium", "low"].includes(headline.severity) ? headline.severity : "") : "ok";
    add(root,
      el(
        "div",
        { class: tone ? `card headline ${tone}` : "card headline" },
        el("h3", {}, headline ? headline.title : "Nothing needs attention"),
        el("p", {}, headline ? headline.detail : "No project resolves to a runtime with a known issue."),
        headline && headline.command
          ? el("button", { class: "btn primary", type: "button", onclick: () => runCommand(headline.command) }, headlineButtonLabel(headline.command))
          : null,
      ),
    );

    add(root,
      el("h2", {}, "At a glance"),
      el(
        "div",
        { class: "stats" },
        stat(dashboard.projects_at_risk, "projects at risk", dashboard.projects_at_risk > 0 ? "danger" : ""),
        stat(dashboard.critical, "critical findings", dashboard.critical > 0 ? "danger" : ""),
        stat(dashboard.high, "high findings", dashboard.high > 0 ? "warn" : ""),
        stat(dashboard.eol_versions, "versions past EOL", dashboard.eol_versions > 0 ? "warn" : ""),
        stat(dashboard.versions_at_risk, "versions to review"),
      ),
    );

    add(root, el("h2", {}, "Support timeline"));
    const timeline = dashboard.timeline || [];
    if (timeline.length === 0) {
      add(root, el("div", { class: "card" }, "Every version in use is still in active support."));
    } else {
      add(root,
        el(
          "div",
          { class: "card timeline" },
          timeline.map((entry) => {
            const bar = timelineBar(entry);
            return el(
              "div",
              { class: "tl-row" },
              el("div", { class: "tl-label mono" }, `${entry.runtime} ${entry.version}`),
              el("div", { class: "tl-track" }, el("div", { class: `tl-fill ${entry.state}`, style: `width: ${bar.width}%` })),
              el("div", { class: "tl-right" }, bar.text),
            );
          }),
        ),
      );
    }

    add(root,
      el("h2", {}, "Installed"),
      el(
        "div",
        { class: "stats" },
        (dashboard.families || []).map((family) =>
          stat(family.installed, family.default !== undefined ? `${family.runtime} · default ${family.default}` : family.runtime),
        ),
      ),
      footnote(),
    );
  }

  // ────────────────────────────── projects ─────────────────────────────

  // Text typed into the scan field, kept across redraws until it is scanned.
  let scanText = null;
  // The lock picker's choice in the open detail row, kept across redraws.
  let lockChoice = null;

  const SORT_HEADERS = [
    ["Project", "name"],
    ["node", "node"],
    ["Support", null],
    ["Resolved from", null],
    ["Other runtimes", null],
    ["Last commit", "activity"],
  ];

  function renderProjects(root) {
    add(root, heading("Projects", "Every project zavlin knows about, and the file that decides its runtime."));
    add(root, projectToolbar());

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

  function projectToolbar() {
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

    const field = el("input", {
      type: "text",
      class: "scan-path",
      placeholder: "~/dev",
      "data-focus": "scan-path",
      value: scanText !== null ? scanText : state.lastScan || "",
    });
    const scanButton = el("button", { class: "btn primary", type: "button" }, "Scan");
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
      { class: "toolbar" },
      search,
      select(filter.runtime, [["", "All runtimes"], ...FAMILIES.map((family) => [family, family])], setFilter("runtime"), "filter-runtime"),
      select(
        filter.risk,
        [
          ["", "Any risk"],
          ["vulnerable", "Vulnerable"],
          ["eol", "End of life"],
          ["unresolved", "Unresolved"],
          ["ok", "Healthy"],
        ],
        setFilter("risk"),
        "filter-risk",
      ),
      select(
        filter.activity,
        [
          ["", "Any activity"],
          ["active", "Active (90d)"],
          ["dormant", "Dormant"],
        ],
        setFilter("activity"),
        "filter-activity",
      ),
      el("span", { class: "grow" }),
      field,
      el("button", { class: "btn", type: "button", onclick: () => browseForFolder() }, "Browse…"),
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

  function projectTable(projects) {
    const sort = state.projectSort;
    const head = el(
      "tr",
      {},
      SORT_HEADERS.map(([label, key]) => {
        if (!key) return el("th", {}, label);
        const arrow = sort.key === key ? (sort.dir === 1 ? " ↑" : " ↓") : "";
        return el("th", { class: "sortable", "data-sort": key, onclick: () => sortBy(key) }, label + arrow);
      }),
    );
    const rows = [];
    for (const project of projects) {
      const open = state.expanded === project.path;
      rows.push(projectRow(project, open));
      if (open) {
        rows.push(el("tr", { class: "detail", onclick: (event) => event.stopPropagation() }, el("td", { colspan: "6" }, projectDetail(project))));
      }
    }
    return el("table", { class: "projects" }, el("thead", {}, head), el("tbody", {}, rows));
  }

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
        "data-path": project.path,
        onclick: () => toggleProject(project.path),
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

  function detailTitle(text) {
    return el("div", { class: "detail-title" }, text);
  }

  function projectDetail(project) {
    const parts = [detailTitle("Runtimes")];

    const runtimes = project.runtimes || [];
    if (runtimes.length === 0) {
      parts.push(el("dl", { class: "detail-grid" }, el("dt", {}, "—"), el("dd", {}, "Nothing here declares a runtime, and no global default applies.")));
    } else {
      parts.push(
        el(
          "dl",
          { class: "detail-grid" },
          runtimes.flatMap((row) => {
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
          }),
        ),
      );
    }

    if (project.branch || project.remote || project.last_commit || project.workspace_members > 0) {
      const rows = [];
      const add = (name, ...value) => rows.push(el("dt", {}, name), el("dd", {}, value));
      if (project.branch) add("branch", el("span", { class: "mono" }, project.branch));
      if (project.remote) add("remote", el("span", { class: "mono" }, project.remote));
      if (project.last_commit) {
        let note = typeof project.days_since_commit === "number" ? `${project.last_commit} · ${project.days_since_commit} days ago` : project.last_commit;
        if (project.last_commit_author) note += ` · ${project.last_commit_author}`;
        add("last commit", project.last_commit_subject ? el("div", {}, project.last_commit_subject) : null, el("div", { class: "detail-note" }, note));
      }
      if (project.workspace_members > 0) add("workspace", `${project.workspace_members} members`);
      if (project.node_modules_bytes > 0) add("node_modules", humanSize(project.node_modules_bytes));
      parts.push(detailTitle("Repository"), el("dl", { class: "detail-grid" }, rows));
    }

    parts.push(detailTitle("Lock a version for this project"));
    const installed = state.data.runtimes || [];
    const { locked, lockable } = lockState(project, installed);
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
          el("button", { class: "btn small", type: "button", onclick: () => unlockProject(project, row.runtime) }, "Unlock"),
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
          el("button", { class: "btn small danger", type: "button", onclick: () => unlockProject(project, null) }, "Unlock all"),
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
          node
            ? `Not locked — this project follows ${node.source_kind}. Locking writes a .zavlinrc that outranks it.`
            : "Not locked — nothing here declares a version.",
        ),
      );
    }

    parts.push(
      el(
        "div",
        { class: "toolbar" },
        el("button", { class: "btn", type: "button", onclick: () => reveal(project.path) }, "Show in file manager"),
        el("button", { class: "btn danger", type: "button", onclick: () => ignoreProject(project) }, "Exclude this project"),
      ),
    );
    return parts;
  }

  function lockPicker(project, lockable, installed, hasLock) {
    const kept = lockChoice && lockChoice.path === project.path && lockable.includes(lockChoice.family) ? lockChoice : null;
    let family = kept ? kept.family : lockable.includes("node") ? "node" : lockable[0];
    const versionSelect = el("select", {
      class: "lock-version",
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
    );
    familySelect.classList.add("lock-family");
    return el(
      "div",
      { class: "lock-picker" },
      familySelect,
      versionSelect,
      el(
        "button",
        { class: "btn primary", type: "button", onclick: () => lockVersion(project, `${family}@${versionSelect.value}`) },
        hasLock ? "Lock this one too" : "Lock this version",
      ),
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

  // Re-reads the ignore list; a failure is shown and reported as false.
  async function rereadIgnored() {
    try {
      state.data.ignored = await invoke("ignored_projects");
      return true;
    } catch (error) {
      toast(errorText(error), true);
      return false;
    }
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

  // Shows a folder in the desktop's file manager; not awaited by the caller.
  function reveal(path) {
    invoke("reveal", { path }).catch((error) => toast(errorText(error), true));
  }

  async function startScan(folder) {
    state.lastScan = folder;
    scanText = folder;
    const field = document.querySelector('[data-focus="scan-path"]');
    if (field) field.value = folder;
    const summary = await act(`Scanning ${folder}`, () => invoke("scan", { root: folder, sizes: false }));
    toast(scanToastText(summary, folder));
    await refresh();
  }

  async function browseForFolder() {
    const options = { directory: true, multiple: false, title: "Choose a folder to scan for projects" };
    if (state.lastScan) options.defaultPath = state.lastScan;
    let chosen;
    try {
      chosen = await bridge().dialog.open(options);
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

  // ────────────────────────────── runtimes ─────────────────────────────

  function renderRuntimes(root) {
    add(root, heading("Runtimes", "Installed versions across every family, and what each one costs on disk."));
    add(root,
      el(
        "div",
        { class: "toolbar" },
        el(
          "button",
          { class: state.pickerOpen ? "btn primary" : "btn", type: "button", "data-action": "picker", onclick: () => togglePicker() },
          state.pickerOpen ? "Hide versions" : "Install a runtime…",
        ),
        el("span", { class: "grow" }),
        el("button", { class: "btn danger", type: "button", onclick: () => removeUnused() }, "Remove unused…"),
      ),
    );
    if (state.pickerOpen) add(root, renderPicker());

    const runtimes = state.data.runtimes;
    if (!runtimes) return pending(root, 5);
    if (runtimes.length === 0) {
      add(root, el("div", { class: "card empty" }, "Nothing installed yet — start with “Install a runtime…”."));
    }
    const largest = Math.max(1, ...runtimes.map((runtime) => Number(runtime.size_bytes) || 0));
    for (const family of FAMILIES) {
      const versions = runtimes.filter((runtime) => runtime.runtime === family);
      if (versions.length === 0) continue;
      add(root,
        el("h2", {}, family),
        el(
          "div",
          { class: "card table-card" },
          el(
            "table",
            { class: "runtimes", "data-family": family },
            el("thead", {}, el("tr", {}, ["Version", "Support", "Risk", "Projects", "Size", "", ""].map((label) => el("th", {}, label)))),
            el("tbody", {}, versions.map((runtime) => runtimeRow(runtime, largest))),
          ),
        ),
      );
    }
    add(root, footnote());
  }

  function runtimeRow(runtime, largest) {
    const share = ((Number(runtime.size_bytes) || 0) / largest) * 100;
    return el(
      "tr",
      { "data-version": runtime.version },
      el(
        "td",
        {},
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
        runtime.is_default ? null : el("button", { class: "btn small", type: "button", onclick: () => makeDefault(runtime) }, "Make default"),
        el("button", { class: "btn small danger", type: "button", onclick: () => removeRuntime(runtime) }, "Remove"),
      ),
    );
  }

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

  async function removeUnused() {
    let unused;
    try {
      unused = await invoke("unused_runtimes");
    } catch (error) {
      toast(errorText(error), true);
      return;
    }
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
    // Versions removed before a failure stay removed, so the views are
    // re-read whether or not every removal succeeded.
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

  // ─────────────────────────── install picker ──────────────────────────

  function togglePicker() {
    state.pickerOpen = !state.pickerOpen;
    render();
    if (state.pickerOpen) loadRemote(false);
  }

  function chooseFamily(family) {
    state.installFamily = family;
    state.installLine = "";
    render();
    loadRemote(false);
  }

  // Fills the release-list cache of the family shown. The answer is kept
  // under the family asked for, even if the user has moved on.
  async function loadRemote(force) {
    const family = state.installFamily;
    if (state.remote[family] !== undefined && !force) return;
    beginLoad();
    try {
      const releases = await invoke("remote_versions", { runtime: family });
      state.remote[family] = Array.isArray(releases) ? releases : [];
    } catch (error) {
      state.remote[family] = { error: errorText(error) };
    } finally {
      endLoad();
    }
    render();
  }

  function renderPicker() {
    const family = state.installFamily;
    const entry = state.remote[family];
    const releases = Array.isArray(entry) ? entry : null;
    const card = el("div", { class: "card picker" });

    add(card,
      el(
        "div",
        { class: "families" },
        FAMILIES.map((name) =>
          el("button", { class: "btn", type: "button", "aria-pressed": name === family ? "true" : "false", onclick: () => chooseFamily(name) }, name),
        ),
      ),
    );

    if (releases && releases.length > 0) {
      const shortcut = (label, release) =>
        release.installed
          ? el("button", { class: "btn", type: "button", disabled: true, title: `${family} ${release.version} is already installed` }, `${label} · ${release.version} — installed`)
          : el("button", { class: "btn primary", type: "button", onclick: () => installSpec(`${family}@${release.version}`) }, `${label} · ${release.version}`);
      const latestLts = releases.find((release) => release.lts);
      add(card, el("div", { class: "shortcuts" }, shortcut("Install latest", releases[0]), latestLts ? shortcut("Install latest LTS", latestLts) : null));
    }

    const lines = releaseLines(releases || []);
    add(card,
      el(
        "div",
        { class: "toolbar" },
        lines.length > 1
          ? el(
              "label",
              {},
              "Release line",
              select(
                state.installLine,
                [["", "Newest releases"], ...lines.map((line) => [line.name, lineLabel(line)])],
                (value) => {
                  state.installLine = value;
                  render();
                },
                "install-line",
              ),
            )
          : null,
        family === "node"
          ? el(
              "label",
              {},
              el("input", {
                type: "checkbox",
                checked: state.installLtsOnly,
                "data-focus": "install-lts",
                onchange: (event) => {
                  state.installLtsOnly = event.target.checked;
                  render();
                },
              }),
              "LTS only",
            )
          : null,
        el("span", { class: "grow" }),
        el("button", { class: "btn small", type: "button", onclick: () => loadRemote(true) }, "Reload list"),
      ),
    );

    const list = el("div", { class: "list" });
    let more = null;
    if (entry === undefined) {
      add(list, skeleton(6));
    } else if (!releases) {
      add(
        list,
        el(
          "div",
          { class: "card" },
          el("p", {}, "Could not fetch the version list."),
          el("p", { class: "faint mono" }, entry.error),
          el("button", { class: "btn", type: "button", onclick: () => loadRemote(true) }, "Try again"),
        ),
      );
    } else {
      const shown = pickerRows(releases, { family, ltsOnly: state.installLtsOnly, line: state.installLine });
      if (shown.rows.length === 0) {
        add(list, el("div", { class: "card empty" }, "Nothing in this line matches the filter."));
      } else {
        add(
          list,
          el(
            "table",
            { class: "releases" },
            el("thead", {}, el("tr", {}, ["Version", "Released", "", ""].map((label) => el("th", {}, label)))),
            el("tbody", {}, shown.rows.map((release) => releaseRow(family, release))),
          ),
        );
      }
      if (shown.more) {
        more = el("p", { class: "hint" }, `Showing the ${shown.rows.length} newest of ${shown.matching}. Pick a release line above to see an older one in full.`);
      }
    }
    add(card, list, more);

    add(card,
      el(
        "p",
        { class: "hint" },
        "Versions come from the runtime's own release index, cached for an hour. Every download is checked against the publisher's SHA256 before it is unpacked. A line marked end of life gets no more security patches, whoever installs it.",
      ),
    );
    return card;
  }

  function releaseRow(family, release) {
    return el(
      "tr",
      { "data-version": release.version },
      el("td", { class: "mono" }, release.version),
      el("td", { class: "faint" }, release.date || ""),
      el(
        "td",
        {},
        release.lts ? badge("low", `LTS ${release.lts}`) : null,
        release.eol ? badge("eol", "end of life") : null,
        release.support === "eol-soon" ? badge("eol-soon", "support ending") : null,
        release.security ? badge("high", "security release") : null,
      ),
      el(
        "td",
        { class: "actions-cell" },
        release.installed
          ? badge("ok", "installed")
          : el("button", { class: "btn small primary", type: "button", onclick: () => installSpec(`${family}@${release.version}`) }, "Install"),
      ),
    );
  }

  // Installs one "runtime@version"; the progress panel follows the download
  // and is hidden when the install ends, whatever the outcome.
  async function installSpec(spec) {
    try {
      const result = await act(`Installing ${spec}`, () => invoke("install", { spec }));
      toast(`Installed ${result}`);
      // The installed family's cached list has stale "installed" markers.
      delete state.remote[familyOfSpec(result || spec)];
      await refresh();
      if (state.pickerOpen) await loadRemote(false);
      return result;
    } finally {
      hideProgress();
    }
  }

  function runCommand(recommendation) {
    return installSpec(specFromRecommendation(recommendation));
  }

  // Installs the recommended fix, then makes it the global default. A fix
  // that is already installed goes straight to the default switch.
  async function makeDefaultFromRecommendation(recommendation) {
    const spec = specFromRecommendation(recommendation);
    const installed = (state.data.runtimes || []).some((runtime) => `${runtime.runtime}@${runtime.version}` === spec);
    if (!installed) {
      try {
        await installSpec(spec);
      } catch (error) {
        if (!isAlreadyInstalledError(errorText(error))) throw error;
      }
    }
    await act("Switching default", () => invoke("set_default", { spec }));
    toast(`Default is now ${spec}`);
    await refresh();
  }

  // ────────────────────────────── security ─────────────────────────────

  function renderSecurity(root) {
    const report = state.data.audit;
    add(root,
      el("h1", {}, "Security"),
      el(
        "div",
        { class: "toolbar" },
        el("span", { class: "muted" }, report ? `${report.projects_examined} projects · ${report.versions_examined} versions · data ${report.data_age}` : ""),
        el("span", { class: "grow" }),
        el("button", { class: "btn", type: "button", onclick: () => refreshAdvisories() }, "Refresh data"),
      ),
    );
    if (!report) return pending(root, 5);

    const findings = report.findings || [];
    if (findings.length === 0) {
      add(root, el("div", { class: "card empty" }, "No end-of-life or vulnerable runtimes found."), footnote(report));
      return;
    }
    for (const group of groupFindings(findings)) {
      add(root,
        el("div", { class: "group-title", "data-priority": group.priority }, el("span", {}, group.title), el("span", { class: "faint" }, String(group.findings.length))),
        group.findings.map((finding) => renderFinding(finding)),
      );
    }
    add(root, footnote(report));
  }

  async function refreshAdvisories() {
    state.data.audit = await act("Refreshing advisories", () => invoke("audit", { refresh: true }));
    toast("Security data updated");
    render();
  }

  function renderFinding(finding) {
    const advisories = (finding.risk && finding.risk.advisories) || [];
    const worst = worstSeverity(advisories);
    const projects = finding.projects || [];
    const parts = [
      el(
        "div",
        { class: "finding-head" },
        el("span", { class: "v" }, `${finding.kind} ${finding.version}`),
        badge(finding.support.state, supportText(finding.support)),
        worst !== "unknown" ? badge(worst, worst) : null,
        el("span", { class: "grow" }),
        el("span", { class: "faint" }, findingProjectsText(finding)),
      ),
    ];

    for (const advisory of advisories) {
      parts.push(
        el(
          "div",
          { class: "adv" },
          el("div", {}, badge(advisory.severity, advisory.severity), el("span", { class: "mono" }, advisory.id), " ", advisory.summary),
          advisory.url ? el("div", { class: "adv-link" }, link(advisory.url, advisory.url)) : null,
        ),
      );
    }

    if (projects.length > 0) {
      parts.push(
        el(
          "div",
          { class: "affected" },
          projects.slice(0, 4).map((project) =>
            el(
              "div",
              { class: "affected-row" },
              el("span", { class: "affected-name" }, project.name),
              project.active ? null : badge("low", "dormant"),
              project.inherited ? badge("low", "inherits the default") : null,
              el("span", { class: "affected-path" }, project.path),
            ),
          ),
          projects.length > 4 ? el("div", { class: "faint" }, `and ${projects.length - 4} more`) : null,
        ),
      );
    }

    if (finding.recommendation) {
      parts.push(
        el(
          "div",
          { class: "fix" },
          el("span", { class: "faint" }, "Smallest fix:"),
          code(finding.recommendation),
          el("button", { class: "btn small primary", type: "button", onclick: () => runCommand(finding.recommendation) }, "Install"),
        ),
      );
      if (finding.also_set_default) {
        parts.push(
          el(
            "div",
            { class: "fix" },
            el("span", { class: "faint" }, `${finding.inherited_projects} project(s) inherit the default:`),
            el("button", { class: "btn small", type: "button", onclick: () => makeDefaultFromRecommendation(finding.recommendation) }, "Install and make default"),
          ),
        );
      }
    } else {
      parts.push(el("div", { class: "fix faint" }, "No published fix for this line."));
    }
    return el("div", { class: "card finding", "data-kind": finding.kind, "data-version": finding.version }, parts);
  }

  // ───────────────────────────── settings ──────────────────────────────

  function setting(name, help, control) {
    return el("div", { class: "setting" }, el("div", { class: "grow" }, el("div", { class: "name" }, name), help !== null ? el("div", { class: "help" }, help) : null), control);
  }

  function renderSettings(root) {
    add(root, heading("Settings", "Preferences for this app, and where zavlin keeps its files."));
    const setup = state.data.setup;
    const dashboard = state.data.dashboard;

    add(
      root,
      el("h2", {}, "Appearance"),
      el(
        "div",
        { class: "card settings" },
        setting(
          "Theme",
          "System follows the desktop's appearance and changes with it.",
          el(
            "div",
            { class: "segmented", role: "group", "aria-label": "Theme" },
            THEMES.map((theme) =>
              el(
                "button",
                {
                  type: "button",
                  "data-theme-choice": theme,
                  "aria-pressed": state.theme === theme ? "true" : "false",
                  onclick: () => {
                    applyTheme(theme);
                    render();
                  },
                },
                theme.charAt(0).toUpperCase() + theme.slice(1),
              ),
            ),
          ),
        ),
      ),
    );

    const shimsReady = Boolean(setup && setup.shims_installed && setup.configured);
    const updateAvailable = Boolean(state.update && state.update.available);
    add(
      root,
      el("h2", {}, "Installation"),
      el(
        "div",
        { class: "card settings" },
        setting(
          "Shims",
          shimsHelp(setup),
          shimsReady
            ? badge("ok", "active")
            : el("button", { class: "btn primary", type: "button", onclick: () => runSetup() }, setup && setup.shims_installed ? "Set up my shell" : "Set up now"),
        ),
        setting(
          "Resolution cache",
          "Rebuild it if a version looks wrong after editing files by hand.",
          el("button", { class: "btn", type: "button", onclick: () => rebuildCache() }, "Rebuild"),
        ),
        setting(
          "Updates",
          updateStatusText(),
          updateAvailable
            ? el("button", { class: "btn primary", type: "button", onclick: () => installUpdate() }, `Install ${state.update.version}`)
            : el("button", { class: "btn", type: "button", onclick: () => checkForUpdate({ quiet: false }) }, "Check for updates"),
        ),
        setting(
          "Advisory data",
          `Cached for 24 hours and used offline when older. Last fetched ${dashboard ? dashboard.data_age : "never"}.`,
          el("button", { class: "btn", type: "button", onclick: () => refreshAdvisoryData() }, "Refresh now"),
        ),
      ),
    );

    const ignored = state.data.ignored || [];
    add(
      root,
      el("h2", {}, "Excluded folders"),
      el(
        "div",
        { class: "card settings excluded" },
        ignored.length === 0
          ? setting(
              "Nothing is excluded",
              "Use “Exclude this project” on a row in Projects to skip a folder that carries a package.json without being something you work on.",
              null,
            )
          : ignored.map((path) =>
              el(
                "div",
                { class: "setting", "data-path": path },
                el("div", { class: "grow path-text" }, path),
                el("button", { class: "btn", type: "button", onclick: () => includeAgain(path) }, "Include again"),
              ),
            ),
      ),
    );

    if (setup) {
      add(
        root,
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
          el("div", { class: "toolbar" }, el("button", { class: "btn", type: "button", onclick: () => reveal(setup.home) }, "Show in file manager")),
        ),
      );
    }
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

  async function includeAgain(path) {
    await act("Updating", () => invoke("unignore_project", { path }));
    if (await rereadIgnored()) toast("Included again — run a scan to pick it up");
    render();
  }

  // ──────────────────────────── first-run setup ────────────────────────

  async function runSetup() {
    let preview;
    try {
      preview = await invoke("setup_preview");
    } catch (error) {
      toast(errorText(error), true);
      return;
    }
    const confirmed = await confirmDialog({
      title: "Set up zavlin for your terminal",
      body: [
        el("p", {}, "This installs the shims into ", code(preview.bin_dir), " and adds these lines to ", code(preview.rc_file), ` (${preview.shell}):`),
        el("pre", { class: "block" }, preview.block),
        preview.will_install_runtime
          ? el("p", {}, el("strong", {}, "Node LTS will be downloaded"), " as well, so that ", code("node"), " has something to run. That takes a minute.")
          : null,
        el(
          "p",
          {},
          "Terminals already open keep their current setup until you open a new one. Undo any time with ",
          code("zavlin uninstall-shell"),
          " — nothing else on your machine is touched.",
        ),
      ],
      confirmLabel: "Set up",
    });
    if (!confirmed) return;

    let result;
    try {
      result = await act("Setting up", () => invoke("setup_now", { writeRc: true }));
    } finally {
      hideProgress();
    }
    await refresh();
    toast(setupToastText(result));
    if (result.needs_new_terminal) {
      await infoDialog({
        title: "Set up",
        closeLabel: "Done",
        body: [el("p", {}, "Open a new terminal window and ", code("zv"), " will be there."), el("p", {}, "Check it with ", code("zv doctor"), ".")],
      });
    }
  }

  // ──────────────────────────── app updates ────────────────────────────

  // Asks whether a newer app exists. The quiet check at start-up shows
  // nothing: being offline is not worth a red toast.
  async function checkForUpdate({ quiet = false } = {}) {
    state.updateError = null;
    try {
      state.update = await invoke("check_update");
      if (!quiet) {
        toast(state.update && state.update.available ? `Version ${state.update.version} is available` : "You are on the latest version");
      }
    } catch (error) {
      state.updateError = errorText(error);
      if (!quiet) toast(state.updateError, true);
    }
    // The dashboard's banner and the settings view show the answer.
    if (state.view === "settings" || state.view === "dashboard") render();
  }

  function updateStatusText() {
    return updateStatusFor(state.update, state.updateError);
  }

  async function installUpdate() {
    const update = state.update;
    if (!update || !update.available) return;
    const confirmed = await confirmDialog({
      title: `Install version ${update.version}?`,
      body: [
        el("p", {}, "zavlin will download the update, replace itself and restart. Your installed runtimes, pins and settings are untouched."),
        update.notes ? el("p", { class: "detail-note notes" }, update.notes) : null,
      ],
      confirmLabel: "Install and restart",
    });
    if (!confirmed) return;
    try {
      // On success the app restarts and this page ends with it.
      await act("Downloading update", () => invoke("install_update"));
    } catch (error) {
      hideProgress();
      throw error;
    }
  }

  // ───────────────────────── command reference ─────────────────────────

  function renderCommands(root) {
    add(
      root,
      el("h1", {}, "Commands"),
      el("p", { class: "sub" }, "Everything the ", code("zv"), " command does."),
      el("input", {
        type: "search",
        class: "cmd-filter",
        placeholder: "Filter commands",
        "data-focus": "command-filter",
        value: state.commandFilter,
        oninput: (event) => {
          state.commandFilter = event.target.value;
          render();
        },
      }),
    );
    const reference = state.data.reference;
    if (!reference) return pending(root, 6);

    const groups = matchCommands(reference, state.commandFilter);
    if (groups.length === 0) {
      add(root, el("div", { class: "card empty" }, `Nothing matches “${state.commandFilter}”.`));
      return;
    }
    for (const group of groups) {
      add(root, el("h2", {}, group.group), el("div", { class: "card cmd-list" }, group.commands.map((command) => renderCommand(command))));
    }
  }

  function renderCommand(command) {
    const usage = splitUsage(command.usage);
    return el(
      "div",
      { class: "cmd", "data-name": command.name },
      el(
        "div",
        { class: "cmd-head" },
        el("span", { class: "cmd-name" }, usage.name),
        usage.rest ? el("span", { class: "cmd-args" }, usage.rest) : null,
        el("span", { class: "cmd-summary" }, mdInline(command.summary || "")),
      ),
      command.detail ? el("p", { class: "cmd-detail" }, mdInline(command.detail)) : null,
      command.examples && command.examples.length > 0 ? el("div", { class: "cmd-examples" }, command.examples.map((example) => exampleRow(example))) : null,
    );
  }

  function exampleRow(example) {
    let timer = 0;
    const row = el(
      "button",
      {
        class: "cmd-example",
        type: "button",
        title: "Copy",
        onclick: () => {
          copyText(example).then(
            () => {
              row.classList.add("copied");
              clearTimeout(timer);
              timer = setTimeout(() => row.classList.remove("copied"), COPIED_MS);
            },
            (error) => toast(errorText(error), true),
          );
        },
      },
      el("span", { class: "cmd-prompt" }, "$"),
      el("span", { class: "cmd-text" }, example),
      el("span", { class: "cmd-copy" }, "Copy"),
    );
    return row;
  }

  // Writes text to the clipboard; rejects when the web view refuses.
  async function copyText(text) {
    return navigator.clipboard.writeText(text);
  }

  // ─────────────────────────────── about ───────────────────────────────

  const WORDMARK = '<svg class="logo" viewBox="0 0 572 360" aria-hidden="true" focusable="false"><use href="#mark"></use></svg>';

  function renderAbout(root) {
    const sources = el(
      "dl",
      { class: "sources" },
      el("dt", {}, "End of life"),
      el("dd", {}, link("endoflife.date", "https://endoflife.date"), " — Node, Bun and Deno support schedules"),
      el("dt", {}, "Node advisories"),
      el("dd", {}, link("Node.js Security WG", "https://github.com/nodejs/security-wg"), " — vulnerable and patched ranges, severity, affected platforms"),
      el("dt", {}, "pnpm and yarn"),
      el("dd", {}, link("OSV", "https://osv.dev"), " — the npm ecosystem"),
      el("dt", {}, "Downloads"),
      el(
        "dd",
        {},
        link("nodejs.org/dist", "https://nodejs.org/dist/"),
        ", ",
        link("Bun releases", "https://github.com/oven-sh/bun/releases"),
        ", ",
        link("Deno releases", "https://github.com/denoland/deno/releases"),
        ", ",
        link("npm registry", "https://registry.npmjs.org/"),
      ),
    );
    const project = el(
      "dl",
      { class: "kv" },
      el("dt", {}, "Developed by"),
      el("dd", {}, MAKER),
      el("dt", {}, "Licence"),
      el("dd", {}, LICENCE),
      el("dt", {}, "Built on"),
      el("dd", {}, "open source components, listed in the notices below"),
    );
    add(
      root,
      el(
        "div",
        { class: "about" },
        el(
          "div",
          { class: "about-head" },
          el("div", { class: "about-mark", html: WORDMARK }),
          el("div", {}, el("h1", {}, "zavlin"), state.version ? el("div", { class: "version mono" }, `Version ${state.version}`) : null),
        ),
        el(
          "p",
          { class: "sub" },
          "A runtime manager for Linux that also tells you which of your projects are running on a runtime that stopped receiving security patches.",
        ),
        el(
          "div",
          { class: "card headline medium" },
          el("h3", {}, "What zavlin does not check"),
          el(
            "p",
            {},
            "zavlin audits the runtime — Node, Bun, Deno and your package manager. It does not look at your dependency tree, and it is not a replacement for ",
            code("npm audit"),
            ". Bun and Deno have no public advisory database at all, so for those two, “no findings” means nobody publishes that data.",
          ),
        ),
        el("h2", {}, "Where the data comes from"),
        el(
          "div",
          { class: "card" },
          sources,
          el(
            "p",
            { class: "help" },
            "Every download is verified against the publisher's own SHA256 before it is unpacked. Advisory data is cached for 24 hours and used offline when older.",
          ),
        ),
        el("h2", {}, "Project"),
        el(
          "div",
          { class: "card" },
          project,
          el(
            "div",
            { class: "links" },
            el("button", { class: "btn", type: "button", onclick: () => showNotices() }, "Third-party notices"),
            el("button", { class: "btn", type: "button", onclick: () => openExternal(`mailto:${SUPPORT_MAIL}?subject=zavlin%20support`) }, "Contact support"),
            el("button", { class: "btn", type: "button", onclick: () => copyDiagnostics() }, "Copy diagnostics"),
          ),
        ),
      ),
    );
  }

  async function showNotices() {
    let text;
    try {
      text = String(await invoke("third_party_notices"));
    } catch (error) {
      toast(errorText(error), true);
      return;
    }
    // The dialog carries the title; drop the document's own.
    if (/^#[ \t]/.test(text)) text = text.slice(text.indexOf("\n") + 1 || text.length);
    await infoDialog({ title: "Third-party notices", body: el("div", { class: "md notices" }, renderMarkdown(text)) });
  }

  function copyDiagnostics() {
    copyText(diagnosticsText(state.version, state.data.setup, state.data)).then(
      () => toast("Copied"),
      (error) => toast(errorText(error), true),
    );
  }

  // ───────────────────────────── start-up ──────────────────────────────

  function start() {
    window.addEventListener("error", (event) => showFatal(event.error || event.message));
    window.addEventListener("unhandledrejection", (event) => {
      if (event.reason && event.reason.reported) {
        event.preventDefault();
        return;
      }
      showFatal(event.reason);
    });

    document.querySelector("nav").addEventListener("click", (event) => {
      const button = event.target.closest("button[data-view]");
      if (button) setView(button.dataset.view);
    });
    $("collapse").addEventListener("click", () => applyCollapsed(!state.collapsed));
    $("side-status").addEventListener("click", () => setView("settings"));
    window.addEventListener("focus", refreshOnFocus);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible") refreshOnFocus();
    });

    listen("zavlin://install-progress", (event) => showProgress(event.payload));
    listen("zavlin://update-progress", (event) => showProgress({ label: "Updating zavlin", ...(event.payload || {}) }));
    listen("zavlin://navigate", (event) => setView(event.payload));
    listen("zavlin://changed", () => refresh());

    loadTheme();
    loadSidebar();
    loadVersion();
    loadReference();
    checkForUpdate({ quiet: true }).catch(() => {});
    render();
    refresh();
  }

  // ───────────────────────────── test hook ─────────────────────────────
  // The pure helpers, for the in-page tests. Nothing here changes the page.

  window.zavlinPage = Object.freeze({
    humanSize,
    riskRank,
    severityRank,
    compareVersions,
    progressView,
    statusChipFor,
    mdBlocks,
    mdPieces,
    mdInline,
    renderMarkdown,
    nodeOf,
    filterProjects,
    sortProjects,
    mergeGit,
    runtimeNote,
    lockState,
    unlockToastText,
    scanToastText,
    supportText,
    timelineBar,
    headlineButtonLabel,
    worstSeverity,
    priorityTitle,
    groupFindings,
    findingProjectsText,
    specFromRecommendation,
    familyOfSpec,
    isAlreadyInstalledError,
    releaseLines,
    lineLabel,
    pickerRows,
    unusedSummary,
    shimsHelp,
    setupToastText,
    updateStatusFor,
    splitUsage,
    matchCommands,
    diagnosticsText,
  });

  start();
})();
