// The fatal screen: an error that nothing handled replaces the view with what went wrong, and
// is written to the app's error log. The navigation keeps working.

import { invoke } from "../page/bridge.js";
import { state } from "../page/state.js";
import { $, el } from "./dom.js";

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

export function showFatal(error) {
  const message = fatalMessage(error);
  invoke("log_error", { message, source: state.view }).catch(() => {});
  $("view").replaceChildren(
    el(
      "div",
      { class: "card headline critical fatal" },
      el("h2", {}, "The interface hit an error"),
      el("pre", { class: "mono fatal-message" }, message),
    ),
  );
}
