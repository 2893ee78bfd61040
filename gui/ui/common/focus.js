// Keeping the keyboard focus across redraws. Each redraw replaces the view's elements, so a
// control that redraws the view, or sits where a redraw replaces it, carries a `data-focus` key,
// and the element of the new drawing with the same key takes the focus back (with the caret and
// selection of a text field). `data-focus-fallback` names the key to try when the control itself
// is gone: an "Unlock" button falls back to its project's row once nothing is locked.

// The keys under which a redraw looks for the successor of `element`, its own first.
function focusKeys(element) {
  return [element.dataset.focus, element.dataset.focusFallback].filter(Boolean);
}

// What to look for after a redraw of `root`; null when the focus is elsewhere.
export function rememberFocus(root) {
  const active = document.activeElement;
  if (!active || !root.contains(active)) return null;
  const keys = focusKeys(active);
  let selection = null;
  try {
    if (typeof active.selectionStart === "number") selection = [active.selectionStart, active.selectionEnd];
  } catch (_) {
    selection = null;
  }
  return { keys, selection };
}

// Focuses the element of `root` with the first remembered key that is still drawn; when none is,
// `root` itself, so that the next Tab starts inside the view rather than at the top of the page.
export function restoreFocus(root, remembered) {
  if (!remembered) return;
  for (const key of remembered.keys) {
    const target = root.querySelector(`[data-focus="${CSS.escape(key)}"]`);
    if (!target) continue;
    target.focus();
    if (remembered.selection) {
      try {
        target.setSelectionRange(remembered.selection[0], remembered.selection[1]);
      } catch (_) {
        // Not a text field: the focus alone comes back.
      }
    }
    return;
  }
  root.focus({ preventScroll: true });
}

// Gives the focus back to `element`, or, when a redraw replaced it meanwhile, to its successor
// in `root`.
export function returnFocus(element, root) {
  if (!element || element === document.body) return;
  if (element.isConnected) {
    element.focus();
    return;
  }
  restoreFocus(root, { keys: focusKeys(element), selection: null });
}
