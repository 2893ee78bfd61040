#pragma once
// The command catalogue: the reference text of every user-facing command of `zavlin`, compiled
// in. `zavlin commands` prints it and the desktop app shows it, both from this one table.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zavlin {

// The sections of the reference, in display order.
enum class CommandGroup : std::uint8_t { runtimes, projects, security, setup };

inline constexpr std::array<CommandGroup, 4> k_all_command_groups = {
    CommandGroup::runtimes, CommandGroup::projects, CommandGroup::security, CommandGroup::setup};

// The title shown to people: "Runtimes", "Projects", "Security", "Setup and diagnostics".
std::string_view group_name(CommandGroup group);

// The lower-case identifier written in a command's JSON: "runtimes", "projects", "security",
// "setup".
std::string_view group_json_name(CommandGroup group);

// One command's reference entry. Every text is static.
struct CommandDoc {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    std::string_view detail;
    std::vector<std::string_view> examples;  // command lines, each starting with "zv"
    CommandGroup group;
};

// The 21 user-facing commands in reference order (every per-group listing keeps this order).
// The hidden `__exec` is not among them.
std::span<const CommandDoc> command_catalogue();

}  // namespace zavlin
