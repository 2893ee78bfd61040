// The dashboard, the view the window opens on: is anything the user works on running on a
// runtime with a known problem, and what is the smallest fix.

import { runCommand } from "../flows/install.js";
import { runSetup } from "../flows/setup.js";
import { installUpdate } from "../flows/update.js";
import { headlineButtonLabel, timelineBar } from "../page/helpers.js";
import { state } from "../page/state.js";
import { footnote } from "../common/content.js";
import { add, button, el, pending } from "../common/dom.js";
import { setView } from "../common/render.js";

const HEADLINE_TONES = ["critical", "high", "medium", "low"];

export function renderDashboard(root) {
  add(root, el("h1", {}, "Security posture"));
  const dashboard = state.data.dashboard;
  if (!dashboard) return pending(root, 4);

  add(
    root,
    el(
      "p",
      { class: "sub" },
      `${dashboard.projects} projects registered · ${dashboard.active_projects} worked on in the last 90 days · advisory data fetched ${dashboard.data_age}`,
    ),
    banners(dashboard),
    headlineCard(dashboard.headline),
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
    el("h2", {}, "Support timeline"),
    timeline(dashboard.timeline || []),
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

// One number card: the number large, the label small.
function stat(number, label, kind) {
  return el("div", { class: kind ? `card stat ${kind}` : "card stat" }, el("div", { class: "n" }, String(number)), el("div", { class: "l" }, label));
}

function banner(kind, lines, button) {
  return el("div", { class: kind ? `banner ${kind}` : "banner" }, el("div", { class: "grow" }, lines), button);
}

function bannerLines(bold, help) {
  return [el("strong", {}, bold), el("div", { class: "help" }, help)];
}

// The update, setup, empty-registry and stale-data banners, in that order.
function banners(dashboard) {
  const shown = [];
  const update = state.update;
  if (update && update.available) {
    shown.push(
      banner(
        "update",
        bannerLines(`zavlin ${update.version} is available.`, `You are on ${update.current}.`),
        button("Install and restart", () => installUpdate()),
      ),
    );
  }

  const setup = state.data.setup;
  if (dashboard.shims_installed === false) {
    shown.push(
      banner(
        "",
        bannerLines("Your terminal is not using zavlin yet.", "The versions shown here apply to this window only until the shims are installed."),
        button("Set up now", () => runSetup(), { kind: "primary" }),
      ),
    );
  } else if (setup && setup.configured === false) {
    shown.push(
      banner(
        "",
        bannerLines("Your shell is not set up yet.", `The shims are installed, but ${setup.rc_file} does not put them on PATH.`),
        button("Set up my shell", () => runSetup(), { kind: "primary" }),
      ),
    );
  }

  if (dashboard.needs_scan) {
    shown.push(
      banner(
        "",
        "No projects registered yet. Scan a folder to see which of them are at risk.",
        button("Scan a folder", () => setView("projects"), { kind: "primary" }),
      ),
    );
  }
  if (dashboard.data_error !== undefined && dashboard.data_error !== null) {
    shown.push(banner("", `Using cached security data: ${dashboard.data_error}`, null));
  }
  return shown;
}

function headlineCard(headline) {
  let tone = "ok";
  if (headline) tone = HEADLINE_TONES.includes(headline.severity) ? headline.severity : "";
  return el(
    "div",
    { class: tone ? `card headline ${tone}` : "card headline" },
    el("h3", {}, headline ? headline.title : "Nothing needs attention"),
    el("p", {}, headline ? headline.detail : "No project resolves to a runtime with a known issue."),
    headline && headline.command ? button(headlineButtonLabel(headline.command), () => runCommand(headline.command), { kind: "primary" }) : null,
  );
}

function timeline(entries) {
  if (entries.length === 0) return el("div", { class: "card" }, "Every version in use is still in active support.");
  return el(
    "div",
    { class: "card timeline" },
    entries.map((entry) => {
      const bar = timelineBar(entry);
      return el(
        "div",
        { class: "tl-row" },
        el("div", { class: "tl-label mono" }, `${entry.runtime} ${entry.version}`),
        el("div", { class: "tl-track" }, el("div", { class: `tl-fill ${entry.state}`, style: `width: ${bar.width}%` })),
        el("div", { class: "tl-right" }, bar.text),
      );
    }),
  );
}
