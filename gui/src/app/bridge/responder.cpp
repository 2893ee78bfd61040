/*
 * Every Responder copy shares one State through a shared_ptr. The first answer flips an atomic
 * flag and is delivered, and later answers are dropped. The State's destructor runs when the last
 * copy goes and sends a rejection if nothing was delivered. The envelope helpers write {"ok":…}
 * and {"error":…} text.
 */
#include "app/bridge/responder.hpp"

#include <fmt/format.h>

namespace zavlin::gui {
namespace {

// Text that is not valid UTF-8 is replaced rather than failing the whole answer.
std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

struct Responder::State {
    State(std::string command_name, Deliver deliver_envelope)
        : command(std::move(command_name)), deliver(std::move(deliver_envelope)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::string command;
    Deliver deliver;
    std::atomic<bool> answered{false};

    void answer(std::string envelope) {
        // exchange returns the old value, so exactly one caller, racing or not, sees false and
        // delivers.
        if (answered.exchange(true)) return;
        deliver(std::move(envelope));
    }
    // When an answer was already given, answer() returns early and this sends nothing.
    ~State() { answer(error_envelope(fmt::format("command {} ended without an answer", command))); }
};

Responder::Responder(std::string command, Deliver deliver)
    : m_state(std::make_shared<State>(std::move(command), std::move(deliver))) {}

void Responder::resolve(const nlohmann::json& value) const {
    m_state->answer(success_envelope(value));
}

void Responder::resolve_json_text(const std::string& json_text) const {
    m_state->answer(success_envelope_of_text(json_text));
}

void Responder::reject(const std::string& text) const {
    m_state->answer(error_envelope(text));
}

bool Responder::answered() const {
    return m_state->answered.load();
}

std::string success_envelope(const nlohmann::json& value) {
    return dump(nlohmann::json{{"ok", value}});
}

std::string success_envelope_of_text(const std::string& json_text) {
    // The text is spliced in unparsed, so it must be valid JSON; its key order survives as
    // written.
    return "{\"ok\":" + json_text + "}";
}

std::string error_envelope(const std::string& text) {
    return dump(nlohmann::json{{"error", text}});
}

}  // namespace zavlin::gui
