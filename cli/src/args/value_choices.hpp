#pragma once
// The enumerated value types of arguments: `scan --format` and `audit --fail-on`.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "args/arg_parser.hpp"

namespace zavlin {

// `scan --format`.
enum class OutputFormat { table, json, csv };
inline constexpr std::array<ChoiceDef, 3> k_output_format_choices = {
    {{"table"}, {"json"}, {"csv"}}};

// `audit --fail-on`: the lowest level that makes the audit fail.
enum class FailOn { critical, high, medium, low, eol, never };
inline constexpr std::array<ChoiceDef, 6> k_fail_on_choices = {{
    {"critical"},
    {"high"},
    {"medium"},
    {"low"},
    {"eol", "Any version that no longer receives security patches"},
    {"never", "Never fail"},
}};

// The text of a value ("csv", "eol").
std::string_view output_format_text(OutputFormat format);
std::string_view fail_on_text(FailOn level);
// The value whose text is exactly `text`; nothing otherwise.
std::optional<OutputFormat> parse_output_format(std::string_view text);
std::optional<FailOn> parse_fail_on(std::string_view text);

}  // namespace zavlin
