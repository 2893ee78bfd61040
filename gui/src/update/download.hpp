#pragma once
// Downloading a release archive into a file of the install root, with progress per piece.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "error/core_error.hpp"
#include "http/agent.hpp"

namespace zavlin {

// Called after every piece of the body is on disk: its length and the length the server
// announced (none when it announced none or an unreadable one).
using DownloadChunkCallback =
    std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

// GETs `url` (with the core's retries and address rules) into the existing file `file`,
// replacing its content, and fails once the answer announces or reaches more than `max_bytes`.
// An answer with a status of 400 or more fails with "Download request failed with status: {code}
// {reason}"; a failure to store the body names the archive's address, not `file`; others are
// the core's network errors.
Result<void> download_release(const HttpAgent& agent, std::string_view url,
                              const std::filesystem::path& file, std::uint64_t max_bytes,
                              const DownloadChunkCallback& on_chunk);

}  // namespace zavlin
