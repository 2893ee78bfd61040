/*
 * Writes a support state as a JSON object holding its state name, plus days_left for Maintenance
 * and EolSoon or days_since for Eol; the other states get the name alone.
 */
#include "security/security_json.hpp"

namespace zavlin {

nlohmann::ordered_json JsonCodec<SupportState>::write(const SupportState& state) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["state"] = support_state_name(state);
    if (const auto* maintenance = state.get_if<SupportState::Maintenance>())
        object["days_left"] = maintenance->days_left;
    else if (const auto* soon = state.get_if<SupportState::EolSoon>())
        object["days_left"] = soon->days_left;
    else if (const auto* eol = state.get_if<SupportState::Eol>())
        object["days_since"] = eol->days_since;
    return object;
}

}  // namespace zavlin
