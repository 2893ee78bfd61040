/*
 * Checks the exact bytes JsonLinesProgress writes to standard output for a known and an unknown
 * total. Standard output is pointed at a temporary file while the calls run.
 */
#include "progress/json_lines_progress.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/terminal.hpp"

namespace zavlin {
namespace {

// What the calls in `body` write to standard output.
template <class Body>
std::string stdout_of(Body body) {
    std::FILE* file = std::tmpfile();
    {
        // The redirect lives in its own scope, so its destructor flushes stdout and restores it
        // before the file is read back.
        test_support::StdoutTo redirect(::fileno(file));
        body();
    }
    // The writes left the position at the end, so reading starts only after a rewind.
    std::rewind(file);
    std::string out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    std::fclose(file);
    return out;
}

TEST(JsonLinesProgress, OneCompactSortedObjectPerCall) {
    struct Case {
        std::optional<std::uint64_t> total;
        std::string start_line;
    };
    // Only the start line differs between the two cases: the total is an integer or null.
    const Case cases[] = {
        {262144, R"({"event":"start","label":"node-v20.11.1.tar.gz","total":262144})"},
        {std::nullopt, R"({"event":"start","label":"node-v20.11.1.tar.gz","total":null})"},
    };
    for (const Case& c : cases) {
        const std::string out = stdout_of([&] {
            JsonLinesProgress progress;
            progress.start("node-v20.11.1.tar.gz", c.total);
            progress.advance(131072);
            progress.advance(262144);
            progress.finish();
        });
        // Each call gives exactly one line, and keys are in byte order, so "downloaded" comes
        // before "event".
        EXPECT_EQ(out, c.start_line + "\n" +
                           R"({"downloaded":131072,"event":"progress"})"
                           "\n"
                           R"({"downloaded":262144,"event":"progress"})"
                           "\n"
                           R"({"event":"downloaded"})"
                           "\n");
    }
}

}  // namespace
}  // namespace zavlin
