#pragma once
// An HTTP server inside the test process, answering scripted responses per path.
//
//     FixtureServer server;
//     server.route("/node/index.json", FixtureResponse::ok(index_json));
//     server.route("/flaky", {FixtureResponse::status(503), FixtureResponse::ok("fine")});
//     fetch_text(agent, server.url("/flaky"));
//     EXPECT_EQ(server.request_count("/flaky"), 2u);
//
// It listens on 127.0.0.1 on a port the system picks, serves on its own threads until it is
// destroyed, and logs every request. A path without a route answers 404.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavlin {

using FixtureHeaders = std::vector<std::pair<std::string, std::string>>;

// One scripted answer. Build it with the factories, then adjust it with the modifiers.
struct FixtureResponse {
    enum class Framing {
        length,     // Content-Length and the whole body
        chunked,    // no Content-Length: chunked transfer encoding (the server may then compress
                    // a text type on its own; clients decode it transparently)
        truncated,  // Content-Length of the whole body, the first half of it, then the connection
                    // closes
        paced,      // Content-Length and the body piece by piece, as `paced` sets up
    };

    int status = 200;
    std::string body;
    std::string content_type = "application/octet-stream";
    FixtureHeaders headers;
    Framing framing = Framing::length;
    std::size_t piece_size = 0;                         // paced framing only
    std::function<bool(std::size_t sent)> after_piece;  // paced framing only

    static FixtureResponse ok(std::string body,
                              std::string content_type = "application/octet-stream");
    static FixtureResponse status_only(int status);
    // A redirect to `location` (absolute, or a path on this server).
    static FixtureResponse redirect(std::string location, int status = 302);

    // The body gzip-compressed, with Content-Encoding: gzip.
    FixtureResponse gzipped() &&;
    FixtureResponse with_framing(Framing framing) &&;
    // The body in pieces of `size` bytes, each sent on its own; after each the server calls
    // `after_piece` (on its own thread) with the bytes sent so far, and goes on when it returns
    // true or closes the connection when it returns false. A test can so stall a download, or
    // wait for the client to take each piece before sending the next.
    FixtureResponse paced(std::size_t size, std::function<bool(std::size_t sent)> after_piece) &&;
    // Paced in pieces of `size` bytes, each sent once the client has taken all before it, as
    // `taken` (kept by the test) counts: the client then gets exactly one chunk per piece. Gives
    // up, closing the connection, when the client takes nothing for half a minute.
    FixtureResponse handed_over(std::size_t size,
                                std::shared_ptr<const std::atomic<std::uint64_t>> taken) &&;
    FixtureResponse with_header(std::string name, std::string value) &&;
};

// One request as the server saw it.
struct LoggedRequest {
    std::string method;
    std::string path;    // without the query
    std::string target;  // as sent, with the query
    FixtureHeaders headers;
    std::string body;

    // The first value of header `name` (any letter case), or an empty text.
    std::string header(std::string_view name) const;
};

class FixtureServer {
public:
    enum class Scheme {
        http,
        https_self_signed,  // TLS with a certificate made up on the spot, which no client trusts
    };
    using Handler = std::function<FixtureResponse(const LoggedRequest&)>;

    // Starts serving; throws std::runtime_error when the server cannot start.
    explicit FixtureServer(Scheme scheme = Scheme::http);
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" (https for a TLS server), without a final slash.
    std::string base_url() const;
    // base_url() followed by `path`.
    std::string url(std::string_view path) const;

    // Every request for `path` (any method) gets `response`.
    void route(std::string path, FixtureResponse response);
    // Requests for `path` get the responses in order; the last one answers every later request.
    void route(std::string path, std::vector<FixtureResponse> responses);
    // Requests for `path` are answered by `handler` (called on a server thread).
    void route(std::string path, Handler handler);

    // Every request so far, in order of arrival.
    std::vector<LoggedRequest> requests() const;
    // How many requests asked for `path`.
    std::size_t request_count(std::string_view path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// An address on 127.0.0.1 where nothing listens, so connecting is refused at once. The port
// stays reserved (bound, never listening) for the object's lifetime.
class RefusingAddress {
public:
    RefusingAddress();
    ~RefusingAddress();
    RefusingAddress(const RefusingAddress&) = delete;
    RefusingAddress& operator=(const RefusingAddress&) = delete;

    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "/") const;

private:
    int m_socket = -1;
    int m_port = 0;
};

}  // namespace zavlin
