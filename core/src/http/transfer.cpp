/*
 * Runs one HTTP request on a caller's libcurl handle, follows the redirects the address policy
 * allows, and feeds the final success body into a BodySink. transfer loops once per hop: it makes
 * a fresh HopState, points libcurl's header, body and progress callbacks at it, runs easy_perform,
 * then asks conclude for the outcome. HopState reads each status line and header as it arrives. At
 * the blank line ending a response it decides whether to skip it (1xx, redirect), stop (400 or
 * more) or start the sink. It keeps sink errors, interrupts and exceptions, which must not cross
 * libcurl, for conclude. When conclude gives nothing, the redirect target is read from libcurl,
 * checked, and the loop runs again with it.
 */
#include "http/transfer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <string_view>

#include "http/url_policy.hpp"
#include "util/interrupt_scope.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace {

// A status is followed only when it is one of these five and a Location header came with it; 300,
// 304 and the rest go to the sink like any other response below 400.
bool is_followed_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Accepts only a whole run of decimal digits: "204" gives 204, while "", "12a", "-1", "+1" or a
// value above the uint64 range give nothing.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// What libcurl's callbacks learn about the response of one hop, and the body handed onward.
class HopState {
public:
    // The sink is held by reference and must outlive the hop; each HopState serves a single
    // easy_perform call.
    explicit HopState(BodySink& sink) : m_sink(sink) {}

    // Returning a count other than size * count makes libcurl abort the transfer, which is how a
    // false from header_line or a caught exception stops it.
    static size_t on_header(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<HopState*>(user);
        // Nothing may unwind through libcurl: an exception is kept and rethrown after it returns.
        try {
            return self->header_line(std::string_view(data, size * count)) ? size * count : 0;
        } catch (...) {
            self->m_exception = std::current_exception();
            return 0;
        }
    }

    // Called often while the transfer runs, waits included: a signal that asks the program to
    // end stops it within moments, even when the server has gone quiet.
    static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        if (!interrupt_requested()) return 0;
        // A nonzero return aborts the transfer; the flag lets conclude report the interrupt
        // instead of libcurl's abort error.
        static_cast<HopState*>(user)->m_interrupted = true;
        return 1;
    }

    static size_t on_body(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<HopState*>(user);
        try {
            return self->body_bytes(std::string_view(data, size * count)) ? size * count : 0;
        } catch (...) {
            self->m_exception = std::current_exception();
            return 0;
        }
    }

    // After libcurl returned: the outcome of the hop, or nothing when a redirect is to be followed.
    std::optional<TransferOutcome> conclude(CURLcode code, const char* error_text) {
        // The state kept by the callbacks explains why libcurl stopped, so it is checked before
        // the curl code: a 404 makes end_of_headers return false and libcurl reports a write
        // error, yet the caller gets TransferStatus{404}.
        if (m_exception) std::rethrow_exception(m_exception);
        if (m_interrupted) return TransferInterrupted{};
        if (m_sink_error) return TransferSinkFailed{std::move(*m_sink_error)};
        if (m_failed_status) return TransferStatus{*m_failed_status};
        if (code != CURLE_OK) {
            // The error buffer is cleared before every perform, so an empty one falls back to
            // libcurl's generic text for the code.
            std::string text = *error_text != '\0' ? error_text : curl().easy_strerror(code);
            // Once the sink has started it may already hold part of the body, so a failure then
            // counts as a broken body, not a plain failure.
            if (m_started) return TransferBodyBroken{std::move(text)};
            return TransferFailed{std::move(text)};
        }
        // The redirect's body was discarded and the sink never started, so transfer can reuse the
        // same sink on the next hop.
        if (m_redirect) return std::nullopt;
        // If neither the end of the headers nor any body bytes started the sink, it is started
        // here so that it still sees start before finish.
        if (!m_started) {
            if (auto started = begin(); !started) return TransferSinkFailed{started.error()};
        }
        if (auto finished = m_sink.finish(); !finished) return TransferSinkFailed{finished.error()};
        return TransferDelivered{};
    }

    long status() const { return m_status; }

private:
    bool header_line(std::string_view line) {
        // libcurl hands over the status line of every response, interim ones included, so the
        // per-response state is reset here.
        if (line.starts_with("HTTP/")) {
            // A new response begins (an interim 1xx may come before the final one).
            const std::size_t space = line.find(' ');
            const auto code = parse_decimal(
                space == std::string_view::npos ? std::string_view{} : line.substr(space + 1, 3));
            // "HTTP/1.1 404 Not Found" has its space at index 8, the next three characters "404"
            // give 404; a line with no space or no digits there gives 0, which end_of_headers
            // treats like a success.
            m_status = code ? static_cast<long>(*code) : 0;
            // Headers of an interim response must not carry over into the final one.
            m_length.reset();
            m_has_location = false;
            return true;
        }
        const std::string_view trimmed = trim(line);
        // The line that closes a header block trims to empty.
        if (trimmed.empty()) return end_of_headers();
        const std::size_t colon = trimmed.find(':');
        if (colon == std::string_view::npos) return true;
        // Lowered so that "Content-Length" and "content-length" match alike.
        const std::string name = ascii_lower(trimmed.substr(0, colon));
        const std::string_view value = trim(trimmed.substr(colon + 1));
        // A length that does not parse is dropped, so the sink is started without a size.
        if (name == "content-length") m_length = parse_decimal(value);
        // Only presence is kept; the target itself is taken from libcurl after the hop.
        if (name == "location" && !value.empty()) m_has_location = true;
        return true;
    }

    bool end_of_headers() {
        // An interim response is followed by the real one, so nothing is started yet.
        if (m_status >= 100 && m_status < 200) return true;
        if (is_followed_redirect(m_status) && m_has_location) {
            m_redirect = true;  // its body is skipped
            return true;
        }
        if (m_status >= 400) {
            // The error body is of no use; stop reading it.
            m_failed_status = static_cast<std::uint16_t>(m_status);
            return false;
        }
        // Any other status below 400 (0 included) starts the sink before the first body byte, with
        // the Content-Length if it parsed.
        return begin().has_value();
    }

    Result<void> begin() {
        // Set before start runs, so a failed start still counts as started and conclude reports
        // the sink error rather than starting again.
        m_started = true;
        auto started = m_sink.start(m_length);
        if (!started) m_sink_error = started.error();
        return started;
    }

    // Each chunk goes on as it arrived, so that a slow link still shows progress.
    bool body_bytes(std::string_view data) {
        // A redirect's body is accepted and dropped so libcurl reads to the end of the hop.
        if (m_redirect) return true;
        if (!m_started && !begin()) return false;
        while (!data.empty()) {
            // Pieces of at most k_body_chunk_size bytes, the last one shorter when the data does
            // not divide evenly.
            const std::string_view piece = data.substr(0, k_body_chunk_size);
            data.remove_prefix(piece.size());
            if (auto written = m_sink.write(piece); !written) {
                m_sink_error = written.error();
                return false;
            }
        }
        return true;
    }

    BodySink& m_sink;
    long m_status = 0;
    std::optional<std::uint64_t> m_length;
    bool m_has_location = false;
    bool m_redirect = false;
    bool m_started = false;
    bool m_interrupted = false;
    // Set only for a final status of 400 or more.
    std::optional<std::uint16_t> m_failed_status;
    std::optional<CoreError> m_sink_error;
    // Holds an exception thrown inside a callback until conclude rethrows it outside libcurl.
    std::exception_ptr m_exception;
};

// Frees the Content-Type header list on every return path of transfer.
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};

}  // namespace

TransferOutcome transfer(CURL* handle, const HttpRequest& request, BodySink& sink) {
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    bool post = request.method == HttpRequest::Method::post_json;
    if (post) {
        // Built once and reused by every hop that still posts.
        headers.reset(curl().slist_append(nullptr, "Content-Type: application/json"));
        if (!headers) return TransferFailed{"out of memory"};
    }
    std::string url = request.url;
    // libcurl writes into this buffer during perform; it is detached after each perform because
    // the stack buffer dies when transfer returns.
    char error_text[CURL_ERROR_SIZE];

    // redirects counts the hops already followed; with a limit of 5, the redirect seen when
    // redirects is 5 (the sixth) is refused.
    for (int redirects = 0;; ++redirects) {
        HopState hop(sink);
        // Cleared each hop so a message from an earlier hop is never reported.
        error_text[0] = '\0';
        curl().easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl().easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
        curl().easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HopState::on_header);
        // The callback data must point at this hop's new HopState, so every option is set again on
        // each pass.
        curl().easy_setopt(handle, CURLOPT_HEADERDATA, &hop);
        curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HopState::on_body);
        curl().easy_setopt(handle, CURLOPT_WRITEDATA, &hop);
        curl().easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &HopState::on_progress);
        curl().easy_setopt(handle, CURLOPT_XFERINFODATA, &hop);
        // Without this libcurl does not call the progress callback, and interrupts would go
        // unnoticed during quiet waits.
        curl().easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        if (post) {
            curl().easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
            // libcurl reads the body from request.body's storage, which stays alive for the whole
            // call.
            curl().easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
            curl().easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(request.body.size()));
        } else {
            // Options stay on the handle, so after a POST turns into a GET the header list and
            // POST mode must be undone.
            curl().easy_setopt(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
            curl().easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        }
        const CURLcode code = curl().easy_perform(handle);
        curl().easy_setopt(handle, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        if (auto outcome = hop.conclude(code, error_text)) return std::move(*outcome);

        // Follow the redirect: libcurl resolves the Location header against the current address.
        char* target = nullptr;
        // A hop ends here only for a followed status with a Location header, yet libcurl may still
        // give no target.
        if (curl().easy_getinfo(handle, CURLINFO_REDIRECT_URL, &target) != CURLE_OK ||
            target == nullptr) {
            return TransferFailed{fmt::format("HTTP {} without a usable location", hop.status())};
        }
        if (redirects == k_max_redirects) {
            return TransferRefused{
                fmt::format("too many redirects (more than {})", k_max_redirects)};
        }
        // Every redirect target passes the same policy as the first address.
        if (auto refusal = url_refusal(target)) {
            return TransferRefused{fmt::format("refused redirect to {}: {}", target, *refusal)};
        }
        url = target;
        // As browsers do: 301, 302 and 303 turn a POST into a GET; 307 and 308 repeat it.
        if (post && hop.status() <= 303) post = false;
    }
}

}  // namespace zavlin
