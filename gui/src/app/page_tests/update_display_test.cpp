// The app's own update in the real window, against a fixture feed: the settings' Updates row
// when no feed is published and once a newer version is, the dashboard's banner, and the
// install, which this build refuses and the page reports while the app keeps running.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/page_driver.hpp"
#include "update/feed.hpp"

namespace zavlin::test_support {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr char k_archive[] = "/updates/zavlin-gui-0.2.0.tar.gz";

// The help line of the Updates setting.
std::string updates_help(WebDriverSession& app) {
    return app
        .execute(
            "return [...document.querySelectorAll('#view .setting')].find((s) => "
            "s.querySelector('.name')?.textContent === 'Updates')?.querySelector('.help')"
            "?.textContent ?? '';")
        .get<std::string>();
}

// The running build is 0.1.0. A build without a public key checks but refuses to install; one
// with a key refuses the fixture's archive, which its key never signed.
TEST(UpdateViews, StatusBannerAndInstallAgainstAFixtureFeed) {
    FixtureServer server;
    server.route("/updates/updates.json", FixtureResponse::status_only(404));
    server.route(k_archive, FixtureResponse::ok("not an archive"));
    DesktopFixture fixture("update", DesktopFixture::Automation::Allowed,
                           {{"ZAVLIN_SERVICE_BASE", server.base_url()}});
    write_cache_aged(fixture.home(), {}, {}, 0s);

    const auto app = fixture.start_app();
    PageDriver page(*app);
    page.open_view("settings");
    page.wait_for_text("#view .setting .help", "Could not check: ");
    EXPECT_EQ(updates_help(*app),
              "Could not check: no update feed is published yet, so there is nothing to check "
              "against. The app is working; the download host has no updates.json. (Could not "
              "fetch a valid release JSON from the remote)");

    // Asked again once a newer release is published.
    const Json feed = {
        {"version", "0.2.0"},
        {"notes", "Faster start-up."},
        {"pub_date", "2026-12-01T00:00:00Z"},
        {"platforms",
         {{feed_platform_key(),
           {{"url", server.url(k_archive)},
            {"signature", "untrusted comment: not signed by this build's key\n"}}}}}};
    server.route("/updates/updates.json", FixtureResponse::ok(feed.dump(), "application/json"));
    page.click("#view .setting button", "Check for updates");
    page.wait_for_toast("Version 0.2.0 is available");
    page.wait_for_text("#view .setting button", "Install 0.2.0");
    EXPECT_EQ(updates_help(*app), "Version 0.2.0 is available. You have 0.1.0.");

    // The dashboard's banner offers it too.
    page.open_view("dashboard");
    page.wait_for_text("#view .banner.update strong", "zavlin 0.2.0 is available.");
    EXPECT_EQ(page.text("#view .banner.update .help"), "You are on 0.1.0.");
    page.click("#view .banner.update button", "Install and restart");
    page.wait_for_text("#modal-root .modal h2", "Install version 0.2.0?");
    EXPECT_EQ(page.text("#modal-root .modal .notes"), "Faster start-up.");
    page.click("#modal-root .modal button", "Install and restart");

#if ZAVLIN_GUI_UPDATE_KEY_SET
    app->wait_for("document.querySelector('#toast.show.error') !== null");
#else
    page.wait_for_toast("updates are not configured for this build");
    EXPECT_EQ(page.text("#toast"), "updates are not configured for this build");
    EXPECT_EQ(server.request_count(k_archive), 0u);
#endif
    EXPECT_EQ(app->execute("return document.getElementById('toast').className;"), "show error");
    app->wait_for("document.getElementById('progress').hidden");
    EXPECT_EQ(app->url(), "zavlin://app/");
    EXPECT_FALSE(fs::exists(fixture.root() / "home/.local/lib/zavlin-gui/current"));
}

}  // namespace
}  // namespace zavlin::test_support
