// The command reference: every command of the command-line tool, from the same catalogue as its
// own help, with a filter and examples that copy themselves.

import { errorText } from "../page/bridge.js";
import { matchCommands, splitUsage } from "../page/helpers.js";
import { state } from "../page/state.js";
import { copyText, mdInline } from "../common/content.js";
import { add, code, el, heading, pending } from "../common/dom.js";
import { toast } from "../common/feedback.js";
import { render } from "../common/render.js";

// How long a copied example shows its tick.
const COPIED_MS = 1200;

export function renderCommands(root) {
  add(
    root,
    heading("Commands", ["Everything the ", code("zv"), " command does."]),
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
    // The filter is quoted as typed, its spaces included.
    add(root, el("div", { class: "card empty" }, "Nothing matches “", el("span", { class: "as-typed" }, state.commandFilter), "”."));
    return;
  }
  for (const group of groups) {
    add(root, el("h2", {}, group.group), el("div", { class: "card cmd-list" }, group.commands.map((command) => renderCommand(command))));
  }
}

// The name is what the eye scans for; the rest of the usage is the shape of the arguments.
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

// An example is a button that copies itself; the row confirms it, not a toast at the other end
// of the window.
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
