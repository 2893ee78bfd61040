// Building elements. Text from a record always goes in as text, never as markup.

export function $(id) {
  return document.getElementById(id);
}

// Appends children: lists are flattened one level, null, undefined and false are skipped, nodes
// go in as they are and anything else as text.
export function add(node, ...children) {
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : String(child));
  }
  return node;
}

// Builds an element. An attribute that is null, undefined or false is left out; "class" sets the
// class list, "on…" adds a listener, true sets an empty attribute.
export function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    if (value === null || value === undefined || value === false) continue;
    if (name === "class") node.className = value;
    else if (name.startsWith("on")) node.addEventListener(name.slice(2), value);
    else if (value === true) node.setAttribute(name, "");
    else node.setAttribute(name, value);
  }
  return add(node, ...children);
}

export function badge(kind, text) {
  return el("span", { class: `badge ${kind}` }, text);
}

// A button in the page's style. `kind` adds its modifiers ("primary", "small danger"), `focus` is
// its focus key, and any other attribute goes on as el() takes it.
export function button(label, onclick, { kind = "", focus = null, ...attributes } = {}) {
  return el("button", { class: kind ? `btn ${kind}` : "btn", type: "button", "data-focus": focus, ...attributes, onclick }, label);
}

export function code(text) {
  return el("code", { class: "mono" }, text);
}

export function heading(text, lead) {
  return lead ? [el("h1", {}, text), el("p", { class: "sub" }, lead)] : [el("h1", {}, text)];
}

// A drop-down of [value, label] pairs; the chosen value goes to `onchange`.
export function select(value, options, onchange, focusKey) {
  return el(
    "select",
    { "data-focus": focusKey, onchange: (event) => onchange(event.target.value) },
    options.map(([optionValue, label]) => el("option", { value: optionValue, selected: optionValue === value }, label)),
  );
}

// A card of grey shimmering rows that stands in for a record not read yet.
export function skeleton(rows = 6) {
  const bar = (width) => el("div", { class: "sk-cell" }, el("div", { class: `sk-bar sk-${width}` }));
  const lines = [];
  for (let i = 0; i < rows; i += 1) {
    lines.push(el("div", { class: "sk-row" }, bar(70), bar(100), bar(60), bar(40)));
  }
  return el("div", { class: "card skeleton", role: "status", "aria-label": "Loading" }, lines);
}

export function pending(root, rows) {
  add(root, skeleton(rows));
}
