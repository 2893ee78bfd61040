/*
 * Tests that the first answer wins, that JSON text passes through unchanged, that concurrent
 * answers give one delivery, that an abandoned request is rejected, and the envelope format.
 */
#include "app/bridge/responder.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace zavlin::gui {
namespace {

// Collects what a responder delivers, from whichever thread.
struct Delivered {
    std::mutex lock;
    std::vector<std::string> envelopes;
    Responder::Deliver sink() {
        // The mutex is needed because the concurrency test calls the sink from several threads at
        // once.
        return [this](std::string envelope) {
            const std::scoped_lock hold(lock);
            envelopes.push_back(std::move(envelope));
        };
    }
};

TEST(Responder, DeliversTheFirstAnswerOnly) {
    Delivered delivered;
    {
        const Responder responder("rehash", delivered.sink());
        // The copy shares state with the original, so an answer through either one counts for
        // both.
        const Responder copy = responder;
        copy.resolve(nlohmann::json{{"entries", 3}});
        responder.reject("too late");
        copy.resolve(1);
        // The scope ends next, and the destructor sends nothing more because an answer is already
        // recorded.
        EXPECT_TRUE(responder.answered());
    }
    EXPECT_EQ(delivered.envelopes, std::vector<std::string>{R"({"ok":{"entries":3}})"});
}

// A value the command layer wrote already keeps its key order; a map would sort it.
TEST(Responder, ResolvesWithJsonTextAsWritten) {
    Delivered delivered;
    {
        const Responder responder("setup_status", delivered.sink());
        responder.resolve_json_text(R"({"shims_installed":false,"configured":true})");
        // The second call is dropped, leaving only the first text, its keys in their written
        // order.
        responder.resolve_json_text("1");
    }
    EXPECT_EQ(delivered.envelopes,
              std::vector<std::string>{R"({"ok":{"shims_installed":false,"configured":true}})"});
}

TEST(Responder, AnswersFromAnyThreadExactlyOnce) {
    Delivered delivered;
    {
        const Responder responder("scan", delivered.sink());
        std::vector<std::thread> threads;
        // Eight threads each hold a copy and reject at once; exactly one of the eight messages may
        // arrive, and which one is not fixed.
        for (int i = 0; i < 8; ++i)
            threads.emplace_back(
                [responder, i] { responder.reject("failure " + std::to_string(i)); });
        for (auto& thread : threads) thread.join();
    }
    ASSERT_EQ(delivered.envelopes.size(), 1u);
    EXPECT_TRUE(delivered.envelopes[0].starts_with(R"({"error":"failure )"));
}

TEST(Responder, RejectsARequestWhoseLastCopyGoesUnanswered) {
    Delivered delivered;
    {
        const Responder responder("install", delivered.sink());
        // Both copies leave scope unanswered; only the second destruction drops the last reference
        // and triggers the rejection.
        const Responder copy = responder;
    }
    EXPECT_EQ(delivered.envelopes,
              std::vector<std::string>{R"({"error":"command install ended without an answer"})"});
}

TEST(Envelopes, WrapValuesAndPlainErrorText) {
    EXPECT_EQ(success_envelope(nullptr), R"({"ok":null})");
    EXPECT_EQ(success_envelope("node@22.11.0"), R"({"ok":"node@22.11.0"})");
    EXPECT_EQ(error_envelope("Command x not found"), R"({"error":"Command x not found"})");
    // The newline and the quotes come out escaped as \n and \".
    EXPECT_EQ(error_envelope("line\n\"quoted\""), R"({"error":"line\n\"quoted\""})");
    // Bytes that are not UTF-8 are replaced rather than failing the answer.
    EXPECT_EQ(success_envelope("/home/\xff"), "{\"ok\":\"/home/\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace zavlin::gui
