/*
 * Implements the core's GET and POST requests, each on one configured libcurl handle. An address
 * is first checked by url_refusal, then a handle is made from the agent's shared state and
 * transfer runs the request into a BodySink. The outcome is either tried again after the agent's
 * pause or turned into a Result by final_result. fetch_text and post_json collect the body through
 * a TextSink, while fetch_with_retry streams it into the caller's own sink.
 */
#include "http/fetch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "error/try.hpp"
#include "http/transfer.hpp"
#include "http/url_policy.hpp"
#include "util/interrupt_scope.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace {

// How a body that broke off after the sink started is reported.
enum class BrokenBody { plain_io, http };

CoreError http_error(std::string_view url, std::string text) {
    return CoreError::Http{std::string(url), TransportError{std::move(text)}};
}

// Collects a body as text, refusing more than `limit` bytes.
class TextSink final : public BodySink {
public:
    // m_url only views the address, so the caller's string must outlive the sink; fetch_text and
    // post_json keep it alive for the whole call.
    TextSink(std::string_view url, std::size_t limit) : m_url(url), m_limit(limit) {}

    Result<void> start(std::optional<std::uint64_t>) override { return {}; }
    Result<void> write(std::span<const char> piece) override {
        // Comparing the piece with the room left, rather than adding sizes, cannot overflow
        // because m_text never grows past m_limit. With 3 bytes left, a 4-byte piece is refused.
        // The MiB count rounds down: 10485760 >> 20 is 10.
        if (piece.size() > m_limit - m_text.size()) {
            return http_error(m_url,
                              fmt::format("the response is larger than {} MiB", m_limit >> 20));
        }
        m_text.append(piece.data(), piece.size());
        return {};
    }
    Result<void> finish() override {
        // Checked only once the whole body is in, since a piece may end inside a multi-byte
        // character.
        if (!is_valid_utf8(m_text)) return http_error(m_url, "the response is not valid UTF-8");
        return {};
    }
    std::string take() { return std::move(m_text); }

private:
    std::string_view m_url;
    std::size_t m_limit;
    std::string m_text;
};

// Loading libcurl first lets the error tell why the library is missing; make_configured_handle
// requires it to be loaded.
Result<CurlEasy> open_handle(const HttpAgent& agent, std::string_view url) {
    if (const auto& library = load_curl(); !library) return http_error(url, library.error());
    CurlEasy handle = make_configured_handle(*agent.shared());
    if (!handle) return http_error(url, "the HTTP client could not be set up");
    return handle;
}

// Turns an outcome that is not worth another attempt into the caller's result.
Result<void> final_result(TransferOutcome& outcome, std::string_view url, BrokenBody broken) {
    // The alternatives are tested in turn. What is left is read as TransferSinkFailed, and its
    // error is moved out unchanged.
    if (std::holds_alternative<TransferDelivered>(outcome)) return {};
    if (auto* failed = std::get_if<TransferFailed>(&outcome)) return http_error(url, failed->text);
    if (auto* status = std::get_if<TransferStatus>(&outcome)) {
        return CoreError::HttpStatus{std::string(url), status->status};
    }
    if (auto* refused = std::get_if<TransferRefused>(&outcome))
        return http_error(url, refused->text);
    if (auto* body = std::get_if<TransferBodyBroken>(&outcome)) {
        // The same broken body becomes an Http error for text and POST, but a PlainIo error for a
        // stream.
        if (broken == BrokenBody::http) return http_error(url, body->text);
        return CoreError::PlainIo{IoError{std::make_error_code(std::errc::io_error), body->text}};
    }
    if (std::holds_alternative<TransferInterrupted>(outcome)) return interrupted_error();
    return std::move(std::get<TransferSinkFailed>(outcome).error);
}

bool worth_retrying(const TransferOutcome& outcome) {
    if (std::holds_alternative<TransferFailed>(outcome)) return true;
    if (const auto* status = std::get_if<TransferStatus>(&outcome)) {
        // Only 429 and 500-599 count among statuses: a 503 is tried again, a 404 is returned at
        // once.
        return status->status == 429 || (status->status >= 500 && status->status <= 599);
    }
    return false;
}

Result<void> get_with_retry(const HttpAgent& agent, std::string_view url, BodySink& sink,
                            BrokenBody broken) {
    if (auto refusal = url_refusal(url)) return http_error(url, "refused: " + *refusal);
    auto handle = open_handle(agent, url);
    if (!handle) return handle.error();
    const HttpRequest request{HttpRequest::Method::get, std::string(url), {}};
    // The same handle serves every attempt. On attempt 3 (k_max_attempts) any outcome is final, so
    // at most two pauses occur.
    for (int attempt = 1;; ++attempt) {
        TransferOutcome outcome = transfer(handle->get(), request, sink);
        if (attempt == k_max_attempts || !worth_retrying(outcome)) {
            return final_result(outcome, url, broken);
        }
        // An interrupt between attempts ends the request instead of sleeping first.
        if (interrupt_requested()) return interrupted_error();
        agent.pause(retry_delay(attempt));
    }
}

}  // namespace

std::chrono::milliseconds retry_delay(int attempt) {
    // The attempt number squared, times 250 ms: attempt 1 gives 250 ms and attempt 2 gives 1000
    // ms. Any attempt below 1 gives 250 ms.
    return std::chrono::milliseconds(std::max(attempt * attempt, 1) * 250);
}

Result<void> fetch_with_retry(const HttpAgent& agent, std::string_view url, BodySink& sink) {
    return get_with_retry(agent, url, sink, BrokenBody::plain_io);
}

Result<std::string> fetch_text(const HttpAgent& agent, std::string_view url, std::size_t limit) {
    TextSink sink(url, limit);
    // ZV_TRY returns any error early; only on success is the collected text moved out.
    ZV_TRY(get_with_retry(agent, url, sink, BrokenBody::http));
    return sink.take();
}

Result<std::string> post_json(const HttpAgent& agent, std::string_view url, std::string_view json) {
    if (auto refusal = url_refusal(url)) return http_error(url, "refused: " + *refusal);
    auto handle = open_handle(agent, url);
    if (!handle) return handle.error();
    TextSink sink(url, k_text_limit);
    const HttpRequest request{HttpRequest::Method::post_json, std::string(url), std::string(json)};
    // A single transfer with no retry loop: every outcome, 503 included, goes straight to
    // final_result.
    TransferOutcome outcome = transfer(handle->get(), request, sink);
    ZV_TRY(final_result(outcome, url, BrokenBody::http));
    return sink.take();
}

}  // namespace zavlin
