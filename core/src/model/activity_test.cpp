/*
 * Checks the day count and the activity test against a fixed today of 2024-06-30 and the 90-day
 * window. Each table row gives the git details, the last-modified text, the expected day count and
 * the expected activity.
 */
#include "model/activity.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

using namespace std::chrono;

TEST(Activity, CountsDaysSinceTheCommitAndFallsBackToLastModified) {
    const year_month_day today = 2024y / June / 30;
    const auto commit = [](std::string date) {
        GitInfo git;
        git.last_commit_date = std::move(date);
        return git;
    };
    struct Case {
        const char* name;
        std::optional<GitInfo> git;
        std::optional<std::string> last_modified;
        std::optional<std::int64_t> days;
        bool active;
    };
    // 2024-04-01 to 2024-06-30 is 30+31+29 = 90 days, which is still active; one day earlier is
    // 91, which is not. Future dates count as zero days. A timestamp with a zone is read by its
    // date part: June 20 gives 10. The impossible 2024-02-30 falls through to last_modified. An
    // old commit at 365+181 = 546 days outranks a recent modification.
    const Case cases[] = {
        {"commit today", commit("2024-06-30"), std::nullopt, 0, true},
        {"commit 90 days ago", commit("2024-04-01"), std::nullopt, 90, true},
        {"commit 91 days ago", commit("2024-03-31"), std::nullopt, 91, false},
        {"commit tomorrow", commit("2024-07-01"), std::nullopt, 0, true},
        {"commit time with zone", commit("2024-06-20T23:59:59+05:00"), std::nullopt, 10, true},
        {"old commit wins over recent modification", commit("2023-01-01"), "2024-06-29", 546,
         false},
        {"unparsable commit date, recent modification", commit("2024-02-30"), "2024-06-29",
         std::nullopt, true},
        {"git without a date, recent modification", GitInfo{}, "2024-06-01", std::nullopt, true},
        {"no git, modified 90 days ago", std::nullopt, "2024-04-01", std::nullopt, true},
        {"no git, modified 100 days ago", std::nullopt, "2024-03-22", std::nullopt, false},
        {"no git, modified in the future", std::nullopt, "2025-01-01", std::nullopt, true},
        {"no git, unparsable modification", std::nullopt, "yesterday", std::nullopt, false},
        {"no dates at all", std::nullopt, std::nullopt, std::nullopt, false},
        {"git without a date, no modification", GitInfo{}, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(days_since_last_commit(c.git, today), c.days) << c.name;
        EXPECT_EQ(active_within_days(c.git, c.last_modified, today, k_activity_window_days),
                  c.active)
            << c.name;
    }
}

}  // namespace
}  // namespace zavlin
