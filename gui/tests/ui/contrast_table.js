// The contrast of the page's text classes against the surfaces they sit on, computed in the real
// page from the stylesheet's computed colours, in the light and the dark theme.
//
// A WebDriver client sends this file's text followed by "return contrastTable();" as the body
// of an Execute Script request. contrastTable() draws one sample of each text class in the
// context it appears in, reads the text colour and the first opaque background behind it (a
// translucent one is blended over what lies beneath), and answers rows of
// [theme, sample, ratio] with the WCAG contrast ratio. The page's theme is put back at the end.
// This file is not one of the page's assets and is never shipped.

function contrastTable() {
  // [sample name, markup of its context, selector of the text element inside it]
  const samples = [
    ["body text", "<p>x</p>", "p"],
    [".sub", '<p class="sub">x</p>', ".sub"],
    [".muted", '<span class="muted">x</span>', ".muted"],
    [".help", '<div class="help">x</div>', ".help"],
    [".faint", '<span class="faint">x</span>', ".faint"],
    [".hint", '<p class="hint">x</p>', ".hint"],
    [".footnote", '<div class="footnote"><p>x</p></div>', ".footnote p"],
    ["card .faint", '<div class="card"><span class="faint">x</span></div>', ".faint"],
    ["card .help", '<div class="card"><div class="help">x</div></div>', ".help"],
    ["card a", '<div class="card"><a href="#">x</a></div>', "a"],
    ["card code", '<div class="card"><code class="mono">x</code></div>', "code"],
    ["th", '<div class="card table-card"><table><thead><tr><th>x</th></tr></thead></table></div>', "th"],
    ["th.sortable", '<div class="card table-card"><table><thead><tr><th class="sortable"><button>x</button></th></tr></thead></table></div>', "button"],
    ["td .path", '<div class="card table-card"><table><tbody><tr class="clickable"><td><div class="path">x</div></td></tr></tbody></table></div>', ".path"],
    ["open row .path", '<div class="card table-card"><table><tbody><tr class="clickable open"><td><div class="path">x</div></td></tr></tbody></table></div>', ".path"],
    ["detail .detail-source", '<table><tbody><tr class="detail"><td><div class="detail-source">x</div></td></tr></tbody></table>', ".detail-source"],
    ["detail .detail-note", '<table><tbody><tr class="detail"><td><p class="detail-note">x</p></td></tr></tbody></table>', ".detail-note"],
    ["detail .detail-title", '<table><tbody><tr class="detail"><td><div class="detail-title">x</div></td></tr></tbody></table>', ".detail-title"],
    ["detail dt", '<table><tbody><tr class="detail"><td><dl class="detail-grid"><dt>x</dt></dl></td></tr></tbody></table>', "dt"],
    ["detail .lock-state", '<table><tbody><tr class="detail"><td><span class="lock-state">x</span></td></tr></tbody></table>', ".lock-state"],
    [".kv dt", '<div class="card"><dl class="kv"><dt>x</dt></dl></div>', "dt"],
    [".tl-right", '<div class="card"><div class="tl-right">x</div></div>', ".tl-right"],
    [".stat .l", '<div class="card stat"><div class="l">x</div></div>', ".l"],
    [".stat.danger .n", '<div class="card stat danger"><div class="n">1</div></div>', ".n"],
    [".stat.warn .n", '<div class="card stat warn"><div class="n">1</div></div>', ".n"],
    [".btn", '<button class="btn">x</button>', ".btn"],
    [".btn.primary", '<button class="btn primary">x</button>', ".btn"],
    [".btn.danger", '<button class="btn danger">x</button>', ".btn"],
    [".segmented pressed", '<div class="segmented"><button aria-pressed="true">x</button></div>', "button"],
    [".segmented", '<div class="segmented"><button aria-pressed="false">x</button></div>', "button"],
    [".picker pressed", '<div class="card picker"><div class="families"><button class="btn" aria-pressed="true">x</button></div></div>', "button"],
    [".banner .help", '<div class="banner"><div class="help">x</div></div>', ".help"],
    [".banner.update .help", '<div class="banner update"><div class="help">x</div></div>', ".help"],
    [".headline.critical", '<div class="card headline critical"><p>x</p></div>', "p"],
    [".headline.high", '<div class="card headline high"><p>x</p></div>', "p"],
    [".headline.medium", '<div class="card headline medium"><p>x</p></div>', "p"],
    [".headline.ok", '<div class="card headline ok"><p>x</p></div>', "p"],
    [".cmd-name", '<div class="card cmd-list"><span class="cmd-name">x</span></div>', ".cmd-name"],
    [".cmd-args", '<div class="card cmd-list"><span class="cmd-args">x</span></div>', ".cmd-args"],
    [".cmd-summary", '<div class="card cmd-list"><span class="cmd-summary">x</span></div>', ".cmd-summary"],
    [".cmd-example .cmd-prompt", '<div class="card"><button class="cmd-example"><span class="cmd-prompt">$</span></button></div>', ".cmd-prompt"],
    [".cmd-example .cmd-text", '<div class="card"><button class="cmd-example"><span class="cmd-text">x</span></button></div>', ".cmd-text"],
    [".affected-path", '<div class="card finding"><span class="affected-path">x</span></div>', ".affected-path"],
    [".modal .body", '<div class="modal"><div class="body">x</div></div>', ".body"],
    [".modal .items", '<div class="modal"><ul class="items mono"><li>x</li></ul></div>', "li"],
    [".block", '<div class="modal"><pre class="block">x</pre></div>', ".block"],
  ];
  for (const kind of ["critical", "high", "medium", "low", "unknown", "ok", "current", "eol", "eol-soon", "maintenance", "unresolved"]) {
    samples.push([`.badge.${kind}`, `<div class="card"><span class="badge ${kind}">x</span></div>`, ".badge"]);
  }
  // Elements of the page itself: [sample name, selector, classes added while measured].
  const fixed = [
    ["nav button", "nav button[aria-current='false']", ""],
    ["nav button current", "nav button[aria-current='true']", ""],
    [".pill", "#nav-projects", "pill"],
    [".pill.danger", "#nav-risk", "pill danger"],
    [".status-chip.warn", "#side-status", "status-chip warn"],
    ["#app-foot", "#app-foot", ""],
    ["#toast", "#toast", ""],
    ["#toast.error", "#toast", "error"],
    ["#p-label", "#p-label", ""],
    ["#p-right", "#p-right", ""],
  ];

  const channels = (text) => {
    const numbers = (text.match(/[\d.]+/g) || []).map(Number);
    return { rgb: numbers.slice(0, 3), alpha: numbers.length > 3 ? numbers[3] : 1 };
  };
  const blend = (top, below) => top.rgb.map((value, i) => value * top.alpha + below[i] * (1 - top.alpha));
  // The colour behind `node`: its backgrounds up to the first opaque one, blended.
  const background = (node) => {
    const layers = [];
    for (let at = node; at; at = at.parentElement) {
      const colour = channels(getComputedStyle(at).backgroundColor);
      if (colour.alpha === 0) continue;
      layers.push(colour);
      if (colour.alpha === 1) break;
    }
    let rgb = [255, 255, 255];
    for (const layer of layers.reverse()) rgb = blend(layer, rgb);
    return rgb;
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((value) => {
      const c = value / 255;
      return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (node) => {
    const text = channels(getComputedStyle(node).color);
    const behind = background(node);
    const [a, b] = [luminance(blend(text, behind)), luminance(behind)];
    return Math.round(((Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)) * 100) / 100;
  };

  const root = document.documentElement;
  const theme = root.getAttribute("data-theme");
  const view = document.getElementById("view");
  const rows = [];
  try {
    for (const name of ["light", "dark"]) {
      root.setAttribute("data-theme", name);
      const sandbox = document.createElement("div");
      view.append(sandbox);
      for (const [sample, markup, selector] of samples) {
        sandbox.innerHTML = markup;
        rows.push([name, sample, ratio(sandbox.querySelector(selector))]);
      }
      sandbox.remove();
      for (const [sample, selector, classes] of fixed) {
        const node = document.querySelector(selector);
        const before = node.className;
        if (classes) node.className = `${before} ${classes}`;
        rows.push([name, sample, ratio(node)]);
        node.className = before;
      }
    }
  } finally {
    if (theme === null) root.removeAttribute("data-theme");
    else root.setAttribute("data-theme", theme);
  }
  return rows;
}
