// The page's one way out: the shell's bridge object `__SHELL__`, which the shell defines before
// any page script runs. Every call answers a promise; a bridge that is missing or throws turns
// into a rejection, like a failing command.

function shell() {
  return window.__SHELL__;
}

// Invokes a desktop command; it rejects with the command's error text.
export async function invoke(name, args) {
  return shell().core.invoke(name, args || {});
}

export function listen(name, handler) {
  return shell().event.listen(name, handler);
}

// Opens an address (a web or mail address) with the desktop's default handler.
export async function openUrl(url) {
  return shell().opener.openUrl(url);
}

// The native folder chooser: the chosen path, a list of paths, or null when cancelled.
export async function chooseFolder(options) {
  return shell().dialog.open(options);
}

export async function appVersion() {
  return shell().app.getVersion();
}

// Tells the window which appearance to use: "light", "dark", or null for the system's.
export async function setWindowTheme(theme) {
  return shell().window.getCurrentWindow().setTheme(theme);
}

// The text of a rejection: commands reject with a plain string.
export function errorText(error) {
  if (typeof error === "string") return error;
  if (error && typeof error.message === "string") return error.message;
  return String(error);
}

// An error that has already been shown to the user: callers stop, and nobody shows it again.
export function reportedError(text) {
  const error = new Error(text);
  error.reported = true;
  return error;
}
