#include "testing/fixture_server.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "testing/gzip.hpp"
#include "util/text.hpp"

namespace zavlin {

FixtureResponse FixtureResponse::ok(std::string body, std::string content_type) {
    FixtureResponse response;
    response.body = std::move(body);
    response.content_type = std::move(content_type);
    return response;
}

FixtureResponse FixtureResponse::status_only(int status) {
    FixtureResponse response;
    response.status = status;
    return response;
}

FixtureResponse FixtureResponse::redirect(std::string location, int status) {
    FixtureResponse response;
    response.status = status;
    response.headers.emplace_back("Location", std::move(location));
    return response;
}

// Compresses whatever body the response holds at this moment, so a later change to the body would
// go out uncompressed under the gzip header.
FixtureResponse FixtureResponse::gzipped() && {
    body = gzip_compress(body);
    headers.emplace_back("Content-Encoding", "gzip");
    return std::move(*this);
}

FixtureResponse FixtureResponse::with_framing(Framing value) && {
    framing = value;
    return std::move(*this);
}

FixtureResponse FixtureResponse::paced(std::size_t size,
                                       std::function<bool(std::size_t sent)> after) && {
    framing = Framing::paced;
    // A size of zero becomes 1, because a piece of zero bytes would never move the offset on.
    piece_size = std::max<std::size_t>(size, 1);
    after_piece = std::move(after);
    return std::move(*this);
}

FixtureResponse FixtureResponse::handed_over(
    std::size_t size, std::shared_ptr<const std::atomic<std::uint64_t>> taken) && {
    // The callback naps 1 ms at a time, up to 30,000 times, until the client has taken at least
    // `sent` bytes; if it still has not, it returns false and the paced provider ends the
    // connection. With size 4, the server sends 4 bytes and waits for taken to reach 4 before the
    // next 4.
    return std::move(*this).paced(size, [taken](std::size_t sent) {
        for (int i = 0; i < 30'000 && taken->load() < sent; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return taken->load() >= sent;
    });
}

FixtureResponse FixtureResponse::with_header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

std::string LoggedRequest::header(std::string_view name) const {
    // Both sides are lowered, so "content-type" finds "Content-Type"; an absent header and one
    // with an empty value both give an empty text.
    const std::string wanted = ascii_lower(name);
    for (const auto& [key, value] : headers) {
        if (ascii_lower(key) == wanted) return value;
    }
    return {};
}

namespace {

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Deleter {
    void operator()(X509* cert) const { X509_free(cert); }
};

// A key and a certificate for 127.0.0.1 that signs itself, valid for a day.
std::unique_ptr<httplib::Server> make_self_signed_server() {
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, X509Deleter> cert(X509_new());
    if (!key || !cert) throw std::runtime_error("could not make a test certificate");
    // OpenSSL counts versions from zero, so 2 marks an X.509 v3 certificate.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from a minute ago, so a small clock difference does not make the fresh certificate not
    // yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 60 * 60);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject, signed below with its own key: the certificate signs itself.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        throw std::runtime_error("could not sign the test certificate");
    }
    // The server context takes its own references to both.
    return std::make_unique<httplib::SSLServer>(cert.get(), key.get());
}

void send_response(const FixtureResponse& scripted, httplib::Response& res) {
    res.status = scripted.status;
    for (const auto& [name, value] : scripted.headers) res.set_header(name, value);
    // An empty body skips the framing switch, so every framing sends a plain empty body and
    // after_piece is never called.
    if (scripted.body.empty()) {
        res.set_content("", scripted.content_type);
        return;
    }
    // A content provider keeps the bytes exactly as scripted: the server compresses only
    // chunked provider output, never a body of known length.
    auto body = std::make_shared<const std::string>(scripted.body);
    switch (scripted.framing) {
        case FixtureResponse::Framing::length:
            res.set_content_provider(
                body->size(), scripted.content_type,
                [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    return sink.write(body->data() + offset, length);
                });
            break;
        case FixtureResponse::Framing::chunked:
            res.set_chunked_content_provider(
                scripted.content_type, [body](std::size_t offset, httplib::DataSink& sink) {
                    // The whole remainder goes in one write; the next call, at the end, finishes
                    // the chunked stream.
                    if (offset < body->size()) {
                        return sink.write(body->data() + offset, body->size() - offset);
                    }
                    sink.done();
                    return true;
                });
            break;
        case FixtureResponse::Framing::paced:
            res.set_content_provider(
                body->size(), scripted.content_type,
                [body, size = scripted.piece_size, after = scripted.after_piece](
                    std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The length httplib offers is ignored, so each call writes at most one piece:
                    // a 10-byte body in pieces of 4 goes out as 4, 4 and 2 bytes, with after_piece
                    // told 4, 8 and 10.
                    const std::size_t piece = std::min(size, body->size() - offset);
                    return sink.write(body->data() + offset, piece) && after(offset + piece);
                });
            break;
        case FixtureResponse::Framing::truncated:
            res.set_content_provider(
                body->size(), scripted.content_type,
                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // For an 11-byte body, 5 bytes go out under a Content-Length of 11.
                    if (offset == 0) sink.write(body->data(), body->size() / 2);
                    return false;  // cancels the response: the server closes the connection
                });
            break;
    }
}

}  // namespace

struct FixtureServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    Scheme scheme = Scheme::http;

    // Guards routes and log, which server threads and the test thread use at once; mutable so the
    // const readers can lock it.
    mutable std::mutex mutex;
    std::map<std::string, Handler, std::less<>> routes;
    std::vector<LoggedRequest> log;

    void handle(const httplib::Request& req, httplib::Response& res) {
        // The request is copied into its logged form before locking, and the handler gets that
        // same copy.
        LoggedRequest logged{req.method, req.path, req.target, {}, req.body};
        for (const auto& [name, value] : req.headers) logged.headers.emplace_back(name, value);
        Handler handler;
        {
            const std::lock_guard lock(mutex);
            log.push_back(logged);
            // The handler is copied out so it runs after the lock is released: a slow handler, or
            // one that calls route or requests, then blocks no other request.
            if (auto found = routes.find(req.path); found != routes.end()) handler = found->second;
        }
        // An unrouted path is still logged, then answered 404.
        if (!handler) {
            FixtureResponse missing =
                FixtureResponse::ok("no fixture for " + req.path, "text/plain");
            missing.status = 404;
            send_response(missing, res);
            return;
        }
        send_response(handler(logged), res);
    }
};

FixtureServer::FixtureServer(Scheme scheme) : m_impl(std::make_unique<Impl>()) {
    m_impl->scheme = scheme;
    m_impl->server =
        scheme == Scheme::http ? std::make_unique<httplib::Server>() : make_self_signed_server();
    httplib::Server& server = *m_impl->server;
    if (!server.is_valid()) throw std::runtime_error("the fixture server could not be set up");
    // The raw Impl pointer stays valid: the destructor stops the server and joins its thread
    // before m_impl is freed.
    const auto handler = [impl = m_impl.get()](const httplib::Request& req,
                                               httplib::Response& res) { impl->handle(req, res); };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    // The system picks a free port on the loopback address only; zero or less means binding
    // failed.
    m_impl->port = server.bind_to_any_port("127.0.0.1");
    if (m_impl->port <= 0) throw std::runtime_error("the fixture server could not bind a port");
    m_impl->thread = std::thread([&server] { server.listen_after_bind(); });
    // The socket already listens, so connections queue up even before the loop runs; waiting
    // here only keeps stop() from racing the start of the loop.
    while (!server.is_running()) std::this_thread::yield();
}

FixtureServer::~FixtureServer() {
    // Stop comes first: listen_after_bind returns only once the server is stopped, so joining
    // first would wait forever.
    m_impl->server->stop();
    m_impl->thread.join();
}

int FixtureServer::port() const {
    return m_impl->port;
}

std::string FixtureServer::base_url() const {
    const char* scheme = m_impl->scheme == Scheme::http ? "http" : "https";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_impl->port);
}

std::string FixtureServer::url(std::string_view path) const {
    return base_url() + std::string(path);
}

void FixtureServer::route(std::string path, FixtureResponse response) {
    route(std::move(path), [response](const LoggedRequest&) { return response; });
}

void FixtureServer::route(std::string path, std::vector<FixtureResponse> responses) {
    // An empty list is refused because the index below clamps to size() - 1.
    if (responses.empty()) throw std::invalid_argument("a route needs at least one response");
    auto script = std::make_shared<std::vector<FixtureResponse>>(std::move(responses));
    auto next = std::make_shared<std::size_t>(0);
    // A mutex of the route's own, since server threads may call this handler at once, outside
    // Impl's lock.
    auto mutex = std::make_shared<std::mutex>();
    route(std::move(path), [script, next, mutex](const LoggedRequest&) {
        const std::lock_guard lock(*mutex);
        // With three responses, requests one to three get entries 0, 1 and 2, and every later
        // request gets entry 2 again.
        const std::size_t index = std::min(*next, script->size() - 1);
        ++*next;
        return (*script)[index];
    });
}

void FixtureServer::route(std::string path, Handler handler) {
    const std::lock_guard lock(m_impl->mutex);
    // Routing a path again replaces its handler for later requests.
    m_impl->routes[std::move(path)] = std::move(handler);
}

std::vector<LoggedRequest> FixtureServer::requests() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->log;
}

std::size_t FixtureServer::request_count(std::string_view path) const {
    const std::lock_guard lock(m_impl->mutex);
    // Counts requests of any method whose path, query excluded, equals `path` exactly.
    return static_cast<std::size_t>(std::count_if(m_impl->log.begin(), m_impl->log.end(),
                                                  [&](const auto& r) { return r.path == path; }));
}

RefusingAddress::RefusingAddress() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // With sin_port left zero the system picks a free port, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Bound but not listening: the port is ours, and a connection to it is refused.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (m_socket >= 0) ::close(m_socket);
        throw std::runtime_error("could not reserve a port");
    }
    m_port = ntohs(address.sin_port);
}

RefusingAddress::~RefusingAddress() {
    ::close(m_socket);
}

std::string RefusingAddress::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

}  // namespace zavlin
