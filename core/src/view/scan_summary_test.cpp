#include "view/scan_summary.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(ScanSummary, CountsTheDurationInSecondsAndTheUnreadFolders) {
    ScanOutcome outcome;
    outcome.projects.resize(3);
    outcome.visited = 41;
    outcome.elapsed = std::chrono::microseconds(12300);
    const ScanSummary summary = scan_summary(outcome);
    EXPECT_EQ(summary, (ScanSummary{3, 41, 0.0123, {}}));
    EXPECT_EQ(write_json(summary, JsonStyle::compact).value(),
              R"({"projects":3,"visited":41,"seconds":0.0123,"unread":[]})");

    outcome.elapsed = std::chrono::seconds(2) + std::chrono::nanoseconds(5);
    outcome.unread = {{"/dev/caf\xE9", "Permission denied"}};
    EXPECT_EQ(write_json(scan_summary(outcome), JsonStyle::compact).value(),
              R"({"projects":3,"visited":41,"seconds":2.000000005,)"
              R"("unread":[{"path":"/dev/caf)"
              "\xEF\xBF\xBD"
              R"(","reason":"Permission denied"}]})");
}

}  // namespace
}  // namespace zavlin
