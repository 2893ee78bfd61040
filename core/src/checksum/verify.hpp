#pragma once
// Verification of a downloaded archive against its published digest, before anything of it is
// unpacked.

#include <filesystem>
#include <string_view>

#include "checksum/checksum_source.hpp"
#include "error/core_error.hpp"

namespace zavlin {

// Compares the download with what `source` publishes. `checksum_text` is the fetched list or
// digest file (unused for Integrity, which hashes `file` again); `actual_sha256_hex` is the
// file's SHA-256 in lower-case hexadecimal; `label` names the download in messages.
// Errors: CoreError::ChecksumMismatch, CoreError::ChecksumMissing, and for Integrity those of
// verify_integrity. The caller removes the file on failure.
Result<void> verify_download(const ChecksumSource& source, const std::filesystem::path& file,
                             std::string_view label, std::string_view checksum_text,
                             std::string_view actual_sha256_hex);

}  // namespace zavlin
