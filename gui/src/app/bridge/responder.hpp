#pragma once
// Responder: the one-shot answer to a page's `core.invoke` call.
//
// The page's promise resolves with the JSON value of `resolve`, or rejects with the plain text
// of `reject`. A responder may be copied and answered from any thread; the first answer wins and
// reaches the page through the main loop, later ones are dropped. A request whose last responder
// is destroyed unanswered is rejected, so the page's promise never hangs.

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace zavlin::gui {

class Responder {
public:
    // Hands the envelope text ({"ok":…} or {"error":"…"}) to the page; safe on any thread.
    using Deliver = std::function<void(std::string envelope)>;

    // A responder for the request named `command`.
    Responder(std::string command, Deliver deliver);

    void resolve(const nlohmann::json& value) const;
    // Resolves with a value already written as compact JSON text, whose key order is kept.
    void resolve_json_text(const std::string& json_text) const;
    void reject(const std::string& text) const;

    // Whether some copy has answered already.
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The envelopes the page's bridge script unpacks.
std::string success_envelope(const nlohmann::json& value);
std::string success_envelope_of_text(const std::string& json_text);
std::string error_envelope(const std::string& text);

}  // namespace zavlin::gui
