// The dashboard in the real window, on a home where one project runs a node whose support has
// ended and another a node with a known advisory, with the security feeds served locally.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/page_driver.hpp"
#include "testing/view_fixtures.hpp"

namespace zavlin::test_support {
namespace {

using Texts = std::vector<std::string>;

TEST(DashboardView, ShowsHeadlineStatsAndTimelineOfAHomeWithAnEndedVersion) {
    FixtureServer feeds;
    serve_security_feeds(feeds);
    DesktopFixture fixture("dashboard", DesktopFixture::Automation::Allowed,
                           {{"ZAVLIN_SERVICE_BASE", feeds.base_url()}});
    install_nodes(fixture.home(), {"22.11.0", "16.20.2"}, "22.11.0");
    const auto dev = fixture.root() / "home/dev";
    register_projects(fixture.home(), {project_at(dev, "web", {{".nvmrc", "22"}}, days_ago(0)),
                                       project_at(dev, "legacy", {{".nvmrc", "16"}}, days_ago(0))});

    const auto app = fixture.start_app();
    PageDriver page(*app);
    page.wait_for_text("#view .headline h3", "");
    page.wait_idle();

    EXPECT_EQ(page.text("#view h1"), "Security posture");
    EXPECT_EQ(page.text("#view .sub"),
              "2 projects registered · 2 worked on in the last 90 days · advisory data fetched "
              "just now");
    // Nothing is set up in this home: the one setup banner says so.
    EXPECT_EQ(page.texts("#view .banner strong"),
              Texts({"Your terminal is not using zavlin yet."}));

    EXPECT_EQ(page.text("#view .headline h3"), "node 22.11.0 has a high severity vulnerability");
    EXPECT_EQ(page.text("#view .headline p"),
              "1 project(s) resolve to it, 1 of them worked on in the last 90 days.");
    EXPECT_EQ(page.text("#view .headline button"), "Install node@22.11.1");
    EXPECT_EQ(app->execute("return document.querySelector('#view .headline').className;"),
              "card headline high");

    // The counts at a glance, then one card per family under "Installed".
    EXPECT_EQ(
        page.texts("#view .stat .l"),
        Texts({"projects at risk", "critical findings", "high findings", "versions past EOL",
               "versions to review", "node · default 22.11.0", "bun", "deno", "pnpm", "yarn"}));
    EXPECT_EQ(page.texts("#view .stat .n"),
              Texts({"2", "0", "1", "1", "2", "2", "0", "0", "0", "0"}));
    EXPECT_EQ(app->execute("return [...document.querySelectorAll('#view .stat')].slice(0, 5).map("
                           "(s) => s.className);"),
              nlohmann::json({"card stat danger", "card stat", "card stat warn", "card stat warn",
                              "card stat"}));

    // The ended version's bar is the shortest one, and says how long ago support ended.
    EXPECT_EQ(page.texts("#view .tl-label"), Texts({"node 22.11.0", "node 16.20.2"}));
    EXPECT_EQ(page.texts("#view .tl-right"), Texts({"in support", "ended 30d ago"}));
    EXPECT_EQ(app->execute("return [...document.querySelectorAll('#view .tl-fill')].map("
                           "(f) => [f.className, f.style.width]);"),
              nlohmann::json::array({nlohmann::json::array({"tl-fill current", "100%"}),
                                     nlohmann::json::array({"tl-fill eol", "2%"})}));

    EXPECT_EQ(page.texts("#view h2"), Texts({"At a glance", "Support timeline", "Installed"}));
    EXPECT_EQ(
        page.texts("#view .footnote p").back(),
        "zavlin audits the runtime, not your dependency tree. It does not replace npm audit.");
    // The pill of the dashboard counts the versions to review.
    EXPECT_EQ(page.text("#nav-risk"), "2");
}

}  // namespace
}  // namespace zavlin::test_support
