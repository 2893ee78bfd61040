#pragma once
// Operating-system errors, alone and with the path they happened at.

#include <filesystem>
#include <string>
#include <system_error>

namespace zavlin {

// An operating-system error. `text`, when set, replaces the system's description of `code`.
struct IoError {
    std::error_code code;
    std::string text;

    std::string message() const;

    // The error of `errno_value`; with a path the text reads "{system text} at path \"{path}\"".
    static IoError from_errno(int errno_value);
    static IoError from_errno_at(int errno_value, const std::filesystem::path& path);
};

// The system's description of the error and its number, as the platform renders it:
// "No such file or directory (os error 2)".
std::string os_error_text(const IoError& error);

// An I/O error and the path it concerns.
struct PathIoError {
    std::filesystem::path path;
    IoError source;
};

}  // namespace zavlin
