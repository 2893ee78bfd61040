#pragma once
// Who the launcher is standing in for, where its home is, and where it was started.

#include <optional>
#include <string>
#include <string_view>

namespace zavlin::shim {

// ZAVLIN_DEBUG is set, not empty and not exactly "0" ("00" and "false" count as set).
bool debug_flag();

// The tool name from a program path: its last component as text (invalid UTF-8 replaced),
// unless there is none or it is "zavlin-shim".
std::optional<std::string> tool_name_from(std::string_view program_path);

// The executable path made absolute against the working directory, by text alone.
std::string absolute_executable_path(std::string_view exe, std::optional<std::string_view> cwd);

// $ZAVLIN_HOME as set when not empty, else two levels above `exe`; nothing when neither works.
std::optional<std::string> find_home(const std::optional<std::string>& exe);

// The working directory from the system; nothing when it cannot be had (deleted, say).
std::optional<std::string> system_working_directory();

}  // namespace zavlin::shim
