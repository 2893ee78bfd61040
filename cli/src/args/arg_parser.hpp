#pragma once
// A small table-driven command-line parser for a program made of subcommands.
//
// Rules: the program takes `-h`/`--help` and `-V`/`--version` before a subcommand and nothing
// else; every subcommand takes `-h`/`--help`, long options (`--name value` or `--name=value`),
// flags and positional words. There are no other short options. A flag or single-valued option
// given twice is an error, as is a conflict between two arguments the user actually gave (a
// default never conflicts). `--` ends option parsing. A trailing positional starts with the
// first word once it is the next positional in line, and takes that word and every later one
// byte for byte, hyphens and `--` included; a `--` just before it only ends option parsing.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zavlin {

// One allowed value of an enumerated argument, with its optional help.
struct ChoiceDef {
    std::string_view text;
    std::string_view help = {};
};

enum class ArgKind { positional, flag, option };

// What a value must be. `text` must be valid UTF-8; `path` and `raw` take any bytes; `count`
// is a non-negative whole number that fits a machine word; `choice` is one of `choices`, exactly.
enum class ValueType { text, path, count, raw, choice };

struct ArgDef {
    std::string_view id;  // snake_case; the long name is its kebab-case unless `long_name` is set
    ArgKind kind;
    std::string_view help;
    ValueType type = ValueType::text;
    bool required = false;
    bool repeatable = false;  // positional: takes every further word; option: may be given again
    bool trailing = false;    // positional: once started, takes every remaining word unparsed
    std::optional<std::string_view> default_value = {};  // text form, checked like user input
    std::string_view conflicts_with = {};  // id of an argument it cannot be given with
    std::span<const ChoiceDef> choices = {};
    std::string_view long_name = {};
    std::string_view value_name = {};  // upper-case id unless set
};

enum class Visibility { shown, hidden };

struct CommandDef {
    std::string_view name;
    std::string_view about;
    Visibility visibility = Visibility::shown;
    std::span<const ArgDef> args;
};

struct ProgramDef {
    std::string_view name;
    std::string_view version;
    std::string_view about;
    std::vector<CommandDef> commands;  // in the order of the help listing
};

// The values of one argument: every occurrence in order, or the default when not given.
struct ArgValues {
    std::vector<std::string> values;
    bool given = false;
};

// A successfully parsed command line.
struct ParsedCommand {
    std::size_t command = 0;  // index into ProgramDef::commands
    std::map<std::string, ArgValues, std::less<>> args;
};

// The help was asked for (`asked`), or the command line was empty (`no_arguments`).
enum class HelpReason { asked, no_arguments };
struct ShowHelp {
    std::optional<std::size_t> command;  // nothing: the program's help
    HelpReason reason = HelpReason::asked;
};
struct ShowVersion {};
// An unusable command line. `command` names the subcommand the message is about, when known.
struct ArgError {
    std::string message;
    std::optional<std::size_t> command = {};
};

using ParseOutcome = std::variant<ParsedCommand, ShowHelp, ShowVersion, ArgError>;

// Parses `args` (the program name first, as the system passed it) against `program`.
ParseOutcome parse_command_line(const ProgramDef& program, std::span<const std::string> args);

// "--name", with the kebab-case of the id unless the definition names it.
std::string long_flag(const ArgDef& arg);
// "LIMIT": the value name, upper-case id unless the definition names it.
std::string value_name(const ArgDef& arg);
// How messages and help show an argument: "--json", "--limit <LIMIT>", "<SPEC>", "[ROOTS]...".
std::string arg_display(const ArgDef& arg);

// A count as the parser accepts it: ASCII digits only, no overflow.
std::optional<std::size_t> parse_count(std::string_view text);

// The index of `text` in `choices`, compared whole and case-sensitively; nothing when absent.
std::optional<std::size_t> parse_choice(std::span<const ChoiceDef> choices, std::string_view text);

}  // namespace zavlin
