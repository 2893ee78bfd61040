#pragma once
// The path the running program was started under, as the system reports it.

#include <optional>
#include <string>

namespace zavlin::shim {

// The path passed to exec (not resolved through links, so a hard or symbolic link keeps the
// name it was started as); nothing when the system cannot say.
std::optional<std::string> executable_path();

}  // namespace zavlin::shim
