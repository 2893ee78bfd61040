#pragma once
// Writing a command's results to standard output.

#include <string>
#include <string_view>

#include "main/cli_error.hpp"
#include "model/json_document.hpp"

namespace zavlin {

// Writes `text` to standard output as it is.
void print_out(std::string_view text);

// `value` as a whole pretty-printed JSON document (two-space indents) ending in "\n".
template <class T>
Expected<std::string, CliError> json_document_text(const T& value, std::string_view what) {
    auto text = encode_json_document(value, what);
    if (!text) return CliError(text.error());
    return *text + "\n";
}

}  // namespace zavlin
