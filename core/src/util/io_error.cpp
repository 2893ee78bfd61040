/*
 * Builds an IoError from an errno value, with or without the path it happened at, and renders its
 * text.
 */
#include "util/io_error.hpp"

#include "util/path_text.hpp"

namespace zavlin {

std::string IoError::message() const {
    // Set text wins over the system's description.
    if (!text.empty()) return text;
    return code.message();
}

IoError IoError::from_errno(int errno_value) {
    return IoError{std::error_code(errno_value, std::generic_category()), {}};
}

IoError IoError::from_errno_at(int errno_value, const std::filesystem::path& path) {
    const std::error_code code(errno_value, std::generic_category());
    // Gives text of the form "{system text} at path \"{path}\"".
    return IoError{code, code.message() + " at path \"" + path_to_text(path) + "\""};
}

std::string os_error_text(const IoError& error) {
    // Uses the code's description, never the replacement text.
    return error.code.message() + " (os error " + std::to_string(error.code.value()) + ")";
}

}  // namespace zavlin
