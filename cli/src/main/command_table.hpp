#pragma once
// The command table: one row per subcommand, in dispatch order, holding its name, help line,
// arguments and handler. The table drives parsing, dispatch and help.
//
// Adding a command: its argument record in args/cli_args.hpp, `CommandResult run_x(const X&
// args);` in its own file under the cmd/ folder of its group, one row `handler<X, run_x>` in
// command_table.cpp, and its reference entry in the core's command catalogue (a test holds the
// two lists to the same commands and options).

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "args/arg_parser.hpp"
#include "args/arg_reader.hpp"
#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// How a row reads its record back from the parsed values and runs its handler.
struct Binding {
    std::size_t alternative;  // index of the row's record in `Subcommand`
    Subcommand (*read)(ArgReader& reader);
    CommandResult (*run)(std::string_view name, const Subcommand& args);
};

struct CommandRow {
    std::string_view name;
    std::string_view about;
    Visibility visibility;
    std::span<const ArgDef> args;
    Binding binding;
};

namespace detail {

template <class T, class... Ts>
constexpr std::size_t alternative_index(std::variant<Ts...>*) {
    constexpr bool matches[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i) {
        if (matches[i]) return i;
    }
    return sizeof...(Ts);
}

template <class Args>
Subcommand read_as(ArgReader& reader) {
    return Args::read(reader);
}

template <class Args, CommandResult (*Handler)(const Args&)>
CommandResult run_as(std::string_view, const Subcommand& args) {
    return Handler(std::get<Args>(args));
}

}  // namespace detail

template <class Args>
inline constexpr std::size_t k_alternative_of =
    detail::alternative_index<Args>(static_cast<Subcommand*>(nullptr));

// A row whose handler is `Handler`.
template <class Args, CommandResult (*Handler)(const Args&)>
inline constexpr Binding handler = {k_alternative_of<Args>, &detail::read_as<Args>,
                                    &detail::run_as<Args, Handler>};

// Every subcommand, in dispatch order (which is also the order of the help listing).
std::span<const CommandRow> command_table();

// The program's definition as the parser and the help printer take it: name "zavlin", version,
// description, and one command per row of the table. Built once.
const ProgramDef& cli_program();

}  // namespace zavlin
