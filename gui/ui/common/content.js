// Content the views share: links and folders that open outside the app, the Markdown subset,
// the clipboard and the footnote that closes the dashboard, projects, runtimes and security views.

import { errorText, invoke, openUrl } from "../page/bridge.js";
import { mdBlocks, mdPieces } from "../page/helpers.js";
import { state } from "../page/state.js";
import { code, el } from "./dom.js";
import { toast } from "./feedback.js";

// Opens an address with the desktop's default handler; a failure is toasted.
export function openExternal(url) {
  openUrl(url).catch((error) => toast(errorText(error), true));
}

// Shows a folder in the desktop's file manager; not awaited by the caller.
export function reveal(path) {
  invoke("reveal", { path }).catch((error) => toast(errorText(error), true));
}

export function link(label, url) {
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

export function mdInline(line) {
  return mdPieces(line).map((piece) => {
    if (piece.type === "bold") return el("strong", {}, piece.text);
    if (piece.type === "code") return code(piece.text);
    if (piece.type === "link") return link(piece.text, piece.text);
    return piece.text;
  });
}

export function renderMarkdown(text) {
  return mdBlocks(text).map((block) => {
    if (block.type === "h") return el(`h${block.level}`, { class: "md-h" }, mdInline(block.text));
    if (block.type === "list") return el("ul", { class: "md-list" }, block.items.map((item) => el("li", {}, mdInline(item))));
    return el("p", { class: "md-p" }, mdInline(block.text));
  });
}

// Writes text to the clipboard; rejects when the web view refuses.
export async function copyText(text) {
  return navigator.clipboard.writeText(text);
}

// The note that closes the dashboard, projects, runtimes and security views.
export function footnote() {
  const report = state.data.audit;
  const kinds = (report && report.without_advisory_source) || [];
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
