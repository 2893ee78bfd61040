#pragma once
// Downloading a release archive to disk, hashing it on the way and reporting progress.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "http/agent.hpp"
#include "install/install_progress.hpp"

namespace zavlin {

struct DownloadedArchive {
    std::string sha256_hex;  // SHA-256 of every byte written, 64 lower-case hexadecimal digits
    std::uint64_t bytes = 0;
};

// Creates `file` (mode 0666 before the umask; CoreError::Io naming it on failure), then GETs
// `url` with retries and streams the body into it through one 128 KiB buffer, feeding the
// same bytes to a SHA-256 hasher, so the archive is read only once. `progress` hears `label`
// and the length once the headers arrived, the running count after every piece, and the end.
// Errors: those of fetch_with_retry (CoreError::Http, CoreError::HttpStatus before the body,
// CoreError::PlainIo for a broken body) and CoreError::PlainIo for a failed write. The caller
// removes `file` on failure.
Result<DownloadedArchive> download_archive(const HttpAgent& agent, std::string_view url,
                                           const std::filesystem::path& file,
                                           std::string_view label, InstallProgress& progress);

}  // namespace zavlin
