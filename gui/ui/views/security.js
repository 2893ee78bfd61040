// The security view: the findings of the security report grouped by priority, each with its
// advisories, the projects it affects and the smallest fix, which installs in one click.

import { makeDefaultFromRecommendation, runCommand } from "../flows/install.js";
import { invoke } from "../page/bridge.js";
import { findingProjectsText, groupFindings, supportText, worstSeverity } from "../page/helpers.js";
import { state } from "../page/state.js";
import { footnote, link } from "../common/content.js";
import { act } from "../common/data.js";
import { add, badge, button, code, el, pending } from "../common/dom.js";
import { toast } from "../common/feedback.js";
import { render } from "../common/render.js";

// A finding lists this many affected projects, then how many more there are.
const AFFECTED_SHOWN = 4;

export function renderSecurity(root) {
  const report = state.data.audit;
  add(
    root,
    el("h1", {}, "Security"),
    el(
      "div",
      { class: "toolbar" },
      el("span", { class: "muted" }, report ? `${report.projects_examined} projects · ${report.versions_examined} versions · data ${report.data_age}` : ""),
      el("span", { class: "grow" }),
      button("Refresh data", () => refreshAdvisories(), { focus: "refresh-advisories" }),
    ),
  );
  if (!report) return pending(root, 5);

  const findings = report.findings || [];
  if (findings.length === 0) {
    add(root, el("div", { class: "card empty" }, "No end-of-life or vulnerable runtimes found."), footnote());
    return;
  }
  for (const group of groupFindings(findings)) {
    add(
      root,
      el("div", { class: "group-title", "data-priority": group.priority }, el("span", {}, group.title), el("span", { class: "faint" }, String(group.findings.length))),
      group.findings.map((finding) => renderFinding(finding)),
    );
  }
  add(root, footnote());
}

// The new report replaces the one held; the rest of the records wait for the next refresh.
async function refreshAdvisories() {
  state.data.audit = await act("Refreshing advisories", () => invoke("audit", { refresh: true }));
  toast("Security data updated");
  render();
}

function renderFinding(finding) {
  const advisories = (finding.risk && finding.risk.advisories) || [];
  const worst = worstSeverity(advisories);
  return el(
    "div",
    { class: "card finding", "data-kind": finding.kind, "data-version": finding.version },
    el(
      "div",
      { class: "finding-head" },
      el("span", { class: "v" }, `${finding.kind} ${finding.version}`),
      badge(finding.support.state, supportText(finding.support)),
      worst !== "unknown" ? badge(worst, worst) : null,
      el("span", { class: "grow" }),
      el("span", { class: "faint" }, findingProjectsText(finding)),
    ),
    advisories.map((advisory) =>
      el(
        "div",
        { class: "adv" },
        el("div", {}, badge(advisory.severity, advisory.severity), el("span", { class: "mono" }, advisory.id), " ", advisory.summary),
        advisory.url ? el("div", { class: "adv-link" }, link(advisory.url, advisory.url)) : null,
      ),
    ),
    affected(finding.projects || []),
    fix(finding),
  );
}

// The affected projects: the name leads; the path tells apart two projects of the same name.
function affected(projects) {
  if (projects.length === 0) return null;
  return el(
    "div",
    { class: "affected" },
    projects.slice(0, AFFECTED_SHOWN).map((project) =>
      el(
        "div",
        { class: "affected-row" },
        el("span", { class: "affected-name" }, project.name),
        project.active ? null : badge("low", "dormant"),
        project.inherited ? badge("low", "inherits the default") : null,
        el("span", { class: "affected-path" }, project.path),
      ),
    ),
    projects.length > AFFECTED_SHOWN ? el("div", { class: "faint" }, `and ${projects.length - AFFECTED_SHOWN} more`) : null,
  );
}

// The smallest fix, installed in one click; when projects inherit the default, moving the
// default fixes them all at once.
function fix(finding) {
  if (!finding.recommendation) return el("div", { class: "fix faint" }, "No published fix for this line.");
  return [
    el(
      "div",
      { class: "fix" },
      el("span", { class: "faint" }, "Smallest fix:"),
      code(finding.recommendation),
      button("Install", () => runCommand(finding.recommendation), { kind: "small primary" }),
    ),
    finding.also_set_default
      ? el(
          "div",
          { class: "fix" },
          el("span", { class: "faint" }, `${finding.inherited_projects} project(s) inherit the default:`),
          button("Install and make default", () => makeDefaultFromRecommendation(finding.recommendation), { kind: "small" }),
        )
      : null,
  ];
}
