#include "view/check.hpp"

namespace zavlin {

void push_check(std::vector<Check>& checks, std::string_view id, bool ok, std::string_view label,
                std::string detail, std::optional<std::string_view> fix) {
    checks.push_back(Check{id, ok, label, std::move(detail), fix});
}

nlohmann::ordered_json JsonCodec<Check>::write(const Check& check) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["id"] = check.id;
    object["ok"] = check.ok;
    object["label"] = check.label;
    object["detail"] = check.detail;
    if (check.fix) object["fix"] = *check.fix;
    return object;
}

}  // namespace zavlin
