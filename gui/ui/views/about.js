// The about view: what zavlin does and does not check, where its data comes from, the notices of
// the components it is built from, a support contact and a diagnostics summary.

import { errorText } from "../page/bridge.js";
import { diagnosticsText } from "../page/helpers.js";
import { state } from "../page/state.js";
import { copyText, link, openExternal, renderMarkdown } from "../common/content.js";
import { invokeOrToast } from "../common/data.js";
import { infoDialog } from "../common/dialogs.js";
import { add, button, code, el } from "../common/dom.js";
import { toast } from "../common/feedback.js";

// Product settings.
const MAKER = "The zavlin developers";
const LICENCE = "MIT";
const SUPPORT_MAIL = "support@zavlin.dev";

export function renderAbout(root) {
  add(
    root,
    el(
      "div",
      { class: "about" },
      el(
        "div",
        { class: "about-head" },
        // The sidebar's wordmark, drawn larger.
        el("div", { class: "about-mark" }, document.querySelector(".brand .logo").cloneNode(true)),
        el("div", {}, el("h1", {}, "zavlin"), state.version ? el("div", { class: "version mono" }, `Version ${state.version}`) : null),
      ),
      el("p", { class: "sub" }, "A runtime manager for Linux that also tells you which of your projects are running on a runtime that stopped receiving security patches."),
      // Stated plainly: overstating security coverage is worse than offering none.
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
        sources(),
        el(
          "p",
          { class: "help" },
          "Every download is verified against the publisher's own SHA256 before it is unpacked. Advisory data is cached for 24 hours and used offline when older.",
        ),
      ),
      el("h2", {}, "Project"),
      el("div", { class: "card" }, project(), projectButtons()),
    ),
  );
}

function sources() {
  return el(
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
}

function project() {
  return el(
    "dl",
    { class: "kv" },
    el("dt", {}, "Developed by"),
    el("dd", {}, MAKER),
    el("dt", {}, "Licence"),
    el("dd", {}, LICENCE),
    el("dt", {}, "Built on"),
    el("dd", {}, "open source components, listed in the notices below"),
  );
}

function projectButtons() {
  return el(
    "div",
    { class: "links" },
    button("Third-party notices", () => showNotices()),
    button("Contact support", () => openExternal(`mailto:${SUPPORT_MAIL}?subject=zavlin%20support`)),
    button("Copy diagnostics", () => copyDiagnostics()),
  );
}

// The licences of the components require their notices to be reachable from the app.
async function showNotices() {
  const notices = await invokeOrToast("third_party_notices");
  if (notices === undefined) return;
  let text = String(notices);
  // The dialog carries the title; drop the document's own.
  if (/^#[ \t]/.test(text)) text = text.slice(text.indexOf("\n") + 1 || text.length);
  // The scrolling area takes the focus too, so the keyboard can scroll it.
  await infoDialog({ title: "Third-party notices", body: el("div", { class: "md notices", tabindex: "0" }, renderMarkdown(text)) });
}

function copyDiagnostics() {
  copyText(diagnosticsText(state.version, state.data.setup, state.data)).then(
    () => toast("Copied"),
    (error) => toast(errorText(error), true),
  );
}
