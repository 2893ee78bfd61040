/*
 * Produces the JavaScript for both sides of the bridge: a fixed script for the page's world, a
 * bridge-world script built around the invoke key, and a body that pushes one event to the page. A
 * call on `__SHELL__` dispatches "zavlin-bridge:request" with the text [id, op, fields]. The
 * bridge world adds the key and op, posts to the shell's handler, and answers with
 * "zavlin-bridge:answer" carrying [id, envelope]. The page then settles its pending promise by
 * that id. Events travel the other way in "zavlin-bridge:event" as [name, payload].
 */
#include "app/bridge/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace zavlin::gui {
namespace {

// The page's half: `window.__SHELL__`, which hands requests to the bridge world and takes its
// answers and events, all as JSON text in DOM events (the only values two worlds share).
// Everything it calls is taken before any script of the page runs, so the page can neither
// replace what the bridge does nor watch it.
constexpr std::string_view k_page_script = R"JS((() => {
  "use strict";
  if (window !== window.top || location.protocol !== "zavlin:" || location.host !== "app") return;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const hasOwn = uncurry(Object.prototype.hasOwnProperty);
  const listenTo = uncurry(EventTarget.prototype.addEventListener);
  const dispatch = uncurry(EventTarget.prototype.dispatchEvent);
  const detailOf = uncurry(Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get);
  const DetailEvent = CustomEvent;
  const PromiseOf = Promise;
  const resolved = Promise.resolve.bind(Promise);
  const rejected = Promise.reject.bind(Promise);
  const ListMap = Map;
  const mapGet = uncurry(Map.prototype.get);
  const mapSet = uncurry(Map.prototype.set);
  const mapDelete = uncurry(Map.prototype.delete);
  const push = uncurry(Array.prototype.push);
  const slice = uncurry(Array.prototype.slice);
  const indexOf = uncurry(Array.prototype.indexOf);
  const splice = uncurry(Array.prototype.splice);
  const report = typeof reportError === "function" ? reportError : () => {};

  // The JSON text an answer or event carries, read; nothing when it is none.
  const read = (e) => {
    try {
      return parse(detailOf(e));
    } catch (error) {
      return undefined;
    }
  };

  // Every answer is an envelope: {"ok": value} resolves, {"error": text} rejects with the text.
  let lastId = 0;
  const pending = new ListMap();
  listenTo(window, "zavlin-bridge:answer", (e) => {
    const answer = read(e);
    if (!answer) return;
    const call = mapGet(pending, answer[0]);
    if (!call) return;
    mapDelete(pending, answer[0]);
    const reply = answer[1];
    if (hasOwn(reply, "error")) call.reject(reply.error);
    else call.resolve(reply.ok);
  });
  // JSON would leave functions out without a word; a call that passes one is refused instead.
  const onlyData = (key, value) => {
    const type = typeof value;
    if (type === "function" || type === "symbol") throw new TypeError(`${type}s are not JSON`);
    return value;
  };
  const request = (op, fields, what) => new PromiseOf((resolve, reject) => {
    let text;
    try {
      text = stringify(fields, onlyData);
    } catch (error) {
      reject(`${what} cannot be sent to the app: ${error && error.message}`);
      return;
    }
    lastId += 1;
    mapSet(pending, lastId, { resolve, reject });
    const detail = `[${lastId},${stringify(op)},${text}]`;
    dispatch(window, new DetailEvent("zavlin-bridge:request", { detail }));
  });

  const listeners = new ListMap();
  listenTo(window, "zavlin-bridge:event", (e) => {
    const delivered = read(e);
    if (!delivered) return;
    const event = delivered[0];
    const payload = delivered[1];
    const list = slice(mapGet(listeners, event) || []);
    for (let at = 0; at < list.length; at += 1) {
      try {
        list[at]({ event, payload });
      } catch (error) {
        report(error);
      }
    }
  });
  const listen = (event, listener) => {
    if (typeof listener !== "function") return rejected("the event handler is not a function");
    const list = mapGet(listeners, event) || [];
    push(list, listener);
    mapSet(listeners, event, list);
    return resolved(() => {
      const at = indexOf(list, listener);
      if (at >= 0) splice(list, at, 1);
    });
  };

  const currentWindow = freeze({
    setTheme: (theme) =>
      request("window.setTheme", { theme: theme === undefined ? null : theme }, "the theme"),
  });
  const shell = freeze({
    core: freeze({
      invoke: (name, args) =>
        request("invoke", { name, args: args === undefined ? {} : args },
                `the arguments of ${name}`),
    }),
    event: freeze({ listen }),
    dialog: freeze({
      open: (options) => request("dialog.open", { options: options || {} }, "the dialog's options"),
    }),
    opener: freeze({ openUrl: (url) => request("opener.openUrl", { url }, "the address") }),
    app: freeze({ getVersion: () => request("app.getVersion", {}, "the request") }),
    window: freeze({ getCurrentWindow: () => currentWindow }),
  });
  defineProperty(window, "__SHELL__", { value: shell, writable: false, configurable: false });
})();
)JS";

// The bridge world's half: the only script that can reach the shell's message handler, and the
// only one that knows the key. Runs in the top frame alone, where no page script can reach it.
constexpr std::string_view k_bridge_head = R"JS((() => {
  "use strict";
  if (window !== window.top || location.protocol !== "zavlin:" || location.host !== "app") return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.zavlin;
  if (!handler) return;
  const key = )JS";

// The opening semicolon ends the `const key = …` statement that bridge_world_script splices
// between head and body. `{ ...fields, key, op }` puts key and op last, so a page field named
// "key" or "op" is overwritten. A request whose text is not JSON or lacks a numeric id gets no
// answer at all. One whose fields are not a plain object is answered with an error. The handler's
// reply is parsed as JSON and passed on as the envelope.
constexpr std::string_view k_bridge_body = R"JS(;
  const answer = (id, reply) =>
    window.dispatchEvent(new CustomEvent("zavlin-bridge:answer", {
      detail: JSON.stringify([id, reply]),
    }));
  window.addEventListener("zavlin-bridge:request", (e) => {
    let request;
    try {
      request = JSON.parse(e.detail);
    } catch (error) {
      return;
    }
    if (!Array.isArray(request) || typeof request[0] !== "number") return;
    const [id, op, fields] = request;
    if (typeof fields !== "object" || fields === null || Array.isArray(fields)) {
      answer(id, { error: "malformed bridge request: not an object" });
      return;
    }
    handler.postMessage({ ...fields, key, op }).then(
      (reply) => answer(id, JSON.parse(reply)),
      (error) => answer(id, { error: String(error) }));
  });
})();
)JS";

}  // namespace

// Holds no key, so the same text serves every start.
std::string page_bridge_script() {
    return std::string(k_page_script);
}

// The key goes in as a JSON string literal, quoted and escaped by nlohmann::json, which JavaScript
// also reads as a string: the 20-character key becomes 22 characters with its two quotes.
std::string bridge_world_script(const InvokeKey& key) {
    std::string script(k_bridge_head);
    script += nlohmann::json(key.text()).dump();
    script += k_bridge_body;
    return script;
}

std::string_view event_delivery_body() {
    return R"JS(window.dispatchEvent(new CustomEvent("zavlin-bridge:event", {
  detail: `[${JSON.stringify(name)},${payload}]`,
}));)JS";
}

}  // namespace zavlin::gui
