#pragma once
// The answer to one command request, and the callback that carries it back to the caller.

#include <cstdint>
#include <functional>
#include <string>

namespace zavlin::gui {

struct CommandAnswer {
    enum class Kind : std::uint8_t { value, error };

    Kind kind = Kind::value;
    // A value: its compact JSON text (record keys in their documented order). An error: the text
    // the page's promise is rejected with.
    std::string text;

    static CommandAnswer value(std::string json_text) {
        return {Kind::value, std::move(json_text)};
    }
    static CommandAnswer error(std::string message) { return {Kind::error, std::move(message)}; }
    bool ok() const { return kind == Kind::value; }

    bool operator==(const CommandAnswer&) const = default;
};

// Receives the answer of one request, exactly once, on whichever thread finished the command:
// the caller's for the inline commands, a worker's for the others. It must not throw.
using CommandReply = std::function<void(CommandAnswer)>;

}  // namespace zavlin::gui
