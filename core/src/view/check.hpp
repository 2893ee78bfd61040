#pragma once
// Check: one health check of a home folder, with what it found and the command that fixes it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json_record.hpp"

namespace zavlin {

// Fields in the order they are shown and serialized. The id, label and fix are fixed texts of
// the program; the detail is what the check found (may be empty).
struct Check {
    std::string_view id;
    bool ok = false;
    std::string_view label;
    std::string detail;
    std::optional<std::string_view> fix;  // left out of the JSON when none

    bool operator==(const Check&) const = default;
};

// Appends one check.
void push_check(std::vector<Check>& checks, std::string_view id, bool ok, std::string_view label,
                std::string detail, std::optional<std::string_view> fix);

// Checks are written only (the front ends show them; nothing reads them back): an object with
// "id", "ok", "label", "detail" and, when there is one, "fix".
template <>
struct JsonCodec<Check> {
    static nlohmann::ordered_json write(const Check& check);
};

}  // namespace zavlin
