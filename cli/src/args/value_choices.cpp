/*
 * Converts the OutputFormat and FailOn values to and from their text through the header's choice
 * tables. Each enum value's number is used as the table index, so the enum order and the table
 * order must match. Parsing turns the index that parse_choice finds back into the enum.
 */
#include "args/value_choices.hpp"

namespace zavlin {

std::string_view output_format_text(OutputFormat format) {
    return k_output_format_choices[static_cast<std::size_t>(format)].text;
}

std::string_view fail_on_text(FailOn level) {
    return k_fail_on_choices[static_cast<std::size_t>(level)].text;
}

std::optional<OutputFormat> parse_output_format(std::string_view text) {
    const auto index = parse_choice(k_output_format_choices, text);
    if (!index) return std::nullopt;
    return static_cast<OutputFormat>(*index);
}

std::optional<FailOn> parse_fail_on(std::string_view text) {
    const auto index = parse_choice(k_fail_on_choices, text);
    if (!index) return std::nullopt;
    return static_cast<FailOn>(*index);
}

}  // namespace zavlin
