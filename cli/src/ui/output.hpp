#pragma once
// Writing a command's results to standard output, and status lines to standard error: the one way
// the command-line tool writes to either stream.

#include <string>
#include <string_view>

#include "model/json_document.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Writes `text` to standard output as it is, flushed, with nothing else of the process landing in
// its middle; write errors are ignored.
void print_out(std::string_view text);

// The same on standard error (status lines that are no part of the results, and errors).
void print_err(std::string_view text);

// `value` as a whole pretty-printed JSON document (two-space indents) ending in "\n".
template <class T>
Expected<std::string, CliError> json_document_text(const T& value, std::string_view what) {
    auto text = encode_json_document(value, what);
    if (!text) return CliError(text.error());
    return *text + "\n";
}

}  // namespace zavlin
