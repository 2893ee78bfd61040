#pragma once
// The interface error log: every error the page reports becomes one line on standard error and in
// <home>/gui-errors.log, "[{RFC 3339 time}] {message}{ (at {source})}\n".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/time.hpp"

namespace zavlin::gui {

inline constexpr std::string_view k_error_log_name = "gui-errors.log";

// The line for `message` reported at `time` (the time left empty when it cannot be written).
std::string error_log_line(TimePoint time, std::string_view message,
                           const std::optional<std::string>& source);

// Appends `line` to <home>/gui-errors.log in one write, creating the file with mode 0600 (it may
// hold paths and texts of the user's projects). The home folder is not created. Nothing is
// written unless the log is a regular file with no other link (util/unshared_file.hpp); every
// failure is ignored, the log is only an aid.
void append_error_log(const std::filesystem::path& home, std::string_view line);

}  // namespace zavlin::gui
