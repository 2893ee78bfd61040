#pragma once
// Whole JSON documents of the core read and written with their failures as CoreError::Json.

#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "util/json_record.hpp"

namespace zavlin {

// `text` read as a T; a failure is CoreError::Json whose `what` names the document.
template <class T>
Result<T> decode_json_document(std::string_view text, std::string_view what) {
    auto value = read_json<T>(text);
    if (!value) return CoreError::Json{std::string(what), std::move(value).error()};
    return std::move(*value);
}

// `value` pretty-printed (two-space indents, no final newline); a failure is CoreError::Json.
template <class T>
Result<std::string> encode_json_document(const T& value, std::string_view what) {
    auto text = write_json(value, JsonStyle::pretty);
    if (!text) return CoreError::Json{std::string(what), std::move(text).error()};
    return std::move(*text);
}

}  // namespace zavlin
