// The page's pure helpers: records in, plain values out. Nothing here touches the page, the
// state or the bridge, so each can be tested by a table of cases (gui/tests/ui).

// Two years of runway is as far as the support timeline looks.
const TIMELINE_DAYS = 730;
// The newest releases the install picker lists before it asks for a line.
const RECENT_VERSIONS = 25;
// Sorting by activity puts projects without a commit date last.
const NO_COMMIT_DAYS = 1000000000;

const RISK_RANK = { vulnerable: 3, unresolved: 2, eol: 1, ok: 0 };
const SEVERITY_RANK = { critical: 4, high: 3, medium: 2, low: 1, unknown: 0 };

export function riskRank(risk) {
  return RISK_RANK[risk] || 0;
}

function severityRank(severity) {
  return SEVERITY_RANK[severity] || 0;
}

export function humanSize(bytes) {
  const units = ["B", "KB", "MB", "GB"];
  let value = Number(bytes) || 0;
  if (value < 1024) return `${value} B`;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)} ${units[unit]}`;
}

// What the progress panel shows for one progress payload.
export function progressView(payload) {
  const p = payload || {};
  if (p.done === true) return { hidden: true };
  const label = p.label || "Downloading";
  if (typeof p.total === "number" && p.total !== 0) {
    const downloaded = Number(p.downloaded) || 0;
    return {
      hidden: false,
      label,
      percent: Math.min(100, (downloaded / p.total) * 100),
      right: `${humanSize(downloaded)} / ${humanSize(p.total)}`,
    };
  }
  return {
    hidden: false,
    label,
    percent: null,
    right: typeof p.downloaded === "number" ? humanSize(p.downloaded) : "",
  };
}

// The status chip for a setup status: null when it stays hidden.
export function statusChipFor(setup) {
  if (!setup || (setup.shims_installed && setup.configured)) return null;
  if (setup.shims_installed) {
    return {
      label: "Shell not set up",
      title: `The shims are installed, but ${setup.rc_file} does not put them on PATH.`,
    };
  }
  return {
    label: "Terminal not using zavlin",
    title: "Your terminal still picks its own Node. Set up zavlin so these versions apply there too.",
  };
}

// Markdown subset: the blocks of a text, as plain records.
export function mdBlocks(text) {
  const blocks = [];
  let paragraph = null;
  let list = null;
  const closeParagraph = () => {
    if (paragraph) blocks.push({ type: "p", text: paragraph.join(" ") });
    paragraph = null;
  };
  const closeList = () => {
    if (list) blocks.push({ type: "list", items: list });
    list = null;
  };
  for (const raw of String(text).split("\n")) {
    const line = raw.replace(/\s+$/, "");
    if (line === "") {
      closeParagraph();
      closeList();
      continue;
    }
    const heading = /^(#{1,4})\s+(.*)$/.exec(line);
    if (heading) {
      closeParagraph();
      closeList();
      blocks.push({ type: "h", level: Math.min(heading[1].length + 2, 6), text: heading[2] });
      continue;
    }
    const item = /^[-*]\s+(.*)$/.exec(line);
    if (item) {
      closeParagraph();
      if (!list) list = [];
      list.push(item[1]);
      continue;
    }
    closeList();
    if (!paragraph) paragraph = [];
    paragraph.push(line);
  }
  closeParagraph();
  closeList();
  return blocks;
}

// Markdown subset: the pieces of one line, left to right.
export function mdPieces(line) {
  const pieces = [];
  const pattern = /\*\*([^*]+)\*\*|`([^`]+)`|(https?:\/\/[^\s)]+)/g;
  let at = 0;
  let match;
  while ((match = pattern.exec(line)) !== null) {
    if (match.index > at) pieces.push({ type: "text", text: line.slice(at, match.index) });
    if (match[1] !== undefined) pieces.push({ type: "bold", text: match[1] });
    else if (match[2] !== undefined) pieces.push({ type: "code", text: match[2] });
    else pieces.push({ type: "link", text: match[3] });
    at = pattern.lastIndex;
  }
  if (at < line.length) pieces.push({ type: "text", text: line.slice(at) });
  return pieces;
}

function compareText(a, b) {
  if (a < b) return -1;
  return a > b ? 1 : 0;
}

// major.minor.patch with optional pre-release and build parts.
function parseVersion(text) {
  const match = /^v?(\d+)(?:\.(\d+))?(?:\.(\d+))?(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$/.exec(text);
  if (!match) return null;
  return {
    numbers: [match[1], match[2] || "0", match[3] || "0"].map(Number),
    pre: match[4] ? match[4].split(".") : [],
  };
}

function comparePreRelease(a, b) {
  if (a.length === 0 || b.length === 0) return (a.length === 0 ? 1 : 0) - (b.length === 0 ? 1 : 0);
  for (let i = 0; i < Math.min(a.length, b.length); i += 1) {
    const aNumeric = /^\d+$/.test(a[i]);
    const bNumeric = /^\d+$/.test(b[i]);
    let order;
    if (aNumeric && bNumeric) order = Number(a[i]) - Number(b[i]);
    else if (aNumeric !== bNumeric) order = aNumeric ? -1 : 1;
    else order = compareText(a[i], b[i]);
    if (order !== 0) return Math.sign(order);
  }
  return Math.sign(a.length - b.length);
}

// Orders version texts by semantic version (20.9.0 before 20.10.0). An
// empty or unreadable text sorts before every version.
export function compareVersions(a, b) {
  const left = parseVersion(a || "");
  const right = parseVersion(b || "");
  if (!left || !right) {
    if (left) return 1;
    if (right) return -1;
    return compareText(a || "", b || "");
  }
  for (let i = 0; i < 3; i += 1) {
    if (left.numbers[i] !== right.numbers[i]) return left.numbers[i] < right.numbers[i] ? -1 : 1;
  }
  return comparePreRelease(left.pre, right.pre);
}

export function nodeOf(project) {
  return (project.runtimes || []).find((row) => row.runtime === "node");
}

export function filterProjects(projects, filter) {
  const text = (filter.text || "").toLowerCase();
  return projects.filter(
    (project) =>
      (!text || `${project.name} ${project.path}`.toLowerCase().includes(text)) &&
      (!filter.runtime || (project.runtimes || []).some((row) => row.runtime === filter.runtime)) &&
      (!filter.risk || project.risk === filter.risk) &&
      (!filter.activity || project.active === (filter.activity === "active")),
  );
}

function compareProjects(a, b, key) {
  if (key === "name") return compareText(a.name.toLowerCase(), b.name.toLowerCase());
  if (key === "node") {
    const nodeA = nodeOf(a);
    const nodeB = nodeOf(b);
    return compareVersions((nodeA && nodeA.resolved) || "", (nodeB && nodeB.resolved) || "");
  }
  if (key === "activity") {
    const daysA = typeof a.days_since_commit === "number" ? a.days_since_commit : NO_COMMIT_DAYS;
    const daysB = typeof b.days_since_commit === "number" ? b.days_since_commit : NO_COMMIT_DAYS;
    return Math.sign(daysA - daysB);
  }
  return riskRank(b.risk) - riskRank(a.risk);
}

// Sorts a copy; projects that compare equal keep the command's order.
export function sortProjects(projects, sort) {
  return projects
    .map((project, index) => [project, index])
    .sort(([a, indexA], [b, indexB]) => compareProjects(a, b, sort.key) * sort.dir || indexA - indexB)
    .map(([project]) => project);
}

const GIT_KEYS = ["branch", "remote", "last_commit", "last_commit_subject", "last_commit_author", "days_since_commit", "active"];

// Copies a git answer into a project record; a key missing from the answer
// clears the project's value. Returns whether anything changed.
export function mergeGit(project, answer) {
  let changed = false;
  for (const key of GIT_KEYS) {
    if (Object.prototype.hasOwnProperty.call(answer, key)) {
      if (project[key] !== answer[key]) {
        project[key] = answer[key];
        changed = true;
      }
    } else if (Object.prototype.hasOwnProperty.call(project, key)) {
      delete project[key];
      changed = true;
    }
  }
  return changed;
}

// How one runtime row of a project resolves, in words.
export function runtimeNote(row) {
  if (!row.satisfied) return { unresolved: true, note: ` this project asks for ${row.declared}, and no installed version matches` };
  if (row.source_kind === "global default") return { note: " — the global default, because nothing here pins a version" };
  if (row.declared === row.resolved) return { note: " — pinned exactly" };
  return { note: ` — highest installed version matching ${row.declared}` };
}

// Which runtimes of a project are locked by .zavlinrc and which installed
// families could still be locked.
export function lockState(project, installed) {
  const locked = (project.runtimes || []).filter((row) => row.source_kind === ".zavlinrc");
  const families = [];
  for (const runtime of installed || []) {
    if (!families.includes(runtime.runtime)) families.push(runtime.runtime);
  }
  const lockable = families.filter((family) => !locked.some((row) => row.runtime === family));
  return { locked, families, lockable };
}

export function unlockToastText(removed, row) {
  const names = (removed || []).join(", ");
  return row && row.resolved ? `Unlocked ${names} — now ${row.resolved} from ${row.source_kind}` : `Unlocked ${names}`;
}

export function scanToastText(summary, folder) {
  return summary && summary.projects
    ? `${summary.projects} projects in ${folder} (${Number(summary.seconds).toFixed(2)}s)`
    : `No projects found in ${folder}`;
}

// The warning after a scan that could not read some folders, naming the first few; null when it
// read them all.
export function scanWarningText(summary) {
  const unread = (summary && summary.unread) || [];
  if (unread.length === 0) return null;
  const shown = unread.slice(0, 3).map((folder) => `${folder.path} (${folder.reason})`);
  if (unread.length > shown.length) shown.push(`${unread.length - shown.length} more`);
  const below = unread.length === 1 ? "it were" : "them were";
  return `Could not read ${shown.join(", ")}; the projects registered below ${below} kept`;
}

export function supportText(support) {
  const s = support || {};
  if (s.state === "eol") return `EOL ${s.days_since}d ago`;
  if (s.state === "eol-soon") return `EOL in ${s.days_left}d`;
  if (s.state === "maintenance") return "security fixes only";
  if (s.state === "current") return "in support";
  return "support unknown";
}

// The bar of one support timeline entry: its width in percent and its text.
export function timelineBar(entry) {
  const days = entry.days_left;
  if (typeof days !== "number") return { width: 100, text: supportText({ state: entry.state }) };
  const width = Math.max(2, (Math.min(Math.max(days, 0), TIMELINE_DAYS) / TIMELINE_DAYS) * 100);
  let text = `${days}d left`;
  if (days < 0) text = `ended ${-days}d ago`;
  else if (days > TIMELINE_DAYS) text = "> 2 years";
  return { width, text };
}

export function headlineButtonLabel(command) {
  return command.replace("zv install ", "Install ");
}

export function worstSeverity(advisories) {
  let worst = "unknown";
  for (const advisory of advisories || []) {
    if (severityRank(advisory.severity) > severityRank(worst)) worst = advisory.severity;
  }
  return worst;
}

const PRIORITY_TITLES = {
  "active-and-vulnerable": "Active projects on a vulnerable runtime",
  "active-and-unsupported": "Active projects on an unsupported runtime",
  "critical-anywhere": "Critical vulnerabilities",
  "losing-support-soon": "Losing security support within 90 days",
  dormant: "Dormant projects and unused versions",
};

export function priorityTitle(priority) {
  return Object.prototype.hasOwnProperty.call(PRIORITY_TITLES, priority) ? PRIORITY_TITLES[priority] : String(priority);
}

// Findings grouped by priority, groups in the order of their first finding.
export function groupFindings(findings) {
  const groups = [];
  for (const finding of findings || []) {
    let group = groups.find((g) => g.priority === finding.priority);
    if (!group) {
      group = { priority: finding.priority, title: priorityTitle(finding.priority), findings: [] };
      groups.push(group);
    }
    group.findings.push(finding);
  }
  return groups;
}

export function findingProjectsText(finding) {
  const projects = finding.projects || [];
  if (projects.length === 0) return "no project uses it";
  const inherited = finding.inherited_projects > 0 ? ` · ${finding.inherited_projects} inherit the default` : "";
  return `${finding.active_projects}/${projects.length} active${inherited}`;
}

// "zv install node@20.18.1" → "node@20.18.1".
export function specFromRecommendation(recommendation) {
  const text = String(recommendation).trim();
  return (text.startsWith("zv install ") ? text.slice("zv install ".length) : text).trim();
}

export function familyOfSpec(spec) {
  const at = String(spec).indexOf("@");
  return (at < 0 ? String(spec) : String(spec).slice(0, at)).trim().toLowerCase();
}

export function isAlreadyInstalledError(text) {
  return / is already installed at /.test(String(text));
}

// Release lines of a family's list, newest first: name, count, LTS
// codename, and whether every release in it is past end of life.
export function releaseLines(releases) {
  const lines = [];
  const byName = new Map();
  for (const release of releases || []) {
    let line = byName.get(release.line);
    if (!line) {
      line = { name: release.line, count: 0, lts: null, eol: true };
      byName.set(release.line, line);
      lines.push(line);
    }
    line.count += 1;
    if (!line.lts && release.lts) line.lts = release.lts;
    if (!release.eol) line.eol = false;
  }
  return lines;
}

export function lineLabel(line) {
  return `${line.name}${line.lts ? ` · LTS ${line.lts}` : ""}${line.eol ? " · end of life" : ""} (${line.count})`;
}

// The picker's rows for a family's list under its filters.
export function pickerRows(releases, { family, ltsOnly, line }) {
  const matching = (releases || []).filter(
    (release) => (!ltsOnly || family !== "node" || Boolean(release.lts)) && (!line || release.line === line),
  );
  const rows = line ? matching : matching.slice(0, RECENT_VERSIONS);
  return { rows, matching: matching.length, more: !line && matching.length > rows.length };
}

// What the "Remove unused" confirmation lists.
export function unusedSummary(unused) {
  const total = unused.reduce((sum, item) => sum + (Number(item.size_bytes) || 0), 0);
  return {
    count: unused.length,
    megabytes: (total / 1048576).toFixed(0),
    items: unused.map((item) => `${item.runtime} ${item.version}  (${humanSize(item.size_bytes)})`),
  };
}

export function shimsHelp(setup) {
  if (!setup) return "Checking…";
  if (!setup.shims_installed) return "Not installed. Nothing resolves through zavlin until they are.";
  if (!setup.configured) return `Installed, but ${setup.rc_file} does not put them on PATH yet.`;
  return `Installed, and ${setup.rc_file} puts them on PATH.`;
}

export function setupToastText(result) {
  const parts = [`${result.shims} shims installed`];
  if (result.rc_outcome && result.rc_outcome !== "unchanged") parts.push(`${result.rc_file} ${result.rc_outcome}`);
  if (result.installed_runtime) parts.push(`${result.installed_runtime} installed`);
  return parts.join(" · ");
}

export function updateStatusFor(update, error) {
  if (error !== null && error !== undefined) return `Could not check: ${error}`;
  if (!update) return "Not checked yet.";
  if (update.available) return `Version ${update.version} is available. You have ${update.current}.`;
  return `Up to date — version ${update.current}.`;
}

// The command reference's name and argument shape of one usage text.
export function splitUsage(usage) {
  const match = /^zv (\S+)(?:\s+([\s\S]*))?$/.exec(usage);
  if (!match) return { name: usage, rest: "" };
  return { name: `zv ${match[1]}`, rest: match[2] || "" };
}

export function matchCommands(reference, filter) {
  const needle = String(filter || "").trim().toLowerCase();
  return (reference || [])
    .map((group) => ({
      group: group.group,
      commands: (group.commands || []).filter(
        (command) => !needle || `${command.name} ${command.usage} ${command.summary} ${command.detail}`.toLowerCase().includes(needle),
      ),
    }))
    .filter((group) => group.commands.length > 0);
}

export function diagnosticsText(version, setup, data) {
  const lines = [`zavlin ${version}`];
  if (setup) lines.push(`home: ${setup.home}`, `shims installed: ${setup.shims_installed}, on PATH: ${setup.on_path}`);
  lines.push(
    `projects: ${data.projects ? data.projects.length : 0}`,
    `runtimes: ${data.runtimes ? data.runtimes.length : 0}`,
    `findings: ${data.audit && data.audit.findings ? data.audit.findings.length : 0}`,
  );
  return lines.filter((line) => line !== "").join("\n");
}
