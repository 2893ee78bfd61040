// The security view in the real window: the findings drawn from fixture security data, and
// "Install and make default" when the fix is already installed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "model/config.hpp"
#include "model/platform.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/page_driver.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/view_fixtures.hpp"

namespace zavlin::test_support {
namespace {

using namespace std::chrono_literals;

// node 18.20.4 is the global default, past its end of life and hit by a high advisory fixed in
// 18.20.5; one active project inherits it. The fix is then installed behind the page's back, so
// the page's install meets "already installed", which must count as done.
TEST(SecurityView, ListsTheFindingAndMakesAnInstalledFixTheDefault) {
    FixtureServer server;
    ReleaseFixtures releases(server);
    const ServedRelease fix = releases.add({RuntimeKind::node, "18.20.5"});
    DesktopFixture fixture("security", DesktopFixture::Automation::Allowed,
                           {{"ZAVLIN_SERVICE_BASE", server.base_url()}});
    const auto home = fixture.home();
    install_nodes(home, {"18.20.4"}, "18.20.4");
    const ProjectRecord web =
        project_at(fixture.root() / "home/dev", "web", {{"package.json", "{}"}}, days_ago(0));
    register_projects(home, {web});
    write_cache_aged(
        home,
        {{RuntimeKind::node, Schedule{{line("18", "2020-04-30", std::nullopt, "18.20.8"),
                                       line("22", "2099-04-30", std::nullopt, "22.11.0")}}}},
        {advisory("CVE-2024-1", RuntimeKind::node, "<18.20.5", ">=18.20.5", Severity::high)}, 0s);

    const auto app = fixture.start_app();
    PageDriver page(*app);
    page.open_view("security");
    const std::string card = "#view .finding[data-kind='node'][data-version='18.20.4']";
    page.wait_for_text(card + " .v", "node 18.20.4");

    EXPECT_EQ(page.text("#view .group-title span"), "Active projects on a vulnerable runtime");
    const auto badges = page.texts(card + " .finding-head .badge");
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_TRUE(badges[0].starts_with("EOL ") && badges[0].ends_with("d ago")) << badges[0];
    EXPECT_EQ(badges[1], "high");
    EXPECT_EQ(page.text(card + " .finding-head .faint"), "1/1 active · 1 inherit the default");
    EXPECT_NE(page.text(card + " .adv").find("CVE-2024-1"), std::string::npos);
    EXPECT_EQ(page.text(card + " .affected-row"), "webinherits the default" + web.path.string());
    EXPECT_EQ(page.text(card + " .fix code"), "zv install node@18.20.5");
    EXPECT_EQ(page.text(card + " .fix + .fix .faint"), "1 project(s) inherit the default:");

    add_installed(home, RuntimeKind::node, "18.20.5",
                  metadata_of(RuntimeKind::node, "18.20.5", k_build_arch));
    page.click(card + " button", "Install and make default");
    page.wait_for_toast("Default is now node@18.20.5");
    EXPECT_EQ(load_config(home)->defaults.at(RuntimeKind::node), "18.20.5");
    EXPECT_EQ(server.request_count(fix.archive_path), 0u);

    // The page read everything again: the fix is listed as the default.
    page.open_view("runtimes");
    page.wait_for_text("#view table.runtimes tr[data-version='18.20.5'] td", "default");
    EXPECT_EQ(page.text("#view table.runtimes tr[data-version='18.20.5'] td"), "18.20.5 default");
}

}  // namespace
}  // namespace zavlin::test_support
