/*
 * Turns the compile-time tuple of rows, each of its own type, into arrays of plain function
 * pointers indexed by row position, so that a number known only at run time (the parser's command
 * index, or the variant's active alternative) reaches the matching row. The program definition is
 * assembled from the rows once and then shared by every caller.
 */
#include "main/command_table.hpp"

#include <array>
#include <utility>

namespace zavlin {
namespace {

// Row `I` read into its alternative of `Subcommand`, and run from it.
template <std::size_t I>
Subcommand read_row(ArgReader& reader) {
    return Subcommand(std::in_place_index<I>, std::get<I>(k_command_table).read(reader));
}

template <std::size_t I>
CommandResult run_row(const Subcommand& command) {
    return std::get<I>(k_command_table).run(std::get<I>(command));
}

// One of each per row, indexed by the row's position.
template <std::size_t... I>
constexpr auto row_readers(std::index_sequence<I...>) {
    return std::array{&read_row<I>...};
}

template <std::size_t... I>
constexpr auto row_runners(std::index_sequence<I...>) {
    return std::array{&run_row<I>...};
}

constexpr auto k_rows = std::make_index_sequence<std::variant_size_v<Subcommand>>();
constexpr auto k_row_readers = row_readers(k_rows);
constexpr auto k_row_runners = row_runners(k_rows);

}  // namespace

const ProgramDef& cli_program() {
    static const ProgramDef program = [] {
        ProgramDef def{
            .name = "zavlin",
            .version = ZAVLIN_VERSION,
            .about =
                "Manage Node, Bun, Deno and package managers \u2014 and see which of them "
                "stopped getting security patches",
            .commands = {},
        };
        std::apply([&def](const auto&... row) { (def.commands.push_back(row.def()), ...); },
                   k_command_table);
        return def;
    }();
    return program;
}

// row must be below the number of rows in the table, since the array is indexed without a check.
Subcommand read_subcommand(std::size_t row, ArgReader& reader) {
    return k_row_readers[row](reader);
}

CommandResult dispatch(const Subcommand& command) {
    return k_row_runners[command.index()](command);
}

}  // namespace zavlin
