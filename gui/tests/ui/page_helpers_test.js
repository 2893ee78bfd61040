// Table tests of the desktop page's pure helpers, run inside the real page.
//
// The helpers are the page's module "page/helpers.js", with the Markdown
// renderers of "common/content.js". A WebDriver client sends this file's text
// followed by "return run();" as the body of an Execute Script request; run()
// imports the modules the page loaded and answers the list of failures (empty
// when every case passes), each a text naming the helper, the case and both
// values. This file is not one of the page's assets and is never shipped.

async function run() {
  const module = (path) => import(new URL(path, document.baseURI).href);
  const helpers = await module("page/helpers.js");
  const { mdInline, renderMarkdown } = await module("common/content.js");
  const page = { ...helpers, mdInline, renderMarkdown };
  const failures = [];

  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  const check = (name, input, actual, expected) => {
    if (!same(actual, expected)) {
      failures.push(`${name}(${JSON.stringify(input)}): got ${JSON.stringify(actual)}, want ${JSON.stringify(expected)}`);
    }
  };
  const table = (name, fn, cases) => {
    for (const [input, expected] of cases) {
      let actual;
      try {
        actual = fn(input);
      } catch (error) {
        actual = `threw ${error && error.message}`;
      }
      check(name, input, actual, expected);
    }
  };

  table("humanSize", page.humanSize, [
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048576, "1.0 MB"],
    [1073741824, "1.0 GB"],
    [1099511627776, "1024.0 GB"],
  ]);

  table("compareVersions", ([a, b]) => page.compareVersions(a, b), [
    [["20.9.0", "20.10.0"], -1],
    [["20.10.0", "20.9.0"], 1],
    [["22.11.0", "22.11.0"], 0],
    [["1.0.0-rc.1", "1.0.0"], -1],
    [["1.0.0-alpha", "1.0.0-alpha.1"], -1],
    [["1.0.0-alpha.1", "1.0.0-alpha.beta"], -1],
    [["1.0.0-2", "1.0.0-11"], -1],
    [["1.0.0+build.1", "1.0.0"], 0],
    [["", "0.0.1"], -1],
    [["", ""], 0],
  ]);

  table("riskRank", page.riskRank, [
    ["vulnerable", 3],
    ["unresolved", 2],
    ["eol", 1],
    ["ok", 0],
    ["surprise", 0],
  ]);

  table("progressView", page.progressView, [
    [{ done: true, downloaded: 10, total: 10, label: "x" }, { hidden: true }],
    [{ label: "node.tar.xz", downloaded: 600, total: 1000, done: false }, { hidden: false, label: "node.tar.xz", percent: 60, right: "600 B / 1000 B" }],
    [{ label: "a", downloaded: 2000, total: 1000 }, { hidden: false, label: "a", percent: 100, right: "2.0 KB / 1000 B" }],
    [{ downloaded: 2048, total: null }, { hidden: false, label: "Downloading", percent: null, right: "2.0 KB" }],
    [{ label: "b", downloaded: 5, total: 0 }, { hidden: false, label: "b", percent: null, right: "5 B" }],
    [{ label: "Installing the update" }, { hidden: false, label: "Installing the update", percent: null, right: "" }],
  ]);

  table("statusChipFor", page.statusChipFor, [
    [undefined, null],
    [{ shims_installed: true, configured: true, rc_file: "/h/.zshrc" }, null],
    [
      { shims_installed: true, configured: false, rc_file: "/h/.bashrc" },
      { label: "Shell not set up", title: "The shims are installed, but /h/.bashrc does not put them on PATH." },
    ],
    [
      { shims_installed: false, configured: true, rc_file: "/h/.bashrc" },
      { label: "Terminal not using zavlin", title: "Your terminal still picks its own Node. Set up zavlin so these versions apply there too." },
    ],
  ]);

  table("mdBlocks", page.mdBlocks, [
    ["one\ntwo", [{ type: "p", text: "one two" }]],
    ["one  \n\ntwo", [{ type: "p", text: "one" }, { type: "p", text: "two" }]],
    ["##### five", [{ type: "p", text: "##### five" }]],
    [
      "# Title\nlead\n- a\n* b\nafter\n#### deep",
      [
        { type: "h", level: 3, text: "Title" },
        { type: "p", text: "lead" },
        { type: "list", items: ["a", "b"] },
        { type: "p", text: "after" },
        { type: "h", level: 6, text: "deep" },
      ],
    ],
    ["-not a list\n**bold** line", [{ type: "p", text: "-not a list **bold** line" }]],
    ["## Two\n\n\n- x\n\n- y", [{ type: "h", level: 4, text: "Two" }, { type: "list", items: ["x"] }, { type: "list", items: ["y"] }]],
  ]);

  table("mdPieces", page.mdPieces, [
    ["plain", [{ type: "text", text: "plain" }]],
    [
      "see (https://x.org/a) now",
      [
        { type: "text", text: "see (" },
        { type: "link", text: "https://x.org/a" },
        { type: "text", text: ") now" },
      ],
    ],
    [
      "**b** and `c <i>`",
      [
        { type: "bold", text: "b" },
        { type: "text", text: " and " },
        { type: "code", text: "c <i>" },
      ],
    ],
    ["**a*b** and ``", [{ type: "text", text: "**a*b** and ``" }]],
    ["`**x**`", [{ type: "code", text: "**x**" }]],
    ["http://a.b/c?d=e", [{ type: "link", text: "http://a.b/c?d=e" }]],
  ]);

  // The renderer builds nodes; markup in the text stays text.
  table(
    "renderMarkdown",
    (text) =>
      page.renderMarkdown(text).map((node) => [node.tagName.toLowerCase(), node.className, node.textContent, node.querySelectorAll("b, script, img").length]),
    [
      ["# T\npara one\npara <b>two</b>", [["h3", "md-h", "T", 0], ["p", "md-p", "para one para <b>two</b>", 0]]],
      ["- **x** <img src=x>", [["ul", "md-list", "x <img src=x>", 0]]],
    ],
  );
  table(
    "mdInline",
    (line) => page.mdInline(line).map((piece) => (typeof piece === "string" ? piece : `${piece.tagName.toLowerCase()}:${piece.textContent}`)),
    [["a `b` **c** https://d.e", ["a ", "code:b", " ", "strong:c", " ", "a:https://d.e"]]],
  );

  const row = (runtime, fields) => ({ runtime, satisfied: true, inherited: false, support: "current", severity: "unknown", ...fields });
  const projects = [
    { path: "/u/dev/Beta", name: "Beta", runtimes: [row("node", { declared: "20.10.0", resolved: "20.10.0" })], days_since_commit: 5, active: true, risk: "ok" },
    { path: "/u/dev/alpha", name: "alpha", runtimes: [row("node", { declared: "20.9.0", resolved: "20.9.0" })], active: false, risk: "eol" },
    { path: "/u/work/gamma", name: "gamma", runtimes: [row("node", { declared: "22", satisfied: false }), row("pnpm", { declared: "9.0.0", resolved: "9.0.0" })], days_since_commit: 50, active: true, risk: "unresolved" },
    { path: "/u/work/delta", name: "delta", runtimes: [], days_since_commit: 1, active: true, risk: "vulnerable" },
    { path: "/u/work/eps", name: "eps", runtimes: [row("node", { declared: "18", resolved: "18.20.4" })], active: false, risk: "ok" },
  ];
  const names = (list) => list.map((project) => project.name);
  const filter = (fields) => ({ text: "", runtime: "", risk: "", activity: "", ...fields });

  table("filterProjects", (fields) => names(page.filterProjects(projects, filter(fields))), [
    [{}, ["Beta", "alpha", "gamma", "delta", "eps"]],
    [{ text: "WORK/" }, ["gamma", "delta", "eps"]],
    [{ text: "dev/a" }, ["alpha"]],
    [{ text: "beta" }, ["Beta"]],
    [{ runtime: "pnpm" }, ["gamma"]],
    [{ risk: "ok" }, ["Beta", "eps"]],
    [{ activity: "active" }, ["Beta", "gamma", "delta"]],
    [{ activity: "dormant" }, ["alpha", "eps"]],
    [{ runtime: "node", activity: "dormant", text: "eps" }, ["eps"]],
  ]);

  table("sortProjects", (sort) => names(page.sortProjects(projects, sort)), [
    [{ key: "risk", dir: 1 }, ["delta", "gamma", "alpha", "Beta", "eps"]],
    [{ key: "risk", dir: -1 }, ["Beta", "eps", "alpha", "gamma", "delta"]],
    [{ key: "name", dir: 1 }, ["alpha", "Beta", "delta", "eps", "gamma"]],
    [{ key: "name", dir: -1 }, ["gamma", "eps", "delta", "Beta", "alpha"]],
    // By version, not as text: 20.9.0 comes before 20.10.0; no node version first.
    [{ key: "node", dir: 1 }, ["gamma", "delta", "eps", "alpha", "Beta"]],
    [{ key: "node", dir: -1 }, ["Beta", "alpha", "eps", "gamma", "delta"]],
    // Projects without git sort last ascending and first descending.
    [{ key: "activity", dir: 1 }, ["delta", "Beta", "gamma", "alpha", "eps"]],
    [{ key: "activity", dir: -1 }, ["alpha", "eps", "gamma", "Beta", "delta"]],
  ]);

  table(
    "mergeGit",
    ([project, answer]) => {
      const copy = JSON.parse(JSON.stringify(project));
      const changed = page.mergeGit(copy, answer);
      return [changed, copy];
    },
    [
      [
        [{ name: "a", branch: "main", remote: "r", active: true }, { branch: "main", active: true }],
        [true, { name: "a", branch: "main", active: true }],
      ],
      [[{ name: "a", branch: "main", active: true }, { branch: "main", active: true }], [false, { name: "a", branch: "main", active: true }]],
      [
        [{ name: "a", active: false }, { branch: "dev", days_since_commit: 0, active: true }],
        [true, { name: "a", active: true, branch: "dev", days_since_commit: 0 }],
      ],
    ],
  );

  table("runtimeNote", page.runtimeNote, [
    [row("node", { declared: "22", satisfied: false }), { unresolved: true, note: " this project asks for 22, and no installed version matches" }],
    [row("node", { declared: "20", resolved: "20.9.0", source_kind: "global default" }), { note: " — the global default, because nothing here pins a version" }],
    [row("node", { declared: "20.9.0", resolved: "20.9.0", source_kind: ".nvmrc" }), { note: " — pinned exactly" }],
    [row("node", { declared: "lts", resolved: "22.11.0", source_kind: ".nvmrc" }), { note: " — highest installed version matching lts" }],
  ]);

  const installed = [
    { runtime: "node", version: "22.11.0" },
    { runtime: "node", version: "20.9.0" },
    { runtime: "pnpm", version: "9.0.0" },
    { runtime: "bun", version: "1.1.0" },
  ];
  table(
    "lockState",
    (rows) => {
      const result = page.lockState({ runtimes: rows }, installed);
      return [result.locked.map((r) => r.runtime), result.families, result.lockable];
    },
    [
      [[], [[], ["node", "pnpm", "bun"], ["node", "pnpm", "bun"]]],
      [
        [row("node", { source_kind: ".zavlinrc" }), row("bun", { source_kind: ".zavlinrc" }), row("pnpm", { source_kind: ".nvmrc" })],
        [["node", "bun"], ["node", "pnpm", "bun"], ["pnpm"]],
      ],
    ],
  );

  table("unlockToastText", ([removed, r]) => page.unlockToastText(removed, r), [
    [[["node", "bun"], row("node", { resolved: "20.9.0", source_kind: ".nvmrc" })], "Unlocked node, bun — now 20.9.0 from .nvmrc"],
    [[["node"], row("node", { declared: "22", satisfied: false })], "Unlocked node"],
    [[[], undefined], "Unlocked "],
  ]);

  table("scanToastText", ([summary, folder]) => page.scanToastText(summary, folder), [
    [[{ projects: 4, visited: 9, seconds: 0.0123 }, "~/dev"], "4 projects in ~/dev (0.01s)"],
    [[{ projects: 1, visited: 9, seconds: 2.5 }, "/u"], "1 projects in /u (2.50s)"],
    [[{ projects: 0, visited: 9, seconds: 1 }, "/u"], "No projects found in /u"],
  ]);

  const unread = (count) => Array.from({ length: count }, (_, i) => ({ path: `/u/${i}`, reason: "Permission denied" }));
  table("scanWarningText", (summary) => page.scanWarningText(summary), [
    [{ projects: 1, unread: [] }, null],
    [{ projects: 1 }, null],
    [{ projects: 1, unread: unread(1) }, "Could not read /u/0 (Permission denied); the projects registered below it were kept"],
    [
      { projects: 0, unread: unread(5) },
      "Could not read /u/0 (Permission denied), /u/1 (Permission denied), /u/2 (Permission denied), 2 more; the projects registered below them were kept",
    ],
  ]);

  table("supportText", page.supportText, [
    [{ state: "eol", days_since: 30 }, "EOL 30d ago"],
    [{ state: "eol-soon", days_left: 12 }, "EOL in 12d"],
    [{ state: "maintenance", days_left: 200 }, "security fixes only"],
    [{ state: "current" }, "in support"],
    [{ state: "unknown" }, "support unknown"],
    [{ state: "odd" }, "support unknown"],
  ]);

  table("timelineBar", page.timelineBar, [
    [{ state: "eol", days_left: -30 }, { width: 2, text: "ended 30d ago" }],
    [{ state: "maintenance", days_left: 731 }, { width: 100, text: "> 2 years" }],
    [{ state: "maintenance", days_left: 730 }, { width: 100, text: "730d left" }],
    [{ state: "eol-soon", days_left: 0 }, { width: 2, text: "0d left" }],
    [{ state: "maintenance", days_left: 365 }, { width: 50, text: "365d left" }],
    [{ state: "current" }, { width: 100, text: "in support" }],
    [{ state: "unknown" }, { width: 100, text: "support unknown" }],
  ]);

  table("headlineButtonLabel", page.headlineButtonLabel, [
    ["zv install node@20.18.1", "Install node@20.18.1"],
    ["zv install zv install x", "Install zv install x"],
  ]);

  table("worstSeverity", page.worstSeverity, [
    [[], "unknown"],
    [[{ severity: "unknown" }, { severity: "unknown" }], "unknown"],
    [[{ severity: "medium" }, { severity: "critical" }, { severity: "high" }], "critical"],
    [[{ severity: "low" }, { severity: "odd" }], "low"],
  ]);

  table("priorityTitle", page.priorityTitle, [
    ["active-and-vulnerable", "Active projects on a vulnerable runtime"],
    ["active-and-unsupported", "Active projects on an unsupported runtime"],
    ["critical-anywhere", "Critical vulnerabilities"],
    ["losing-support-soon", "Losing security support within 90 days"],
    ["dormant", "Dormant projects and unused versions"],
    ["something-new", "something-new"],
  ]);

  table(
    "groupFindings",
    (priorities) => page.groupFindings(priorities.map((priority, index) => ({ priority, version: String(index) }))).map((g) => [g.priority, g.findings.map((f) => f.version)]),
    [
      [[], []],
      [
        ["dormant", "critical-anywhere", "dormant", "x"],
        [
          ["dormant", ["0", "2"]],
          ["critical-anywhere", ["1"]],
          ["x", ["3"]],
        ],
      ],
    ],
  );

  table("findingProjectsText", page.findingProjectsText, [
    [{ projects: [], active_projects: 0, inherited_projects: 0 }, "no project uses it"],
    [{ projects: [{}, {}, {}], active_projects: 1, inherited_projects: 0 }, "1/3 active"],
    [{ projects: [{}, {}], active_projects: 2, inherited_projects: 2 }, "2/2 active · 2 inherit the default"],
  ]);

  table("specFromRecommendation", page.specFromRecommendation, [
    ["zv install node@20.18.1", "node@20.18.1"],
    ["  zv install node@22  ", "node@22"],
    ["bun@1.1.0", "bun@1.1.0"],
  ]);

  table("familyOfSpec", page.familyOfSpec, [
    ["node@20.18.1", "node"],
    ["pnpm", "pnpm"],
  ]);

  table("isAlreadyInstalledError", page.isAlreadyInstalledError, [
    ["node@20.18.1 is already installed at /h/.zavlin/runtimes/node/20.18.1", true],
    ["no node release matches `99`", false],
  ]);

  const release = (version, line, fields) => ({ version, line, security: false, installed: false, support: "current", eol: false, ...fields });
  table("releaseLines+lineLabel", (releases) => page.releaseLines(releases).map(page.lineLabel), [
    [[], []],
    [
      [
        release("20.1.0", "20.x", { lts: "Iron" }),
        release("20.0.0", "20.x"),
        release("18.2.0", "18.x", { lts: "Hydrogen", eol: true }),
        release("18.1.0", "18.x", { eol: true }),
        release("16.0.0", "16.x", { eol: true }),
        release("16.1.0", "16.x"),
      ],
      ["20.x · LTS Iron (2)", "18.x · LTS Hydrogen · end of life (2)", "16.x (2)"],
    ],
  ]);
  table("lineLabel", page.lineLabel, [[{ name: "18.x", count: 32, lts: "Hydrogen", eol: true }, "18.x · LTS Hydrogen · end of life (32)"]]);

  const sixty = Array.from({ length: 60 }, (_, i) => release(`1.${59 - i}.0`, i < 40 ? "1.x" : "0.x", i % 2 ? { lts: "X" } : {}));
  table(
    "pickerRows",
    (filters) => {
      const shown = page.pickerRows(sixty, filters);
      return [shown.rows.length, shown.matching, shown.more, shown.rows.length ? shown.rows[0].version : null];
    },
    [
      [{ family: "bun", ltsOnly: false, line: "" }, [25, 60, true, "1.59.0"]],
      [{ family: "bun", ltsOnly: false, line: "0.x" }, [20, 20, false, "1.19.0"]],
      [{ family: "bun", ltsOnly: true, line: "" }, [25, 60, true, "1.59.0"]],
      [{ family: "node", ltsOnly: true, line: "" }, [25, 30, true, "1.58.0"]],
      [{ family: "node", ltsOnly: true, line: "9.x" }, [0, 0, false, null]],
    ],
  );

  table("unusedSummary", page.unusedSummary, [
    [
      [
        { runtime: "node", version: "18.20.4", size_bytes: 1048576, path: "/a" },
        { runtime: "bun", version: "1.0.0", size_bytes: 419430, path: "/b" },
      ],
      { count: 2, megabytes: "1", items: ["node 18.20.4  (1.0 MB)", "bun 1.0.0  (409.6 KB)"] },
    ],
    [[{ runtime: "node", version: "1.0.0", size_bytes: 1700000, path: "/a" }], { count: 1, megabytes: "2", items: ["node 1.0.0  (1.6 MB)"] }],
  ]);

  table("shimsHelp", page.shimsHelp, [
    [undefined, "Checking…"],
    [{ shims_installed: false, configured: true, rc_file: "/h/.zshrc" }, "Not installed. Nothing resolves through zavlin until they are."],
    [{ shims_installed: true, configured: false, rc_file: "/h/.zshrc" }, "Installed, but /h/.zshrc does not put them on PATH yet."],
    [{ shims_installed: true, configured: true, rc_file: "/h/.zshrc" }, "Installed, and /h/.zshrc puts them on PATH."],
  ]);

  table("setupToastText", page.setupToastText, [
    [{ shims: 10, rc_file: "/h/.bashrc", rc_outcome: "added", installed_runtime: "node 22.11.0", needs_new_terminal: true }, "10 shims installed · /h/.bashrc added · node 22.11.0 installed"],
    [{ shims: 10, rc_file: "/h/.bashrc", rc_outcome: "unchanged", installed_runtime: null, needs_new_terminal: true }, "10 shims installed"],
    [{ shims: 10, rc_file: null, rc_outcome: null, installed_runtime: "node 22.11.0", needs_new_terminal: false }, "10 shims installed · node 22.11.0 installed"],
  ]);

  table("updateStatusFor", ([update, error]) => page.updateStatusFor(update, error), [
    [[null, null], "Not checked yet."],
    [[null, "offline"], "Could not check: offline"],
    [[{ available: true, version: "0.2.0", notes: null, current: "0.1.0" }, "offline"], "Could not check: offline"],
    [[{ available: true, version: "0.2.0", notes: null, current: "0.1.0" }, null], "Version 0.2.0 is available. You have 0.1.0."],
    [[{ available: false, version: null, notes: null, current: "0.1.0" }, null], "Up to date — version 0.1.0."],
  ]);

  table("splitUsage", page.splitUsage, [
    ["zv", { name: "zv", rest: "" }],
    ["zv ls", { name: "zv ls", rest: "" }],
    ["zv install <runtime>@<version>  [--force]", { name: "zv install", rest: "<runtime>@<version>  [--force]" }],
    ["zavlin setup", { name: "zavlin setup", rest: "" }],
  ]);

  const reference = [
    { group: "Runtimes", commands: [{ name: "install", usage: "zv install <spec>", summary: "Install a version", detail: "", examples: ["zv install secret-word"] }] },
    { group: "Projects", commands: [{ name: "scan", usage: "zv scan [dir]", summary: "Find projects", detail: "Walks **folders**", examples: [] }] },
  ];
  table("matchCommands", (filterText) => page.matchCommands(reference, filterText).map((g) => [g.group, g.commands.map((c) => c.name)]), [
    ["", [["Runtimes", ["install"]], ["Projects", ["scan"]]]],
    ["   ", [["Runtimes", ["install"]], ["Projects", ["scan"]]]],
    ["  FOLDERS ", [["Projects", ["scan"]]]],
    ["secret-word", []],
  ]);

  table("diagnosticsText", ([version, setup, data]) => page.diagnosticsText(version, setup, data), [
    [["0.1.0", undefined, {}], "zavlin 0.1.0\nprojects: 0\nruntimes: 0\nfindings: 0"],
    [
      ["0.1.0", { home: "/h/.zavlin", shims_installed: true, on_path: false }, { projects: [1, 2], runtimes: [1], audit: { findings: [1, 2, 3] } }],
      "zavlin 0.1.0\nhome: /h/.zavlin\nshims installed: true, on PATH: false\nprojects: 2\nruntimes: 1\nfindings: 3",
    ],
  ]);

  return failures;
}
