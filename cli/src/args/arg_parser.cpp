/*
 * Parses a command line against a ProgramDef table. parse_command_line handles the words before a
 * subcommand (help, version, the subcommand's name) and hands the rest to a CommandParser built
 * for that subcommand. The parser walks the words once, storing values in ParsedCommand slots
 * keyed by argument id and recording the order in which arguments first appear. finish() then
 * checks required arguments and conflicts and fills in defaults. Every error returns at once as an
 * ArgError carrying the subcommand's index, so its usage can be shown. The free helpers format
 * argument names for messages and help, and check counts and choices for both the parser and
 * ArgReader.
 */
#include "args/arg_parser.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "util/utf8.hpp"

namespace zavlin {
namespace {

bool is_help(std::string_view word) {
    return word == "-h" || word == "--help";
}
bool is_version(std::string_view word) {
    return word == "-V" || word == "--version";
}
// "-" alone is an ordinary word, as in most tools.
bool looks_like_option(std::string_view word) {
    return word.size() > 1 && word.front() == '-';
}

std::string unexpected(std::string_view word) {
    return fmt::format("unexpected argument '{}' found", utf8_lossy(word));
}

// Parses the words after the subcommand's name.
class CommandParser {
public:
    // Positionals are kept in definition order; m_next_positional indexes this list, so the first
    // positional word fills the first positional definition.
    CommandParser(const CommandDef& command, std::size_t index)
        : m_command(command), m_index(index) {
        for (const auto& arg : command.args) {
            if (arg.kind == ArgKind::positional) m_positionals.push_back(&arg);
        }
    }

    // The order of checks in the loop matters: trailing capture comes first, so that once a
    // trailing positional has started, even "--" and "--help" become its values.
    ParseOutcome parse(std::span<const std::string> words) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (m_trailing != nullptr) {
                m_parsed.args[std::string(m_trailing->id)].values.push_back(word);
                continue;
            }
            // Only the first "--" ends options; a later one is not caught here and goes to
            // positional() as an ordinary word, so "a -- -- b" yields the positional words "a",
            // "--", "b".
            if (!m_options_done && word == "--") {
                m_options_done = true;
                continue;
            }
            // Once a trailing argument is next in line, hyphenated words are its values.
            if (!m_options_done && !next_is_trailing()) {
                // Help returns before finish(), so "-h" succeeds even when required arguments are
                // missing or later words are bad.
                if (is_help(word)) return ShowHelp{m_index, HelpReason::asked};
                if (word.starts_with("--")) {
                    if (auto error = long_option(words, i)) return *error;
                    continue;
                }
                // Apart from -h, every single-dash word such as "-x" or "-5" is rejected here,
                // because no other short options exist.
                if (looks_like_option(word)) return fail(unexpected(word));
            }
            if (auto error = positional(word)) return *error;
        }
        if (auto error = finish()) return *error;
        // The command index is set only on success; every error path carries it through fail()
        // instead.
        m_parsed.command = m_index;
        return std::move(m_parsed);
    }

private:
    bool next_is_trailing() const {
        return m_next_positional < m_positionals.size() &&
               m_positionals[m_next_positional]->trailing;
    }

    ArgError fail(std::string message) const { return ArgError{std::move(message), m_index}; }

    // Compares against long_flag, so id "dry_run" matches "--dry-run" but not "--dry_run". This is
    // a linear scan per option word.
    const ArgDef* find_long(std::string_view name) const {
        for (const auto& arg : m_command.args) {
            if (arg.kind != ArgKind::positional && long_flag(arg) == fmt::format("--{}", name)) {
                return &arg;
            }
        }
        return nullptr;
    }

    std::optional<ArgError> long_option(std::span<const std::string> words, std::size_t& i) {
        const std::string_view word = words[i];
        const std::size_t equals = word.find('=');
        // Drops the leading "--" and any "=value": "--limit=5" gives name "limit" and inline value
        // "5", while "--limit=" gives an inline value that is present but empty.
        const std::string_view name =
            word.substr(2, equals == std::string_view::npos ? word.npos : equals - 2);
        std::optional<std::string_view> inline_value;
        if (equals != std::string_view::npos) inline_value = word.substr(equals + 1);

        const ArgDef* arg = find_long(name);
        // Only the part before '=' is named in the message; substr with npos keeps the whole word.
        if (arg == nullptr) return fail(unexpected(word.substr(0, equals)));
        ArgValues& slot = m_parsed.args[std::string(arg->id)];
        // Only options marked repeatable may appear again; a second flag, or a second
        // single-valued option, is an error whichever form it used.
        if (slot.given && !(arg->kind == ArgKind::option && arg->repeatable)) {
            return fail(
                fmt::format("the argument '{}' cannot be used multiple times", arg_display(*arg)));
        }
        if (arg->kind == ArgKind::flag) {
            if (inline_value) {
                return fail(
                    fmt::format("unexpected value '{}' for '{}' found; no more were expected",
                                utf8_lossy(*inline_value), arg_display(*arg)));
            }
            mark_given(*arg, slot);
            return std::nullopt;
        }
        std::string_view value;
        if (inline_value) {
            value = *inline_value;
        } else if (i + 1 < words.size() && !looks_like_option(words[i + 1])) {
            // Pre-incrementing i consumes the value word, so the outer loop skips it.
            value = words[++i];
        } else {
            return fail(fmt::format("a value is required for '{}' but none was supplied",
                                    arg_display(*arg)));
        }
        if (auto error = check_value(*arg, value)) return error;
        slot.values.emplace_back(value);
        mark_given(*arg, slot);
        return std::nullopt;
    }

    std::optional<ArgError> positional(const std::string& word) {
        // Once every positional is filled, a further word is rejected as unexpected.
        if (m_next_positional >= m_positionals.size()) return fail(unexpected(word));
        const ArgDef& arg = *m_positionals[m_next_positional];
        if (auto error = check_value(arg, word)) return error;
        ArgValues& slot = m_parsed.args[std::string(arg.id)];
        slot.values.push_back(word);
        mark_given(arg, slot);
        // Set after the first word is stored, so only the words after it bypass parsing.
        if (arg.trailing) m_trailing = &arg;
        // A repeatable positional stays next in line, so it absorbs every later positional word,
        // and any positional defined after it is never reached.
        if (!arg.repeatable) ++m_next_positional;
        return std::nullopt;
    }

    void mark_given(const ArgDef& arg, ArgValues& slot) {
        // Records only the first appearance, so m_order has no duplicates when conflicts are
        // checked.
        if (!slot.given) m_order.push_back(&arg);
        slot.given = true;
    }

    std::optional<ArgError> check_value(const ArgDef& arg, std::string_view value) const {
        switch (arg.type) {
            case ValueType::path:
            case ValueType::raw:
                return std::nullopt;
            case ValueType::text:
                if (is_valid_utf8(value)) return std::nullopt;
                return fail(fmt::format("invalid value '{}' for '{}': invalid UTF-8 was detected",
                                        utf8_lossy(value), arg_display(arg)));
            case ValueType::count:
                if (parse_count(value)) return std::nullopt;
                return fail(fmt::format(
                    "invalid value '{}' for '{}': expected a whole number from 0 to {}",
                    utf8_lossy(value), arg_display(arg), std::numeric_limits<std::size_t>::max()));
            case ValueType::choice: {
                if (parse_choice(arg.choices, value)) return std::nullopt;
                std::string possible;
                for (const auto& choice : arg.choices) {
                    if (!possible.empty()) possible += ", ";
                    possible += choice.text;
                }
                return fail(fmt::format("invalid value '{}' for '{}'\n  [possible values: {}]",
                                        utf8_lossy(value), arg_display(arg), possible));
            }
        }
        // Reached only for a type value outside the enumeration; such a value is accepted
        // unchecked.
        return std::nullopt;
    }

    bool given(std::string_view id) const {
        const auto it = m_parsed.args.find(id);
        return it != m_parsed.args.end() && it->second.given;
    }

    // Required arguments, conflicts (between given arguments only, named in command-line
    // order), then defaults for what was not given.
    std::optional<ArgError> finish() {
        // Missing required arguments are reported in definition order, one at a time.
        for (const auto& arg : m_command.args) {
            if (arg.required && !given(arg.id)) {
                return fail(fmt::format("the following required argument was not provided: {}",
                                        arg_display(arg)));
            }
        }
        // Pairwise over the given arguments, with a conflict declared on either side; the message
        // names the earlier-given argument first.
        for (std::size_t a = 0; a < m_order.size(); ++a) {
            for (std::size_t b = a + 1; b < m_order.size(); ++b) {
                if (m_order[a]->conflicts_with == m_order[b]->id ||
                    m_order[b]->conflicts_with == m_order[a]->id) {
                    return fail(fmt::format("the argument '{}' cannot be used with '{}'",
                                            arg_display(*m_order[a]), arg_display(*m_order[b])));
                }
            }
        }
        // Runs after the conflict check, so defaults never conflict. A default is checked like
        // user input, so a bad default fails every parse where the argument is not given.
        for (const auto& arg : m_command.args) {
            if (given(arg.id) || !arg.default_value) continue;
            if (auto error = check_value(arg, *arg.default_value)) return error;
            // given stays false, so a defaulted argument is filled with its value but still reads
            // as not given.
            m_parsed.args[std::string(arg.id)].values = {std::string(*arg.default_value)};
        }
        return std::nullopt;
    }

    const CommandDef& m_command;
    std::size_t m_index;
    std::vector<const ArgDef*> m_positionals;
    std::size_t m_next_positional = 0;
    bool m_options_done = false;
    const ArgDef* m_trailing = nullptr;
    std::vector<const ArgDef*> m_order;  // given arguments, by first appearance
    ParsedCommand m_parsed;
};

}  // namespace

ParseOutcome parse_command_line(const ProgramDef& program, std::span<const std::string> args) {
    // args[0] is the program name; with nothing after it, the program's help is shown.
    if (args.size() <= 1) return ShowHelp{std::nullopt, HelpReason::no_arguments};
    const std::string& first = args[1];
    if (is_help(first)) return ShowHelp{std::nullopt, HelpReason::asked};
    if (is_version(first)) return ShowVersion{};
    // Any option other than help or version before a subcommand is an error without a command
    // index, so the program's usage is shown.
    if (looks_like_option(first)) return ArgError{unexpected(first)};
    for (std::size_t i = 0; i < program.commands.size(); ++i) {
        if (program.commands[i].name == first) {
            // subspan(2) skips the program and subcommand names; with duplicate names, the first
            // in the list wins.
            return CommandParser(program.commands[i], i).parse(args.subspan(2));
        }
    }
    return ArgError{fmt::format("the subcommand '{}' wasn't recognized", utf8_lossy(first))};
}

std::string long_flag(const ArgDef& arg) {
    std::string name(arg.long_name.empty() ? arg.id : arg.long_name);
    // long_name is converted too, so underscores never reach the shown flag.
    std::replace(name.begin(), name.end(), '_', '-');
    return "--" + name;
}

std::string value_name(const ArgDef& arg) {
    std::string name(arg.value_name.empty() ? arg.id : arg.value_name);
    // ASCII-only upper-casing that does not depend on locale; other bytes are kept, e.g.
    // "max_depth" becomes "MAX_DEPTH".
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return name;
}

std::string arg_display(const ArgDef& arg) {
    switch (arg.kind) {
        case ArgKind::flag:
            return long_flag(arg);
        case ArgKind::option:
            return fmt::format("{} <{}>", long_flag(arg), value_name(arg));
        case ArgKind::positional:
            break;
    }
    // Positionals show as <X> when required, [X] otherwise, with "..." when repeatable.
    const std::string name =
        arg.required ? fmt::format("<{}>", value_name(arg)) : fmt::format("[{}]", value_name(arg));
    return arg.repeatable ? name + "..." : name;
}

std::optional<std::size_t> parse_count(std::string_view text) {
    // No sign and no spaces are allowed; leading zeros are accepted, so "007" gives 7.
    if (text.empty()) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::size_t>(c - '0');
        // value*10+digit fits exactly when value <= (max-digit)/10. With a 64-bit size_t,
        // "18446744073709551615" passes (1844674407370955161 <= 1844674407370955161) but "...616"
        // fails, since (max-6)/10 rounds down to ...160.
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::size_t> parse_choice(std::span<const ChoiceDef> choices, std::string_view text) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // Returns the first exact match, so a duplicated choice text always gives the earlier
        // index.
        if (choices[i].text == text) return i;
    }
    return std::nullopt;
}

}  // namespace zavlin
