// In-page modal dialogs. A dialog is page-modal: the page behind it is inert, Tab and Shift+Tab
// cycle through the dialog's own controls, and closing it gives the focus back to the control
// that opened it.

import { $, button, el } from "./dom.js";
import { returnFocus } from "./focus.js";

const FOCUSABLE = "button, [href], input, select, textarea, [tabindex]:not([tabindex='-1'])";

// One open dialog at a time; opening another cancels the first.
let closeOpenDialog = null;

// Keeps Tab inside `modal`: from its last control to its first, and back with Shift.
function trapTab(event, modal) {
  const controls = [...modal.querySelectorAll(FOCUSABLE)].filter((node) => !node.disabled && node.getClientRects().length > 0);
  if (controls.length === 0) {
    event.preventDefault();
    return;
  }
  const first = controls[0];
  const last = controls[controls.length - 1];
  const current = document.activeElement;
  const inside = modal.contains(current);
  if (event.shiftKey && (!inside || current === first)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (!inside || current === last)) {
    event.preventDefault();
    first.focus();
  }
}

// Shows the modal that `content(finish)` builds and settles through `finish(result)`. `onKey`
// maps a key press to a result (undefined leaves the key alone); a click on the backdrop itself
// settles with `resultOnBackdrop`.
function openModal(content, onKey, initialFocus, resultOnBackdrop) {
  if (closeOpenDialog) closeOpenDialog(false);
  const opener = document.activeElement;
  return new Promise((resolve) => {
    const root = $("modal-root");
    const page = $("app");
    const modal = content((result) => finish(result));
    const keyListener = (event) => {
      if (event.key === "Tab") {
        trapTab(event, modal);
        return;
      }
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
      page.inert = false;
      returnFocus(opener, $("view"));
      resolve(result);
    };
    const backdrop = el("div", {
      class: "backdrop",
      onclick: (event) => {
        if (event.target === backdrop) finish(resultOnBackdrop);
      },
    });
    backdrop.append(modal);
    closeOpenDialog = finish;
    root.replaceChildren(backdrop);
    page.inert = true;
    document.addEventListener("keydown", keyListener, true);
    const focus = initialFocus();
    if (focus) focus.focus();
  });
}

function modalFrame(title, body, extra, actions) {
  return el(
    "div",
    { class: "modal", role: "dialog", "aria-modal": "true", "aria-label": title },
    el("h2", {}, title),
    el("div", { class: "body" }, body),
    extra,
    el("div", { class: "actions" }, actions),
  );
}

// Asks for an explicit confirmation: resolves to true only on the confirm button or Enter;
// Escape, the backdrop and "Cancel" resolve to false.
export function confirmDialog({ title, body, items, confirmLabel = "Confirm", danger = false }) {
  let confirmButton = null;
  let cancelButton = null;
  return openModal(
    (finish) => {
      cancelButton = button("Cancel", () => finish(false));
      confirmButton = button(confirmLabel, () => finish(true), { kind: danger ? "danger" : "primary" });
      const list = Array.isArray(items) && items.length > 0 ? el("ul", { class: "items mono" }, items.map((item) => el("li", {}, item))) : null;
      return modalFrame(title, body, list, [cancelButton, confirmButton]);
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

// Shows a message with one button; resolves when closed by it, Escape, Enter or the backdrop.
export function infoDialog({ title, body, closeLabel = "Close" }) {
  let closeButton = null;
  return openModal(
    (finish) => {
      closeButton = button(closeLabel, () => finish(true), { kind: "primary" });
      return modalFrame(title, body, null, [closeButton]);
    },
    (event) => (event.key === "Escape" || event.key === "Enter" ? true : undefined),
    () => closeButton,
    true,
  );
}
