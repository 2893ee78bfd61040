#pragma once
// `zv scan`: finds the projects below folders, records them, and shows them as a table, JSON or
// CSV.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "args/value_choices.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `scan`.
struct Scan {
    std::vector<std::filesystem::path> roots;
    OutputFormat format = OutputFormat::table;
    bool json = false;
    bool sizes = false;
    bool hidden = false;
    std::optional<std::size_t> max_depth;
    std::vector<std::filesystem::path> excludes;
    bool operator==(const Scan&) const = default;
};

// Scans the given roots (made absolute, links resolved), or the roots of the last scan when none
// are given; prints "Scanning {}…" on standard error for the table form only. The warnings about
// projects left out and folders that could not be read go to standard error in every form, so
// that standard output holds only the table, the CSV or the JSON.
CommandResult run_scan(const Scan& args);

}  // namespace zavlin
