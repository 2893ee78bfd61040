/*
 * Tests progress_bar_line's text for known, unknown and zero totals. Also tests ProgressBar's
 * throttling and disabled mode, driving it with a clock the test moves and reading back what it
 * wrote to a temporary file.
 */
#include "progress/progress_bar.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zavlin {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Builds the expected bar: `filled` heavy cells, then light ones, up to k_progress_bar_width in
// total, matching the drawing loop.
std::string cells(int filled) {
    std::string bar;
    for (int i = 0; i < k_progress_bar_width; ++i) bar += i < filled ? "\u2501" : "\u2500";
    return bar;
}

TEST(ProgressBarLine, DrawsTheRatioOrTheBytesSoFar) {
    struct Case {
        std::uint64_t done;
        std::optional<std::uint64_t> total;
        std::string line;
    };
    // In the 1-of-56 case, 1/56 of 28 cells is half a cell, and the case expects lround to fill
    // one cell; the percent is 1.7857, printed as 1.8.
    const Case cases[] = {
        {0, 2048, "\r  " + cells(0) + "   0.0%  0 B / 2.0 KB   "},
        {1024, 2048, "\r  " + cells(14) + "  50.0%  1.0 KB / 2.0 KB   "},
        {1, 56, "\r  " + cells(1) + "   1.8%  1 B / 56 B   "},  // half a cell rounds up
        {2048, 2048, "\r  " + cells(28) + " 100.0%  2.0 KB / 2.0 KB   "},
        {4096, 2048, "\r  " + cells(28) + " 100.0%  4.0 KB / 2.0 KB   "},  // capped
        {1536, std::nullopt, "\r  downloading 1.5 KB   "},
        {7, 0, "\r  downloading 7 B   "},  // a zero length is unknown, not a division
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progress_bar_line(c.done, c.total), c.line) << c.done;
    }
}

// A bar drawing into a temporary file with a clock the test moves.
class BarOutput {
public:
    // The clock lambda reads the member `now`, which is declared before m_file and bar, so both
    // are set before ProgressBar's constructor first asks for the time.
    explicit BarOutput(bool enabled)
        : m_file(std::tmpfile()), bar(m_file, enabled, [this] { return now; }) {}
    ~BarOutput() { std::fclose(m_file); }

    std::string text() {
        // Flushes and rewinds so that everything written is read from the first byte.
        std::fflush(m_file);
        std::rewind(m_file);
        std::string out;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) out.append(buffer, n);
        return out;
    }

    steady_clock::time_point now{milliseconds(5000)};

private:
    std::FILE* m_file;

public:
    ProgressBar bar;
};

// start draws at 0 bytes. The first advance draws because the constructor set the last drawing a
// second back. An advance 79 ms after that is skipped, and one at 80 ms draws, since only gaps
// below the interval are skipped.
TEST(ProgressBar, RedrawsAtMostEvery80Milliseconds) {
    BarOutput out(true);
    out.bar.start("node.tar.gz", 100);
    out.bar.advance(10);  // the first advance always draws
    out.now += milliseconds(79);
    out.bar.advance(20);  // too soon
    out.now += milliseconds(1);
    out.bar.advance(30);
    out.bar.finish();
    EXPECT_EQ(out.text(), "  \u2193 node.tar.gz\n" + progress_bar_line(0, 100) +
                              progress_bar_line(10, 100) + progress_bar_line(30, 100) +
                              "\r\x1b[2K");
}

// With drawing disabled, start still writes the label line. Advances 100 ms apart and finish write
// nothing.
TEST(ProgressBar, AwayFromATerminalOnlyTheLabelLineIsWritten) {
    BarOutput out(false);
    out.bar.start("bun-linux-x64.zip", std::nullopt);
    for (std::uint64_t done = 1; done <= 5; ++done) {
        out.now += milliseconds(100);
        out.bar.advance(done * 1000);
    }
    out.bar.finish();
    EXPECT_EQ(out.text(), "  \u2193 bun-linux-x64.zip\n");
}

}  // namespace
}  // namespace zavlin
