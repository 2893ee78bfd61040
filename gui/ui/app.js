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

  // ─────────────────────────── page primitives ─────────────────────────

  function $(id) {
    return document.getElementById(id);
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
    for (const child of children.flat()) {
      if (child === null || child === undefined || child === false) continue;
      node.append(child instanceof Node ? child : String(child));
    }
    return node;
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
    root.append(skeleton(rows));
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
    let failure = null;
    answers.forEach((answer, index) => {
      if (answer.status === "fulfilled") state.data[REFRESH_READS[index][0]] = answer.value;
      else if (failure === null) failure = answer.reason;
    });
    if (failure !== null) toast(errorText(failure), true);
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

  // ────────────────────────────── updates ──────────────────────────────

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

  // ───────────────────────────── the views ─────────────────────────────

  function renderDashboard(root) {
    root.append(...heading("Security posture"));
    if (!state.data.dashboard) return pending(root, 4);
    root.append(footnote());
  }

  function renderProjects(root) {
    root.append(...heading("Projects", "Every project zavlin knows about, and the file that decides its runtime."));
    if (!state.data.projects) return pending(root, 8);
    root.append(footnote());
  }

  function renderRuntimes(root) {
    root.append(...heading("Runtimes", "Installed versions across every family, and what each one costs on disk."));
    if (!state.data.runtimes) return pending(root, 5);
    root.append(footnote());
  }

  function renderSecurity(root) {
    root.append(...heading("Security"));
    if (!state.data.audit) return pending(root, 5);
    root.append(footnote(state.data.audit));
  }

  function renderCommands(root) {
    root.append(...heading("Commands"));
    if (!state.data.reference) return pending(root, 6);
  }

  function renderSettings(root) {
    root.append(...heading("Settings", "Preferences for this app, and where zavlin keeps its files."));
  }

  function renderAbout(root) {
    root.append(...heading("zavlin"));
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
    progressView,
    statusChipFor,
    mdBlocks,
    mdPieces,
    mdInline,
    renderMarkdown,
  });

  start();
})();
