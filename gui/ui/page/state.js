// The page state: one object for the page's lifetime, and the fixed lists the views share.

export const FAMILIES = ["node", "bun", "deno", "pnpm", "yarn"];
export const THEMES = ["system", "light", "dark"];

export const state = {
  view: "dashboard",
  // The last records read: dashboard, projects, runtimes, audit, setup, ignored, reference.
  data: {},
  theme: "system",
  collapsed: false,
  version: "",
  commandFilter: "",
  update: null,
  updateError: null,
  installFamily: "node",
  installLtsOnly: false,
  installLine: "",
  // Release lists by family: a list, or {error} when the fetch failed.
  remote: {},
  pickerOpen: false,
  projectFilter: { text: "", runtime: "", risk: "", activity: "" },
  projectSort: { key: "risk", dir: 1 },
  expanded: null,
  lastScan: undefined,
};
