#pragma once
// Downloading a release archive into a file of the install root, with progress per piece.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "http/agent.hpp"
#include "update/result.hpp"

namespace zavlin {

// Called after every piece of the body is on disk: its length and the length the server
// announced (none when it announced none or an unreadable one).
using DownloadChunkCallback =
    std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

// GETs `url` (with the core's retries and address rules) into the existing file `file`,
// replacing its content. An answer with a status of 400 or more fails with "Download request
// failed with status: {code} {reason}"; other failures are the core's network and I/O errors.
Result<void> download_release(const HttpAgent& agent, std::string_view url,
                              const std::filesystem::path& file,
                              const DownloadChunkCallback& on_chunk);

}  // namespace zavlin
