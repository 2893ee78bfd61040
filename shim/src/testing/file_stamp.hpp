#pragma once
// Stamps of real files for caches written by tests and tools.

#include <filesystem>

#include "shimdb/encode.hpp"

namespace zavlin::shim::fixture {

// The file's current modification time and size (both 0 when missing), links followed.
ShimStamp stamp_of(const std::filesystem::path& path);

}  // namespace zavlin::shim::fixture
