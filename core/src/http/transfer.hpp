#pragma once
// One request through the agent, redirects included: the building block of the fetch routines.

#include <cstdint>
#include <string>
#include <variant>

#include "error/core_error.hpp"
#include "http/body_sink.hpp"
#include "http/curl_handle.hpp"

namespace zavlin {

struct HttpRequest {
    enum class Method { get, post_json };
    Method method = Method::get;
    std::string url;   // already checked with url_refusal
    std::string body;  // the JSON text of a POST
};

// The outcomes of one attempt.
// The sink saw start, its pieces and finish.
struct TransferDelivered {};
// No success response arrived (connection, name lookup, TLS, time-out, ...).
struct TransferFailed {
    std::string text;
};
// The final status was 400 or more.
struct TransferStatus {
    std::uint16_t status;
};
// A redirect broke the rules (its target was refused, or there were too many).
struct TransferRefused {
    std::string text;
};
// The body broke off after the sink had started.
struct TransferBodyBroken {
    std::string text;
};
// The sink returned an error.
struct TransferSinkFailed {
    CoreError error;
};
// A signal asked the program to end (interrupt_requested): the transfer stopped where it was.
struct TransferInterrupted {};
using TransferOutcome =
    std::variant<TransferDelivered, TransferFailed, TransferStatus, TransferRefused,
                 TransferBodyBroken, TransferSinkFailed, TransferInterrupted>;

// Sends `request` on `handle` (made by make_configured_handle), following up to k_max_redirects
// redirects whose targets pass url_refusal, and streams the final success body into `sink`.
// An exception thrown by the sink is caught inside libcurl's callbacks and rethrown here.
TransferOutcome transfer(CURL* handle, const HttpRequest& request, BodySink& sink);

}  // namespace zavlin
