/*
 * Runs the built program twice against a served home. The first run is on an empty home, where a
 * scan is needed and a data error is reported. The second has two node versions and a minute-old
 * cache, so the counts show up and the data error is gone.
 */
#include "cmd/security/dashboard.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "testing/audit_fixtures.hpp"
#include "testing/served_home.hpp"

namespace zavlin {
namespace {

using namespace std::chrono_literals;
using test_support::ChildRun;

// The built program, on a home with a security cache of a chosen age.
TEST(DashboardCommand, CountsWhatTheHomeHolds) {
    test_support::ServedHome served;
    const ChildRun empty = served.zavlin({"dashboard"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    const auto view = nlohmann::ordered_json::parse(empty.out);
    EXPECT_TRUE(view["needs_scan"].get<bool>());
    // Five runtime families are listed even when nothing is installed.
    EXPECT_EQ(view["families"].size(), 5u);
    // ordered_json keeps the printed key order, so this checks that "projects" is the first key.
    EXPECT_EQ(view.begin().key(), "projects");
    EXPECT_TRUE(view.contains("data_error"));
    EXPECT_TRUE(empty.out.ends_with("}\n"));

    served.install_two_nodes();
    test_support::write_cache_aged(
        served.home(),
        {{RuntimeKind::node, Schedule{{test_support::line("22", "2099-04-30", "2098-10-21")}}}}, {},
        60s);
    const auto dashboard = nlohmann::ordered_json::parse(served.zavlin({"dashboard"}).out);
    EXPECT_EQ(dashboard["projects"], 1);
    EXPECT_EQ(dashboard["active_projects"], 1);
    EXPECT_EQ(dashboard["families"][0].dump(),
              R"({"runtime":"node","installed":2,"default":"22.11.0"})");
    EXPECT_FALSE(dashboard.contains("data_error"));
}

}  // namespace
}  // namespace zavlin
