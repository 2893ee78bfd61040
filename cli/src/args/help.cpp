/*
 * Builds help, usage, version and error text from the same ProgramDef and CommandDef tables the
 * parser uses, naming arguments through arg_display so help and messages agree. Each section is a
 * list of Entry values rendered by render_entries. One width is computed over all sections of a
 * page, so the help columns of "Commands" and "Options" (or "Arguments" and "Options") line up.
 * render_arg_error uses the command index in an ArgError to choose which usage line to print.
 */
#include "args/help.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/paint.hpp"

namespace zavlin {
namespace {

// A two-column block: each entry's left text, padded to the widest, then its help. Lines after
// the first of an entry's help are indented to the help column.
struct Entry {
    std::string left;
    std::vector<std::string> help;
};

// Example: left "  --json", help {"A", "B"}, width 10 gives "  --json    A\n" and then "
// B\n" (ten spaces of padding plus two of gap). An entry with no help prints its left text alone.
std::string render_entries(const std::vector<Entry>& entries, std::size_t width) {
    std::string out;
    for (const auto& entry : entries) {
        std::string line = entry.left;
        for (std::size_t i = 0; i < entry.help.size(); ++i) {
            if (i > 0) {
                out += line + "\n";
                line.clear();
            }
            // Pads the left text, or the emptied continuation line, out to the shared column
            // width.
            line.resize(width, ' ');
            line += "  " + entry.help[i];
        }
        out += line + "\n";
    }
    return out;
}

std::size_t left_width(const std::vector<Entry>& entries) {
    std::size_t width = 0;
    for (const auto& entry : entries) width = std::max(width, visible_width(entry.left));
    return width;
}

bool has_options(const CommandDef& command) {
    return std::any_of(command.args.begin(), command.args.end(),
                       [](const ArgDef& arg) { return arg.kind != ArgKind::positional; });
}

std::vector<std::string> arg_help(const ArgDef& arg) {
    std::string first(arg.help);
    // The default is shown in its raw text form after the help sentence.
    if (arg.default_value) first += fmt::format(" [default: {}]", *arg.default_value);
    const bool values_have_help = std::any_of(arg.choices.begin(), arg.choices.end(),
                                              [](const ChoiceDef& c) { return !c.help.empty(); });
    std::vector<std::string> lines;
    // When any choice has its own help, every choice is listed on its own line instead; otherwise
    // the values are listed inline.
    if (!arg.choices.empty() && !values_have_help) {
        std::string values;
        for (const auto& choice : arg.choices) {
            if (!values.empty()) values += ", ";
            values += choice.text;
        }
        first += fmt::format(" [possible values: {}]", values);
    }
    lines.push_back(std::move(first));
    if (values_have_help) {
        lines.emplace_back("Possible values:");
        for (const auto& choice : arg.choices) {
            lines.push_back(choice.help.empty()
                                ? fmt::format("- {}", choice.text)
                                : fmt::format("- {}: {}", choice.text, choice.help));
        }
    }
    return lines;
}

}  // namespace

std::string render_usage(const ProgramDef& program, const CommandDef* command) {
    // Without a command, the program's usage line is "NAME <COMMAND>".
    if (command == nullptr) return fmt::format("{} <COMMAND>", program.name);
    std::string usage = fmt::format("{} {}", program.name, command->name);
    // "[OPTIONS]" appears only when the definitions include a flag or option; the built-in -h does
    // not count.
    if (has_options(*command)) usage += " [OPTIONS]";
    for (const auto& arg : command->args) {
        if (arg.kind == ArgKind::positional) usage += " " + arg_display(arg);
    }
    return usage;
}

std::string render_program_help(const ProgramDef& program) {
    std::vector<Entry> commands;
    for (const auto& command : program.commands) {
        if (command.visibility == Visibility::shown) {
            commands.push_back({std::string(command.name), {std::string(command.about)}});
        }
    }
    // The indent is added before the width is measured, so the width includes it.
    for (auto& entry : commands) entry.left = "  " + entry.left;
    const std::vector<Entry> options = {{"  -h, --help", {"Print help"}},
                                        {"  -V, --version", {"Print version"}}};
    const std::size_t width = std::max(left_width(commands), left_width(options));
    return fmt::format("{}\n\nUsage: {}\n\nCommands:\n{}\nOptions:\n{}", program.about,
                       render_usage(program, nullptr), render_entries(commands, width),
                       render_entries(options, width));
}

std::string render_command_help(const ProgramDef& program, const CommandDef& command) {
    std::vector<Entry> positionals;
    std::vector<Entry> options;
    for (const auto& arg : command.args) {
        if (arg.kind == ArgKind::positional) {
            positionals.push_back({"  " + arg_display(arg), arg_help(arg)});
        } else {
            // Six spaces put "--" in the same column as in "  -h, --help".
            options.push_back({"      " + arg_display(arg), arg_help(arg)});
        }
    }
    // Help is always listed last, after the defined arguments.
    options.push_back({"  -h, --help", {"Print help"}});
    const std::size_t width = std::max(left_width(positionals), left_width(options));

    std::string out =
        fmt::format("{}\n\nUsage: {}\n\n", command.about, render_usage(program, &command));
    // The "Arguments" section is left out entirely when there are no positionals.
    if (!positionals.empty()) out += "Arguments:\n" + render_entries(positionals, width) + "\n";
    out += "Options:\n" + render_entries(options, width);
    return out;
}

std::string render_version(const ProgramDef& program) {
    return fmt::format("{} {}\n", program.name, program.version);
}

std::string render_arg_error(const ProgramDef& program, const ArgError& error) {
    // Errors with a command index show that subcommand's usage; the others show the program's
    // usage.
    const CommandDef* command = error.command ? &program.commands[*error.command] : nullptr;
    return fmt::format("{} {}\n\nUsage: {}\n\nFor more information, try '--help'.\n", red("error:"),
                       error.message, render_usage(program, command));
}

}  // namespace zavlin
