#pragma once
// The desktop commands: the 28 names the page may invoke, in the order the dispatcher compares
// them, each with where it runs and its body.

#include <cstdint>
#include <span>
#include <string_view>

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

enum class CommandRuns : std::uint8_t {
    on_caller,  // answered at once on the thread that delivered the request
    on_worker,  // run on a worker thread; the caller returns at once
};

struct CommandEntry {
    std::string_view name;
    CommandRuns runs;
    CommandBody body;
};

// Every command, in comparison order.
std::span<const CommandEntry> command_table();

// The entry whose name is exactly `name` (bytes, no case folding or trimming); null when none.
const CommandEntry* find_command(std::string_view name);

}  // namespace zavlin::gui
