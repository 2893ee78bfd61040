#pragma once
// `zv commands`: the command catalogue for people, or as JSON.

#include <string>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `commands`.
struct Commands {
    bool json = false;
    bool operator==(const Commands&) const = default;
};

// Per group: its title in bold, then "  {usage padded to 48} {summary in dim}" per command, then
// an empty line. Details and examples are left to the JSON form.
std::string render_commands_text();

// The catalogue's JSON form, pretty-printed with two-space indents, ending in "\n".
std::string render_commands_json();

// Prints one of the two forms on standard output; always exit 0. Needs no home folder.
CommandResult run_commands(const Commands& args);

}  // namespace zavlin
