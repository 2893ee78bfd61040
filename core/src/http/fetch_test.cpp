/*
 * Exercises the request functions against a local FixtureServer. It covers which failures are
 * retried and with what pauses, redirect limits and refused targets, the text size limit and UTF-8
 * check, how a streamed body reaches a BodySink, the one-shot JSON POST and the use of agent
 * copies from several threads. The Fetch fixture pairs a server with an agent whose pauses are
 * recorded instead of slept. RecordingSink logs each sink call as text, so tests compare call
 * sequences directly. Most tests route a path to scripted responses, make a request and compare
 * the request count, the pauses and the result or error message.
 */
#include "http/fetch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "testing/fixture_server.hpp"
#include "testing/scoped_env.hpp"

namespace zavlin {
namespace {

using std::chrono::milliseconds;
using Framing = FixtureResponse::Framing;

// A fixture server and an agent that records its pauses instead of sleeping.
class Fetch : public ::testing::Test {
protected:
    // The pause hook replaces sleeping for this agent only, so every retry delay lands in `pauses`
    // and the tests run without waiting.
    Fetch() {
        agent.set_pause([this](milliseconds pause) { pauses.push_back(pause); });
    }

    // Every CoreError::Http message in these tests starts with this text and the address as
    // requested, never a redirect target.
    std::string http_error_prefix(std::string_view path) const {
        return "network error while fetching " + server.url(path) + ": ";
    }

    FixtureServer server;
    HttpAgent agent;
    std::vector<milliseconds> pauses;
};

// Remembers every call of a body sink as a short text.
class RecordingSink : public BodySink {
public:
    Result<void> start(std::optional<std::uint64_t> total) override {
        // "none" marks a response without a usable Content-Length, such as a chunked one.
        events.push_back("start " + (total ? std::to_string(*total) : std::string("none")));
        return {};
    }
    Result<void> write(std::span<const char> piece) override {
        events.push_back("write " + std::to_string(piece.size()));
        body.append(piece.data(), piece.size());
        // Kept so tests can check that no piece exceeded k_body_chunk_size.
        largest = std::max(largest, piece.size());
        // Stored after the append, so a reader on the server thread never sees more than the sink
        // holds.
        taken->store(body.size());
        return {};
    }
    Result<void> finish() override {
        events.push_back("finish");
        return {};
    }

    std::vector<std::string> events;
    std::string body;
    std::size_t largest = 0;  // the largest piece written
    // The bytes written so far, for a paced server on another thread.
    std::shared_ptr<std::atomic<std::uint64_t>> taken =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

// The attempt squared times 250 ms: 1·1·250 and 2·2·250.
TEST(RetryDelay, GrowsFrom250MillisecondsToOneSecond) {
    EXPECT_EQ(retry_delay(1), milliseconds(250));
    EXPECT_EQ(retry_delay(2), milliseconds(1000));
}

TEST_F(Fetch, TextRetriesTransientFailuresOnly) {
    const auto ok = [](std::string body) { return FixtureResponse::ok(std::move(body)); };
    const auto status = FixtureResponse::status_only;
    struct Case {
        const char* name;
        std::vector<FixtureResponse> script;
        std::size_t requests;
        std::optional<std::string> body;  // the text on success
        int status;                       // HttpStatus code, 0 for none
        std::string error_part;           // part of a CoreError::Http message
        std::vector<milliseconds> pauses;
    };
    const std::vector<milliseconds> none, one{milliseconds(250)},
        two{milliseconds(250), milliseconds(1000)};
    // Each script lists its responses in order; as "429 429 429" shows, with one response and
    // three requests the last response keeps answering. At most three requests are made, so in
    // "500 502 504 200" the 200 is never reached and 504 is the error, and in "404" the second
    // response is never requested. A body that breaks after its headers, as in "truncated" and
    // "503 then truncated", is not retried.
    const Case cases[] = {
        {"503 503 200", {status(503), status(503), ok("fine")}, 3, "fine", 0, "", two},
        {"429 200", {status(429), ok("fine")}, 2, "fine", 0, "", one},
        {"429 429 429", {status(429)}, 3, std::nullopt, 429, "", two},
        {"500 502 504 200",
         {status(500), status(502), status(504), ok("late")},
         3,
         std::nullopt,
         504,
         "",
         two},
        {"404", {status(404), ok("never")}, 1, std::nullopt, 404, "", none},
        {"403", {status(403)}, 1, std::nullopt, 403, "", none},
        {"400", {status(400)}, 1, std::nullopt, 400, "", none},
        {"empty 200", {ok("")}, 1, "", 0, "", none},
        {"chunked", {ok("in pieces").with_framing(Framing::chunked)}, 1, "in pieces", 0, "", none},
        {"gzip",
         {ok(R"({"version":"v22.11.0"})").gzipped()},
         1,
         R"({"version":"v22.11.0"})",
         0,
         "",
         none},
        // The headers arrived, so the broken body is a failed read, which is not retried.
        {"truncated",
         {ok("0123456789").with_framing(Framing::truncated), ok("whole")},
         1,
         std::nullopt,
         0,
         "transfer closed",
         none},
        {"not UTF-8", {ok("caf\xe9")}, 1, std::nullopt, 0, "the response is not valid UTF-8", none},
        {"503 then truncated",
         {status(503), ok("0123456789").with_framing(Framing::truncated)},
         2,
         std::nullopt,
         0,
         "transfer closed",
         one},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own path, e.g. "503 503 200" becomes /503-503-200, so the request
        // counts of one case never mix with another's.
        std::string path = "/" + std::string(c.name);
        std::replace(path.begin(), path.end(), ' ', '-');
        server.route(path, c.script);
        // Cleared per case because the recorded pauses pile up over the whole loop.
        pauses.clear();
        const auto text = fetch_text(agent, server.url(path));
        EXPECT_EQ(server.request_count(path), c.requests);
        EXPECT_EQ(pauses, c.pauses);
        if (c.body) {
            ASSERT_TRUE(text.has_value()) << text.error().message();
            EXPECT_EQ(*text, *c.body);
        } else if (c.status != 0) {
            ASSERT_FALSE(text.has_value());
            EXPECT_EQ(text.error().message(), "unexpected response from " + server.url(path) +
                                                  ": HTTP " + std::to_string(c.status));
        } else {
            // The remaining cases are transport or body failures, matched by their prefix and a
            // fragment of the transport text.
            ASSERT_FALSE(text.has_value());
            ASSERT_TRUE(text.error().is<CoreError::Http>()) << text.error().debug();
            EXPECT_TRUE(text.error().message().starts_with(http_error_prefix(path)));
            EXPECT_NE(text.error().message().find(c.error_part), std::string::npos)
                << text.error().message();
        }
    }
}

TEST_F(Fetch, RefusedConnectionIsTriedThreeTimes) {
    // A failed connection is a transport failure, so all three attempts run, with both pauses
    // between them.
    const RefusingAddress nowhere;
    const auto text = fetch_text(agent, nowhere.url("/index.json"));
    ASSERT_FALSE(text.has_value());
    ASSERT_TRUE(text.error().is<CoreError::Http>());
    EXPECT_TRUE(text.error().message().starts_with("network error while fetching " +
                                                   nowhere.url("/index.json") + ": "))
        << text.error().message();
    EXPECT_EQ(pauses, (std::vector{milliseconds(250), milliseconds(1000)}));
}

TEST_F(Fetch, UntrustedCertificateIsATransportError) {
    // With the default built-in roots, a self-signed certificate fails the handshake, so the
    // server never sees the HTTP request.
    FixtureServer tls(FixtureServer::Scheme::https_self_signed);
    tls.route("/x", FixtureResponse::ok("secret"));
    const auto text = fetch_text(agent, tls.url("/x"));
    ASSERT_FALSE(text.has_value());
    ASSERT_TRUE(text.error().is<CoreError::Http>());
    EXPECT_NE(text.error().message().find("certificate"), std::string::npos)
        << text.error().message();
    EXPECT_EQ(tls.request_count("/x"), 0u);
}

TEST_F(Fetch, TextLimitIsTenMebibytes) {
    // The exact limit passes because TextSink refuses only a piece larger than the room left. One
    // more byte fails, shown as 10 MiB, and as a body failure it is not retried.
    server.route("/exact", FixtureResponse::ok(std::string(k_text_limit, 'a')));
    server.route("/over", FixtureResponse::ok(std::string(k_text_limit + 1, 'a')));
    const auto exact = fetch_text(agent, server.url("/exact"));
    ASSERT_TRUE(exact.has_value()) << exact.error().message();
    EXPECT_EQ(exact->size(), k_text_limit);

    const auto over = fetch_text(agent, server.url("/over"));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message(),
              http_error_prefix("/over") + "the response is larger than 10 MiB");
    EXPECT_EQ(server.request_count("/over"), 1u);
}

TEST_F(Fetch, RedirectsAreFollowedWithinTheRules) {
    // /hop0 -> /hop1 -> ... -> /hop6 -> /end
    for (int i = 0; i <= 6; ++i) {
        server.route("/hop" + std::to_string(i),
                     FixtureResponse::redirect(i == 6 ? "/end" : "/hop" + std::to_string(i + 1)));
    }
    server.route("/end", FixtureResponse::ok("arrived"));
    server.route("/to-loopback-name",
                 FixtureResponse::redirect(
                     "http://localhost:" + std::to_string(server.port()) + "/end", 301));
    server.route("/to-plain-http", FixtureResponse::redirect("http://example.com/end", 307));
    server.route("/to-ftp", FixtureResponse::redirect("ftp://127.0.0.1/end", 308));

    struct Case {
        const char* start;
        std::size_t requests;
        std::optional<std::string> body;
        std::string error;  // the transport text of the CoreError::Http
    };
    // From /hop2 the redirects go to hop3, hop4, hop5, hop6 and /end: five, the limit, so six
    // requests succeed. From /hop1, after six requests, the sixth redirect is one too many.
    // Refused targets are checked before any request to them, so only the first address is
    // requested.
    const Case cases[] = {
        {"/hop2", 6, "arrived", ""},  // five redirects
        {"/hop1", 6, std::nullopt, "too many redirects (more than 5)"},
        {"/to-loopback-name", 2, "arrived", ""},
        {"/to-plain-http", 1, std::nullopt,
         "refused redirect to http://example.com/end: plain http is allowed only for loopback "
         "hosts; use https"},
        {"/to-ftp", 1, std::nullopt,
         "refused redirect to ftp://127.0.0.1/end: only https addresses are fetched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // Redirects spread requests over several paths, so the growth of the whole log is counted.
        const std::size_t before = server.requests().size();
        pauses.clear();
        const auto text = fetch_text(agent, server.url(c.start));
        EXPECT_EQ(server.requests().size() - before, c.requests);
        // No case here is retried: a refusal or too many redirects fails at once.
        EXPECT_TRUE(pauses.empty());
        if (c.body) {
            ASSERT_TRUE(text.has_value()) << text.error().message();
            EXPECT_EQ(*text, *c.body);
        } else {
            ASSERT_FALSE(text.has_value());
            EXPECT_EQ(text.error().message(), http_error_prefix(c.start) + c.error);
        }
    }
}

TEST_F(Fetch, RefusedAddressesAreNeverRequested) {
    struct Case {
        std::string url;
        std::string reason;
    };
    // None of these pass url_refusal: plain http to a host that is not loopback, schemes other
    // than https, and a relative address.
    const Case cases[] = {
        {"http://example.com/index.json",
         "plain http is allowed only for loopback hosts; use https"},
        {"ftp://127.0.0.1/index.json", "only https addresses are fetched"},
        {"file:///etc/passwd", "only https addresses are fetched"},
        {"index.json", "not a valid absolute address"},
    };
    for (const auto& c : cases) {
        const auto text = fetch_text(agent, c.url);
        ASSERT_FALSE(text.has_value()) << c.url;
        EXPECT_EQ(text.error().message(),
                  "network error while fetching " + c.url + ": refused: " + c.reason);
        RecordingSink sink;
        // The streamed GET refuses the same way, before its sink is started.
        EXPECT_FALSE(fetch_with_retry(agent, c.url, sink).has_value());
        EXPECT_TRUE(sink.events.empty());
    }
    EXPECT_TRUE(pauses.empty());
}

TEST_F(Fetch, RequestsCarryTheAgentsHeaders) {
    server.route("/h", FixtureResponse::ok("x"));
    ASSERT_TRUE(fetch_text(agent, server.url("/h")).has_value());
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    // Accept-Encoding offers gzip because the default options decode content.
    EXPECT_EQ(log[0].header("User-Agent"), "zavlin/0.1.0 (+https://github.com/zavlin/zavlin)");
    EXPECT_NE(log[0].header("Accept-Encoding").find("gzip"), std::string::npos);
    // A GET sends no body.
    EXPECT_TRUE(log[0].body.empty());
}

TEST_F(Fetch, ProxyVariablesAreIgnored) {
    const RefusingAddress proxy;
    // Both variables name an address other than the fixture's; getting the fixture's body proves
    // neither was used, since the default options set no proxy.
    const std::string proxy_url = proxy.url("");
    const ScopedEnv http_proxy("http_proxy", proxy_url.c_str());
    const ScopedEnv all_proxy("ALL_PROXY", proxy_url.c_str());
    server.route("/direct", FixtureResponse::ok("no detour"));
    const auto text = fetch_text(agent, server.url("/direct"));
    ASSERT_TRUE(text.has_value()) << text.error().message();
    EXPECT_EQ(*text, "no detour");
}

TEST_F(Fetch, StreamedBodiesArriveInTheChunksReceived) {
    const std::size_t piece = k_body_chunk_size;
    // The events with the writes of a run added up into one.
    const auto merged = [](const std::vector<std::string>& events) {
        std::vector<std::string> out;
        std::size_t bytes = 0;
        for (const std::string& event : events) {
            if (event.starts_with("write ")) {
                // "write " is six characters long, so the number starts at offset 6.
                bytes += std::stoul(event.substr(6));
                continue;
            }
            // std::exchange emits the running total and resets it to 0 for the next run.
            if (bytes > 0) out.push_back("write " + std::to_string(std::exchange(bytes, 0)));
            out.push_back(event);
        }
        return out;
    };
    struct Case {
        const char* name;
        FixtureResponse response;
        std::vector<std::string> events;  // writes added up
    };
    // An empty body gives start and finish but no write, because a piece is never empty. 2 ×
    // 131072 + 5 is 262149. A chunked body has no length.
    const Case cases[] = {
        {"empty", FixtureResponse::ok(""), {"start 0", "finish"}},
        {"small", FixtureResponse::ok("hello"), {"start 5", "write 5", "finish"}},
        {"several buffers",
         FixtureResponse::ok(std::string(2 * piece + 5, 'z')),
         {"start 262149", "write 262149", "finish"}},
        {"no length",
         FixtureResponse::ok("hello").with_framing(Framing::chunked),
         {"start none", "write 5", "finish"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = "/" + std::string(c.name);
        std::replace(path.begin(), path.end(), ' ', '-');
        server.route(path, c.response);
        RecordingSink sink;
        const auto fetched = fetch_with_retry(agent, server.url(path), sink);
        ASSERT_TRUE(fetched.has_value()) << fetched.error().message();
        EXPECT_EQ(merged(sink.events), c.events);
        EXPECT_EQ(sink.body, c.response.body);
        // No piece above k_body_chunk_size reached the sink, whatever the merge above hid.
        EXPECT_LE(sink.largest, piece);
    }

    // A slow server: every chunk is handed on as it arrives, not held back to fill a buffer.
    RecordingSink sink;
    // The server hands the body over 1000 bytes at a time, paced by what the sink has taken, so
    // each arrival shows as its own write of 1000.
    server.route("/slow",
                 FixtureResponse::ok(std::string(3000, 's')).handed_over(1000, sink.taken));
    ASSERT_TRUE(fetch_with_retry(agent, server.url("/slow"), sink).has_value());
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start 3000", "write 1000", "write 1000",
                                                     "write 1000", "finish"}));
}

TEST_F(Fetch, StreamSeesOnlyTheFinalResponse) {
    // The 503 is retried after one pause, and the second attempt is a redirect to /moved. Its
    // 2-byte "ok" is all the sink sees. The scripted "never" is not requested, so /flaky counts
    // two requests.
    server.route("/flaky", {FixtureResponse::status_only(503), FixtureResponse::redirect("/moved"),
                            FixtureResponse::ok("never")});
    server.route("/moved", FixtureResponse::ok("ok"));
    RecordingSink sink;
    ASSERT_TRUE(fetch_with_retry(agent, server.url("/flaky"), sink).has_value());
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start 2", "write 2", "finish"}));
    EXPECT_EQ(server.request_count("/flaky"), 2u);
}

TEST_F(Fetch, BrokenStreamIsAnIoErrorWithoutFinish) {
    // 3 × 131072 = 393216 bytes are announced. The test expects half of them, 196608 bytes, to
    // reach the sink before the break.
    server.route("/cut", FixtureResponse::ok(std::string(3 * k_body_chunk_size, 'c'))
                             .with_framing(Framing::truncated));
    RecordingSink sink;
    const auto fetched = fetch_with_retry(agent, server.url("/cut"), sink);
    ASSERT_FALSE(fetched.has_value());
    ASSERT_TRUE(fetched.error().is<CoreError::PlainIo>()) << fetched.error().debug();
    // Once the sink has started, a broken stream is a PlainIo error: not retried, and finish is
    // never called.
    EXPECT_TRUE(fetched.error().message().starts_with("io error: transfer closed"))
        << fetched.error().message();
    // Half of the body arrived and was handed over; no finish.
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(sink.events.front(), "start 393216");
    EXPECT_NE(sink.events.back(), "finish");
    EXPECT_EQ(sink.body.size(), 3 * k_body_chunk_size / 2);
    EXPECT_EQ(server.request_count("/cut"), 1u);
    EXPECT_TRUE(pauses.empty());
}

TEST_F(Fetch, SinkErrorsStopTheTransfer) {
    class FailingSink : public RecordingSink {
    public:
        // The first write fails. Its error ends the transfer with its own message and without a
        // retry, though the body is four chunks long.
        Result<void> write(std::span<const char>) override {
            return CoreError::Config{"the disk is full"};
        }
    };
    server.route("/big", FixtureResponse::ok(std::string(4 * k_body_chunk_size, 'b')));
    FailingSink sink;
    const auto fetched = fetch_with_retry(agent, server.url("/big"), sink);
    ASSERT_FALSE(fetched.has_value());
    EXPECT_EQ(fetched.error().message(), "the disk is full");
    EXPECT_EQ(server.request_count("/big"), 1u);
}

TEST_F(Fetch, SinkExceptionsReachTheCallerPastLibcurl) {
    class ThrowingSink : public RecordingSink {
    public:
        // Thrown inside a libcurl callback, this exception is still expected to reach the caller
        // as std::runtime_error.
        Result<void> start(std::optional<std::uint64_t>) override {
            throw std::runtime_error("sink exploded");
        }
    };
    server.route("/boom", FixtureResponse::ok("x"));
    ThrowingSink sink;
    EXPECT_THROW((void)fetch_with_retry(agent, server.url("/boom"), sink), std::runtime_error);
}

TEST_F(Fetch, PostIsSentOnceAsJson) {
    server.route("/osv/v1/query", {FixtureResponse::ok(R"({"vulns":[]})", "application/json")});
    server.route("/osv/busy", FixtureResponse::status_only(503));
    server.route("/osv/see-other", FixtureResponse::redirect("/osv/v1/query", 303));
    const std::string query = R"({"package":{"ecosystem":"npm","name":"pnpm"},"version":"9.1.0"})";

    // The POST is sent once, with the JSON as its body and Content-Type application/json.
    const auto answer = post_json(agent, server.url("/osv/v1/query"), query);
    ASSERT_TRUE(answer.has_value()) << answer.error().message();
    EXPECT_EQ(*answer, R"({"vulns":[]})");
    auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].header("Content-Type"), "application/json");
    EXPECT_EQ(log[0].body, query);

    // A 503 to a POST is final: one request and no pause.
    const auto busy = post_json(agent, server.url("/osv/busy"), query);
    ASSERT_FALSE(busy.has_value());
    EXPECT_EQ(busy.error().message(),
              "unexpected response from " + server.url("/osv/busy") + ": HTTP 503");
    EXPECT_EQ(server.request_count("/osv/busy"), 1u);
    EXPECT_TRUE(pauses.empty());

    // 303 turns the POST into a GET of the new address.
    ASSERT_TRUE(post_json(agent, server.url("/osv/see-other"), query).has_value());
    log = server.requests();
    EXPECT_EQ(log.back().method, "GET");
    EXPECT_TRUE(log.back().body.empty());

    // A failed connection on a POST is not retried either, so no pause is recorded.
    const RefusingAddress nowhere;
    const auto refused = post_json(agent, nowhere.url("/v1/query"), query);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is<CoreError::Http>());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(Fetch, CopiesOfAnAgentWorkFromSeveralThreads) {
    server.route("/shared", FixtureResponse::ok("same"));
    std::vector<std::thread> threads;
    std::atomic<int> successes = 0;
    for (int t = 0; t < 4; ++t) {
        // Each thread takes its own copy of the agent, and all copies share one pool. 4 threads ×
        // 10 requests must all succeed: 40.
        threads.emplace_back([copy = agent, &successes, url = server.url("/shared")] {
            for (int i = 0; i < 10; ++i) {
                const auto text = fetch_text(copy, url);
                if (text.has_value() && *text == "same") ++successes;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(successes.load(), 40);
}

}  // namespace
}  // namespace zavlin
