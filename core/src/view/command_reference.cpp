/*
 * Builds the JSON reference by walking `k_all_command_groups` and, for each group, scanning the
 * whole catalogue for matching entries. Commands therefore keep catalogue order within their
 * group, and a group with no commands still yields an object with an empty list. Each
 * `string_view` is copied into a `std::string` to make the JSON value.
 */
#include "view/command_reference.hpp"

#include <string>

#include "view/command_catalogue.hpp"

namespace zavlin {
namespace {

// The order of the assignments below does not set the output order, because the object sorts its
// keys ("detail" is written first).
nlohmann::json command_object(const CommandDoc& doc) {
    nlohmann::json examples = nlohmann::json::array();
    for (const auto example : doc.examples) examples.push_back(std::string(example));
    nlohmann::json object = nlohmann::json::object();
    object["name"] = std::string(doc.name);
    object["usage"] = std::string(doc.usage);
    object["summary"] = std::string(doc.summary);
    object["detail"] = std::string(doc.detail);
    object["examples"] = std::move(examples);
    object["group"] = std::string(group_json_name(doc.group));
    return object;
}

}  // namespace

nlohmann::json command_reference_json() {
    nlohmann::json groups = nlohmann::json::array();
    for (const auto group : k_all_command_groups) {
        nlohmann::json commands = nlohmann::json::array();
        for (const auto& doc : command_catalogue()) {
            // The full catalogue is scanned once per group, which gives 4 passes over 21 entries.
            if (doc.group == group) commands.push_back(command_object(doc));
        }
        nlohmann::json object = nlohmann::json::object();
        object["group"] = std::string(group_name(group));
        object["commands"] = std::move(commands);
        groups.push_back(std::move(object));
    }
    return groups;
}

}  // namespace zavlin
