#pragma once
// A row of the command table: a subcommand's name, help line, arguments (each bound to the field
// of the subcommand's record that receives its values) and handler, built at compile time.

#include <array>
#include <cstddef>
#include <string_view>

#include "args/arg_parser.hpp"
#include "args/arg_reader.hpp"
#include "args/bound_arg.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

template <class ArgsRecord, std::size_t N>
struct CommandRow {
    using Record = ArgsRecord;

    std::string_view name;
    std::string_view about;
    CommandResult (*run)(const Record& args);
    std::array<ArgDef, N> args;                  // in definition order, as the parser takes them
    std::array<FieldReader<Record>, N> readers;  // readers[i] stores the values of args[i]
    Visibility visibility;

    // The row as the parser and the help printer take it.
    CommandDef def() const { return {name, about, visibility, args}; }

    // The record with the values `reader` holds for the row's arguments.
    Record read(ArgReader& reader) const {
        Record record{};
        for (std::size_t i = 0; i < args.size(); ++i) readers[i](reader, args[i], record);
        return record;
    }
};

// The row of a command whose handler `run` takes the record that `args` fill.
template <class Record, std::size_t N>
consteval CommandRow<Record, N> command_row(std::string_view name, std::string_view about,
                                            CommandResult (*run)(const Record&),
                                            const BoundArg<Record> (&args)[N],
                                            Visibility visibility = Visibility::shown) {
    CommandRow<Record, N> row{name, about, run, {}, {}, visibility};
    for (std::size_t i = 0; i < N; ++i) {
        row.args[i] = args[i].def;
        row.readers[i] = args[i].read;
    }
    return row;
}

// The row of a command without arguments.
template <class Record>
consteval CommandRow<Record, 0> command_row(std::string_view name, std::string_view about,
                                            CommandResult (*run)(const Record&)) {
    return {name, about, run, {}, {}, Visibility::shown};
}

}  // namespace zavlin
