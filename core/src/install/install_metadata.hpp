#pragma once
// The .zavlin-meta.json an install writes into the version folder it is about to move into place.

#include <filesystem>

#include "error/core_error.hpp"
#include "model/installed.hpp"
#include "util/time.hpp"

namespace zavlin {

// `at` as the metadata's installed_at: RFC 3339 in UTC to the whole second, ending in "Z";
// "1970-01-01T00:00:00Z" when it cannot be written.
std::string installed_at_text(TimePoint at);

// Writes `metadata` as pretty JSON to folder/.zavlin-meta.json through the atomic writer.
// Errors: CoreError::Json labelled "runtime metadata", CoreError::Io from the write.
Result<void> write_runtime_metadata(const std::filesystem::path& folder,
                                    const RuntimeMetadata& metadata);

}  // namespace zavlin
