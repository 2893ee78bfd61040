#pragma once
// The answer of a command whose body is not built yet.

#include <string_view>

#include "main/cli_error.hpp"

namespace zavlin {

// Always the error "`zv {name}` is not available yet".
CommandResult not_available(std::string_view name);

}  // namespace zavlin
