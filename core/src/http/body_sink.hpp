#pragma once
// Where the body of a successful response goes while it streams in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "error/core_error.hpp"

namespace zavlin {

// The largest piece a body is handed over in: what one read of the connection may return.
inline constexpr std::size_t k_body_chunk_size = 128 * 1024;

// Receives one response body, in this order: `start` once, `write` per piece, `finish` once.
// Nothing is called for failed attempts, error statuses or redirects. An error returned by any
// of the three stops the transfer and is returned by the request unchanged. The calls happen on
// the requesting thread.
class BodySink {
public:
    virtual ~BodySink() = default;

    // The final response's headers arrived with a success status; `total` is its Content-Length
    // header when that is a decimal number.
    virtual Result<void> start(std::optional<std::uint64_t> total) = 0;
    // The next piece of the body as it arrived: never empty, at most k_body_chunk_size bytes.
    virtual Result<void> write(std::span<const char> piece) = 0;
    // The body arrived whole. Not called when it broke off.
    virtual Result<void> finish() = 0;
};

}  // namespace zavlin
