#pragma once
// Requests of the core: GET with retries (streamed or as text) and the one-shot JSON POST.
//
// A GET is tried up to three times. A transport failure (no connection, name lookup, TLS,
// time-out, a connection broken before the headers), HTTP 429 and HTTP 500-599 are tried again
// after retry_delay; any other status of 400 or more fails at once. Addresses and redirect
// targets must pass url_refusal; a refused address fails at once with CoreError::Http. Errors
// name the requested address, not a redirect target. A signal held back by an InterruptScope
// stops a request within moments, stalled or not, with interrupted_error(), never retried.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "http/agent.hpp"
#include "http/body_sink.hpp"

namespace zavlin {

inline constexpr int k_max_attempts = 3;
// The largest body read as text: 10 MiB.
inline constexpr std::size_t k_text_limit = 10 * 1024 * 1024;

// The pause after attempt `attempt` (1 or 2): 250 ms, then 1000 ms.
std::chrono::milliseconds retry_delay(int attempt);

// GET `url` with retries and stream the success response's body into `sink` (no size limit).
// Before the sink starts: CoreError::Http (transport, refused) or CoreError::HttpStatus. Once it
// has started nothing is retried: a broken body is CoreError::PlainIo with the transport text,
// and the sink's own errors are returned unchanged.
Result<void> fetch_with_retry(const HttpAgent& agent, std::string_view url, BodySink& sink);

// GET `url` with retries and return the body as UTF-8 text (gzip already decoded). A body over
// `limit` bytes, not UTF-8, or broken while reading is CoreError::Http; the read is not retried.
Result<std::string> fetch_text(const HttpAgent& agent, std::string_view url,
                               std::size_t limit = k_text_limit);

// POST `json` to `url` once, with Content-Type application/json, and return the body as text
// under the rules of fetch_text. CoreError::Http for transport and body failures,
// CoreError::HttpStatus for a status of 400 or more.
Result<std::string> post_json(const HttpAgent& agent, std::string_view url, std::string_view json);

}  // namespace zavlin
