#include "progress/json_line.hpp"

#include <cstdio>
#include <string>

namespace zavlin {

void emit_json_line(const nlohmann::json& value) {
    std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    // One lock around the whole line, so nothing else of the process lands in its middle.
    ::flockfile(stdout);
    (void)std::fwrite(line.data(), 1, line.size(), stdout);
    (void)std::fflush(stdout);
    ::funlockfile(stdout);
}

}  // namespace zavlin
