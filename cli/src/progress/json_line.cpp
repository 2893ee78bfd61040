/*
 * Serializes a JSON value compactly, replacing invalid UTF-8, and prints it followed by a line
 * feed.
 */
#include "progress/json_line.hpp"

#include <string>

#include "ui/output.hpp"

namespace zavlin {

void emit_json_line(const nlohmann::json& value) {
    std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    print_out(line);
}

}  // namespace zavlin
