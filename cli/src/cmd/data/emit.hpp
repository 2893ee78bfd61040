#pragma once
// Writing the listing and security commands' output to standard output.

#include <string>
#include <string_view>

#include "main/cli_error.hpp"
#include "model/json_document.hpp"

namespace zavlin {

// `text` on standard output, flushed; write errors are ignored.
void emit_text(std::string_view text);

// `value` pretty-printed (two-space indents) with a final "\n"; a value that cannot be written
// is the core's JSON error naming `what`.
template <class T>
Expected<std::string, CliError> json_output(const T& value, std::string_view what) {
    auto text = encode_json_document(value, what);
    if (!text) return CliError(text.error());
    return *text + "\n";
}

// json_output of `value` on standard output.
template <class T>
Expected<void, CliError> emit_json(const T& value, std::string_view what) {
    auto text = json_output(value, what);
    if (!text) return std::move(text).error();
    emit_text(*text);
    return {};
}

}  // namespace zavlin
