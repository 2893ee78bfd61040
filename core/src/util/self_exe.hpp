#pragma once
// The path of the program that is running, as the operating system reports it.

#include <filesystem>

#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// The running executable's path (on Linux the target of /proc/self/exe); the system's error when
// it cannot be told.
Expected<std::filesystem::path, IoError> self_exe_path();

}  // namespace zavlin
