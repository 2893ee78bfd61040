#include "app/bridge/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace zavlin::gui {
namespace {

// Runs before any script of the page. Everything the bridge needs is captured here, so the page
// can neither read the key nor replace the functions the bridge calls.
constexpr std::string_view k_script_head = R"JS((() => {
  "use strict";
  if (window !== window.top || location.protocol !== "zavlin:" || location.host !== "app") return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.zavlin;
  if (!handler) return;
  const key = )JS";

constexpr std::string_view k_script_body = R"JS(;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  const freeze = Object.freeze;
  const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);

  // Every answer is an envelope: {"ok": value} resolves, {"error": text} rejects with the text.
  const request = (op, fields) =>
    post(Object.assign({ key, op }, fields)).then((text) => {
      const reply = parse(text);
      if (hasOwn(reply, "error")) throw reply.error;
      return reply.ok;
    });

  const listeners = new Map();
  window.addEventListener("zavlin-shell-event", (e) => {
    const { event, payload } = e.detail || {};
    for (const listener of (listeners.get(event) || []).slice()) {
      try {
        listener({ event, payload });
      } catch (error) {
        reportError(error);
      }
    }
  });
  const listen = (event, listener) => {
    if (typeof listener !== "function") return Promise.reject("the event handler is not a function");
    if (!listeners.has(event)) listeners.set(event, []);
    listeners.get(event).push(listener);
    return Promise.resolve(() => {
      const list = listeners.get(event) || [];
      const at = list.indexOf(listener);
      if (at >= 0) list.splice(at, 1);
    });
  };

  const currentWindow = freeze({
    setTheme: (theme) => request("window.setTheme", { theme: theme === undefined ? null : theme }),
  });
  const shell = freeze({
    core: freeze({
      invoke: (name, args) => request("invoke", { name, args: args === undefined ? {} : args }),
    }),
    event: freeze({ listen }),
    dialog: freeze({ open: (options) => request("dialog.open", { options: options || {} }) }),
    opener: freeze({ openUrl: (url) => request("opener.openUrl", { url }) }),
    app: freeze({ getVersion: () => request("app.getVersion", {}) }),
    window: freeze({ getCurrentWindow: () => currentWindow }),
  });
  Object.defineProperty(window, "__SHELL__", { value: shell, writable: false, configurable: false });
})();
)JS";

}  // namespace

std::string bridge_script(const InvokeKey& key) {
    std::string script(k_script_head);
    script += nlohmann::json(key.text()).dump();
    script += k_script_body;
    return script;
}

std::string_view event_delivery_body() {
    return R"JS(window.dispatchEvent(new CustomEvent("zavlin-shell-event", {
  detail: { event: name, payload: JSON.parse(payload) },
}));)JS";
}

}  // namespace zavlin::gui
