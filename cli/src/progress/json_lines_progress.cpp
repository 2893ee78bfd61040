/*
 * Turns each progress callback into one JSON line through emit_json_line. Keys come out sorted, so
 * the order they are written in here does not change the output.
 */
#include "progress/json_lines_progress.hpp"

#include "progress/json_line.hpp"

namespace zavlin {

void JsonLinesProgress::start(std::string_view label, std::optional<std::uint64_t> total) {
    // total starts as null, so an unknown length still prints the key with a null value.
    nlohmann::json event = {{"event", "start"}, {"label", label}, {"total", nullptr}};
    if (total) event["total"] = *total;
    emit_json_line(event);
}

void JsonLinesProgress::advance(std::uint64_t downloaded) {
    emit_json_line({{"downloaded", downloaded}, {"event", "progress"}});
}

void JsonLinesProgress::finish() {
    emit_json_line({{"event", "downloaded"}});
}

}  // namespace zavlin
