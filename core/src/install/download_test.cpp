/*
 * Runs download_archive against a local fixture server and checks the file written, its SHA-256
 * and its byte count. It also checks the calls a RecordingProgress records: "start", the label and
 * the length (or "-" when none was sent), then "advance" with running counts, then "finish". It
 * also covers failures before and during the body.
 */
#include "install/download.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/fixture_server.hpp"
#include "testing/recording_progress.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::RecordingProgress;
using test_support::TempDir;
using Framing = FixtureResponse::Framing;

// The same 128 KiB as download_archive's buffer, so no single advance may grow by more than this.
constexpr std::size_t k_chunk = 131072;

// The counts of the advance calls between start and finish.
std::vector<std::uint64_t> advances_of(const std::vector<std::string>& calls) {
    std::vector<std::uint64_t> counts;
    for (const std::string& call : calls) {
        // The 8 characters of "advance " are skipped and the rest is parsed as the count.
        if (call.starts_with("advance ")) counts.push_back(std::stoull(call.substr(8)));
    }
    return counts;
}

TEST(DownloadArchive, StreamsToDiskHashesAndReportsEachChunk) {
    struct Case {
        std::string name;
        std::size_t size;
        Framing framing;
        std::string start;
    };
    const Case cases[] = {
        {"exactly one buffer", k_chunk, Framing::length, "start a.tgz 131072"},
        {"several buffers", 2 * k_chunk + 5, Framing::length, "start a.tgz 262149"},
        {"no length", k_chunk + 1, Framing::chunked, "start a.tgz -"},
        {"empty", 0, Framing::length, "start a.tgz 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body(c.size, '\0');
        // The bytes vary with their position, so a piece written out of place changes both the
        // file and its hash.
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
        FixtureServer server;
        server.route("/a.tgz", FixtureResponse::ok(body).with_framing(c.framing));
        TempDir tmp;
        RecordingProgress progress;

        const auto downloaded =
            download_archive(HttpAgent{}, server.url("/a.tgz"), tmp / "a.tgz", "a.tgz", progress);
        ASSERT_TRUE(downloaded) << downloaded.error().message();
        EXPECT_EQ(downloaded->sha256_hex, test_support::sha256_hex_of(body));
        EXPECT_EQ(downloaded->bytes, c.size);
        EXPECT_EQ(test_support::read_text(tmp / "a.tgz"), body);

        // start, one advance per chunk with the growing count, finish.
        ASSERT_GE(progress.calls.size(), 2u);
        EXPECT_EQ(progress.calls.front(), c.start);
        EXPECT_EQ(progress.calls.back(), "finish");
        const auto counts = advances_of(progress.calls);
        // Every call except the first and the last must be an advance. In the empty case there are
        // no advances, and the last count is taken as 0.
        EXPECT_EQ(counts.size(), progress.calls.size() - 2);
        EXPECT_EQ(counts.empty() ? 0 : counts.back(), c.size);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const std::uint64_t before = i == 0 ? 0 : counts[i - 1];
            EXPECT_GT(counts[i], before);
            // Counts must grow and step by at most one buffer. For example, 262149 bytes need at
            // least three advances.
            EXPECT_LE(counts[i] - before, k_chunk);
        }
    }
}

TEST(DownloadArchive, ASlowLinkAdvancesWithEveryChunk) {
    FixtureServer server;
    RecordingProgress progress;
    server.route("/slow.tgz",
                 FixtureResponse::ok(std::string(4000, 's')).handed_over(1000, progress.taken));
    TempDir tmp;
    ASSERT_TRUE(download_archive(HttpAgent{}, server.url("/slow.tgz"), tmp / "slow.tgz", "slow.tgz",
                                 progress));
    // 4000 bytes handed over 1000 at a time show up as four advances, one per piece.
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"start slow.tgz 4000", "advance 1000", "advance 2000",
                                        "advance 3000", "advance 4000", "finish"}));
}

TEST(DownloadArchive, FailuresBeforeAndDuringTheBody) {
    FixtureServer server;
    server.route(
        "/cut.tgz",
        FixtureResponse::ok(std::string(3 * k_chunk, 'x')).with_framing(Framing::truncated));
    server.route("/gone.tgz", FixtureResponse::status_only(404));
    TempDir tmp;

    // A broken body ends after the last piece written, without finish.
    RecordingProgress cut;
    const auto broken =
        download_archive(HttpAgent{}, server.url("/cut.tgz"), tmp / "cut.tgz", "cut.tgz", cut);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().is<CoreError::PlainIo>()) << broken.error().debug();
    ASSERT_FALSE(cut.calls.empty());
    // The announced length is 3 × 131072 = 393216, even though the body is cut short.
    EXPECT_EQ(cut.calls.front(), "start cut.tgz 393216");
    EXPECT_NE(cut.calls.back(), "finish");

    // A failing status never reaches the sink.
    RecordingProgress gone;
    const auto missing =
        download_archive(HttpAgent{}, server.url("/gone.tgz"), tmp / "gone.tgz", "gone.tgz", gone);
    ASSERT_FALSE(missing);
    // A 404 fails before the sink starts, so this progress hears nothing.
    EXPECT_EQ(missing.error().message(),
              "unexpected response from " + server.url("/gone.tgz") + ": HTTP 404");
    EXPECT_TRUE(gone.calls.empty());

    // The archive file cannot be created.
    RecordingProgress unused;
    const fs::path nowhere = tmp / "no-such-folder" / "a.tgz";
    const auto uncreated =
        download_archive(HttpAgent{}, server.url("/gone.tgz"), nowhere, "a.tgz", unused);
    ASSERT_FALSE(uncreated);
    EXPECT_EQ(uncreated.error().message(),
              "io error at " + nowhere.string() + ": No such file or directory");
    // A count of 1 is the earlier 404 request: the file that cannot be created stops
    // download_archive before any request.
    EXPECT_EQ(server.request_count("/gone.tgz"), 1u);
}

}  // namespace
}  // namespace zavlin
