// The install picker of the runtimes view: what each runtime's publisher offers, which releases
// are LTS, which lines no longer get security patches, and an install button per release.

import { installSpec, loadRemote } from "../flows/install.js";
import { lineLabel, pickerRows, releaseLines } from "../page/helpers.js";
import { FAMILIES, state } from "../page/state.js";
import { badge, button, el, select, skeleton } from "../common/dom.js";
import { render } from "../common/render.js";

export function togglePicker() {
  state.pickerOpen = !state.pickerOpen;
  render();
  if (state.pickerOpen) loadRemote(false);
}

// A release line belongs to its family (node's 18.x means nothing to deno), so a new family
// starts from the newest releases.
function chooseFamily(family) {
  state.installFamily = family;
  state.installLine = "";
  render();
  loadRemote(false);
}

export function installPicker() {
  const family = state.installFamily;
  const entry = state.remote[family];
  const releases = Array.isArray(entry) ? entry : null;
  return el(
    "div",
    { class: "card picker" },
    el(
      "div",
      { class: "families" },
      FAMILIES.map((name) =>
        button(name, () => chooseFamily(name), { focus: `family-${name}`, "aria-pressed": name === family ? "true" : "false" }),
      ),
    ),
    releases && releases.length > 0 ? shortcuts(family, releases) : null,
    filters(family, releaseLines(releases || [])),
    releaseList(family, entry, releases),
    el(
      "p",
      { class: "hint" },
      "Versions come from the runtime's own release index, cached for an hour. Every download is checked against the publisher's SHA256 before it is unpacked. A line marked end of life gets no more security patches, whoever installs it.",
    ),
  );
}

// "Install latest" and, when a release has a codename, "Install latest LTS"; they ignore the
// line and LTS filters.
function shortcuts(family, releases) {
  const shortcut = (label, release) =>
    release.installed
      ? button(`${label} · ${release.version} — installed`, null, { disabled: true, title: `${family} ${release.version} is already installed` })
      : button(`${label} · ${release.version}`, () => installSpec(`${family}@${release.version}`), { kind: "primary" });
  const latestLts = releases.find((release) => release.lts);
  return el("div", { class: "shortcuts" }, shortcut("Install latest", releases[0]), latestLts ? shortcut("Install latest LTS", latestLts) : null);
}

function filters(family, lines) {
  const lineChoice =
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
      : null;
  const ltsOnly =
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
      : null;
  return el(
    "div",
    { class: "toolbar" },
    lineChoice,
    ltsOnly,
    el("span", { class: "grow" }),
    button("Reload list", () => loadRemote(true), { kind: "small", focus: "reload-releases" }),
  );
}

// The releases that pass the filters, the error of a failed fetch, or skeleton rows before the
// list arrives; then the hint when more releases match than are shown.
function releaseList(family, entry, releases) {
  if (entry === undefined) return el("div", { class: "list" }, skeleton(6));
  if (!releases) {
    return el(
      "div",
      { class: "list" },
      el(
        "div",
        { class: "card" },
        el("p", {}, "Could not fetch the version list."),
        el("p", { class: "faint mono" }, entry.error),
        button("Try again", () => loadRemote(true), { focus: "retry-releases" }),
      ),
    );
  }
  const shown = pickerRows(releases, { family, ltsOnly: state.installLtsOnly, line: state.installLine });
  const list =
    shown.rows.length === 0
      ? el("div", { class: "card empty" }, "Nothing in this line matches the filter.")
      : el(
          "table",
          { class: "releases" },
          el("thead", {}, el("tr", {}, ["Version", "Released", "", ""].map((label) => el("th", {}, label)))),
          el("tbody", {}, shown.rows.map((release) => releaseRow(family, release))),
        );
  return [
    el("div", { class: "list" }, list),
    shown.more
      ? el("p", { class: "hint" }, `Showing the ${shown.rows.length} newest of ${shown.matching}. Pick a release line above to see an older one in full.`)
      : null,
  ];
}

function releaseRow(family, release) {
  return el(
    "tr",
    { "data-version": release.version },
    el("td", { class: "mono" }, release.version),
    el("td", { class: "faint date" }, release.date || ""),
    el(
      "td",
      { class: "release-badges" },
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
        : button("Install", () => installSpec(`${family}@${release.version}`), { kind: "small primary" }),
    ),
  );
}
