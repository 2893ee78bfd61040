#pragma once
// npm integrity values ("sha512-<base64>") checked against a downloaded file.

#include <filesystem>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

// Hashes `file` with the value's algorithm (sha512 or sha256) and compares the base64 digest
// exactly. Errors: CoreError::Archive for a malformed value or another algorithm,
// CoreError::ChecksumMismatch with algorithm-prefixed texts, CoreError::Io for the file.
// `label` names the download in messages.
Result<void> verify_integrity(const std::filesystem::path& file, std::string_view label,
                              std::string_view integrity);

}  // namespace zavlin
