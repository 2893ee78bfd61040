// The views that change the machine, driven in the real window: installing, switching and
// removing runtimes; the security findings and their one-click fix; the shell setup; the app's
// own update check and install. Each runs the built app on a fixture home, with the release
// feeds, security data and update feed served from a loopback server.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "model/config.hpp"
#include "model/platform.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/release_fixtures.hpp"
#include "update/feed.hpp"

namespace zavlin::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// ───────────── driving the page ─────────────

// `value` as a JavaScript literal.
std::string js(const std::string& value) {
    return Json(value).dump();
}

// The first element matching `selector`, as a JavaScript expression.
std::string q(const std::string& selector) {
    return "document.querySelector(" + js(selector) + ")";
}

// The element matching `selector` inside the setting named `name`.
std::string in_setting(const std::string& name, const std::string& selector) {
    return "[...document.querySelectorAll('#view .setting')].find((node) => "
           "node.querySelector('.name')?.textContent === " +
           js(name) + ")?.querySelector(" + js(selector) + ")";
}

// The text of the element `node` (a JavaScript expression), or null when there is none.
Json text_of(WebDriverSession& app, const std::string& node) {
    return app.execute("return (" + node + ")?.textContent ?? null;");
}

// Waits until the element `node` (a JavaScript expression) reads `text`; on a timeout the
// failure names what it read instead.
void expect_text(WebDriverSession& app, const std::string& node, const std::string& text) {
    try {
        app.wait_for("(" + node + ")?.textContent === " + js(text));
    } catch (const std::exception&) {
        ADD_FAILURE() << node << " reads " << text_of(app, node) << ", want " << js(text);
        throw;
    }
}

// Waits for the toast to show `text` (as an error toast when `error`).
void expect_toast(WebDriverSession& app, const std::string& text, bool error = false) {
    try {
        app.wait_for(q("#toast.show") + "?.textContent === " + js(text));
    } catch (const std::exception&) {
        ADD_FAILURE() << "the last toast read " << text_of(app, q("#toast")) << ", want "
                      << js(text);
        throw;
    }
    EXPECT_EQ(app.execute("return document.getElementById('toast').classList.contains('error');"),
              error)
        << text;
}

// Clicks, as the user would, the first element matching `selector` whose text is `text`, once
// there is one.
void click_text(WebDriverSession& app, const std::string& selector, const std::string& text) {
    const std::string find = "[...document.querySelectorAll(" + js(selector) +
                             ")].find((node) => node.textContent.trim() === " + js(text) + ")";
    try {
        app.wait_for("Boolean(" + find + ")");
    } catch (const std::exception&) {
        ADD_FAILURE() << "no " << selector << " reads " << js(text);
        throw;
    }
    app.execute(R"JS(
        for (const old of document.querySelectorAll("[data-driven]")) old.removeAttribute("data-driven");
        )JS" + find +
                R"JS(.setAttribute("data-driven", "");
        return null;)JS");
    app.click("[data-driven]");
}

void open_view(WebDriverSession& app, const std::string& view) {
    app.click("nav button[data-view=\"" + view + "\"]");
    app.wait_for("document.querySelector('nav button[aria-current=\"true\"]').dataset.view === " +
                 js(view));
}

// The title of the open dialog; null when none is open.
Json dialog_title(WebDriverSession& app) {
    return text_of(app, q("#modal-root .modal h2"));
}

// A security cache fetched just now, so no read of the page goes to the security feeds.
void fresh_security_cache(const fs::path& home) {
    write_cache_aged(home, {}, {}, 0s);
}

std::string default_of(const fs::path& home, RuntimeKind kind) {
    auto config = load_config(home);
    if (!config) return "(config.json unreadable)";
    const auto found = config->defaults.find(kind);
    return found == config->defaults.end() ? "" : found->second;
}

// ───────────── runtimes ─────────────

TEST(ManageViews, RuntimesInstallWithProgressThenSwitchTheDefaultAndRemove) {
    FixtureServer server;
    ReleaseFixtures releases(server);
    const ServedRelease newer =
        releases.add({RuntimeKind::node, "22.11.0", std::nullopt, false, 300 * 1024});
    releases.add({RuntimeKind::node, "20.18.0", "iron"});
    // The newer archive stops after its first piece until the test has seen the progress panel.
    const auto release_download = std::make_shared<std::atomic<bool>>(false);
    server.route(
        newer.archive_path,
        FixtureResponse::ok(newer.archive).paced(64 * 1024, [release_download](std::size_t) {
            for (int i = 0; i < 600 && !*release_download; ++i) std::this_thread::sleep_for(50ms);
            return true;
        }));

    DesktopFixture fixture("runtimes", DesktopFixture::Automation::Allowed,
                           {{"ZAVLIN_SERVICE_BASE", server.base_url()}});
    fresh_security_cache(fixture.home());
    const auto app = fixture.start_app();
    open_view(*app, "runtimes");
    expect_text(*app, q("#view .card.empty"),
                "Nothing installed yet — start with “Install a runtime…”.");

    // The picker lists what the release index offers; its row installs that version.
    click_text(*app, "#view .toolbar button", "Install a runtime…");
    expect_text(*app, q("#view .picker .shortcuts button"), "Install latest · 22.11.0");
    click_text(*app, "#view .picker tr[data-version=\"22.11.0\"] button", "Install");

    // The download shows in the progress panel with its byte counts.
    try {
        app->wait_for(
            "!document.getElementById('progress').hidden && "
            "document.getElementById('p-right').textContent.includes(' / ')");
    } catch (const std::exception&) {
        *release_download = true;
        throw;
    }
    EXPECT_EQ(text_of(*app, q("#p-label")), newer.file_name);
    EXPECT_EQ(app->execute(
                  "return document.getElementById('p-fill').classList.contains('indeterminate');"),
              false);
    *release_download = true;

    expect_toast(*app, "Installed node@22.11.0");
    app->wait_for("document.getElementById('progress').hidden");
    expect_text(*app, q("#view table.runtimes tr[data-version=\"22.11.0\"] td:first-child"),
                "22.11.0 default");
    // The picker's list is read again: the version now shows as installed.
    expect_text(*app, q("#view .picker tr[data-version=\"22.11.0\"] td:last-child"), "installed");

    click_text(*app, "#view .picker tr[data-version=\"20.18.0\"] button", "Install");
    expect_toast(*app, "Installed node@20.18.0");
    expect_text(*app, q("#view table.runtimes tr[data-version=\"20.18.0\"] td:first-child"),
                "20.18.0 LTS iron");
    // Settled: the list is read again after the refresh, and nothing redraws under the clicks.
    expect_text(*app, q("#view .picker tr[data-version=\"20.18.0\"] td:last-child"), "installed");

    // Make default, confirmed.
    click_text(*app, "#view table.runtimes tr[data-version=\"20.18.0\"] button", "Make default");
    EXPECT_EQ(dialog_title(*app), "Make node 20.18.0 the default?");
    click_text(*app, "#modal-root .modal button", "Make default");
    expect_toast(*app, "Default node is now 20.18.0");
    expect_text(*app, q("#view table.runtimes tr[data-version=\"20.18.0\"] td:first-child"),
                "20.18.0 default LTS iron");
    EXPECT_EQ(default_of(fixture.home(), RuntimeKind::node), "20.18.0");

    // Remove, confirmed: the dialog names the folder, which is gone afterwards.
    const fs::path folder = fixture.home() / "runtimes/node/22.11.0";
    ASSERT_TRUE(fs::is_directory(folder));
    click_text(*app, "#view table.runtimes tr[data-version=\"22.11.0\"] button", "Remove");
    EXPECT_EQ(dialog_title(*app), "Delete node 22.11.0?");
    EXPECT_EQ(text_of(*app, q("#modal-root .modal .items li")), folder.string());
    click_text(*app, "#modal-root .modal button", "Delete");
    expect_toast(*app, "Removed 22.11.0");
    app->wait_for("!document.querySelector('#view table.runtimes tr[data-version=\"22.11.0\"]')");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(default_of(fixture.home(), RuntimeKind::node), "20.18.0");
}

// ───────────── security ─────────────

std::string today_text() {
    const std::chrono::year_month_day today{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(today.year()),
                  static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
    return text;
}

// node 18.20.4 is the global default, past its end of life and hit by a high advisory fixed in
// 18.20.5; one active project inherits it. The fix is installed behind the page's back, so the
// page's "Install and make default" meets "already installed" and must still switch the default.
TEST(ManageViews, SecurityFindingInstallAndMakeDefaultGoesOnWhenTheFixIsInstalled) {
    FixtureServer server;
    ReleaseFixtures releases(server);
    const ServedRelease fix = releases.add({RuntimeKind::node, "18.20.5"});

    DesktopFixture fixture("security", DesktopFixture::Automation::Allowed,
                           {{"ZAVLIN_SERVICE_BASE", server.base_url()}});
    const fs::path home = fixture.home();
    add_installed(home, RuntimeKind::node, "18.20.4",
                  metadata_of(RuntimeKind::node, "18.20.4", k_build_arch));
    Config config;
    config.defaults[RuntimeKind::node] = "18.20.4";
    ASSERT_TRUE(save_config(home, config));
    const ProjectRecord project =
        project_at(fixture.root() / "home/dev", "web", {{"package.json", "{}"}}, today_text());
    register_projects(home, {project});
    write_cache_aged(
        home,
        {{RuntimeKind::node, Schedule{{line("18", "2020-04-30", std::nullopt, "18.20.8"),
                                       line("22", "2099-04-30", std::nullopt, "22.11.0")}}}},
        {advisory("CVE-2024-1", RuntimeKind::node, "<18.20.5", ">=18.20.5", Severity::high)}, 0s);

    const auto app = fixture.start_app();
    open_view(*app, "security");
    const std::string card = "#view .finding[data-kind=\"node\"][data-version=\"18.20.4\"]";
    expect_text(*app, q(card + " .v"), "node 18.20.4");
    EXPECT_EQ(text_of(*app, q("#view .group-title span")),
              "Active projects on a vulnerable runtime");
    const Json badges = app->execute(
        "return [...document.querySelectorAll(arguments[0])].map((node) => node.textContent);",
        Json::array({card + " .finding-head .badge"}));
    ASSERT_EQ(badges.size(), 2u) << badges;
    EXPECT_TRUE(badges[0].get<std::string>().starts_with("EOL ")) << badges;
    EXPECT_TRUE(badges[0].get<std::string>().ends_with("d ago")) << badges;
    EXPECT_EQ(badges[1], "high");
    EXPECT_EQ(text_of(*app, q(card + " .finding-head .faint")),
              "1/1 active · 1 inherit the default");
    EXPECT_NE(text_of(*app, q(card + " .adv")).get<std::string>().find("CVE-2024-1"),
              std::string::npos);
    EXPECT_EQ(text_of(*app, q(card + " .affected-row")),
              "webinherits the default" + project.path.string());
    EXPECT_EQ(text_of(*app, q(card + " .fix code")), "zv install node@18.20.5");
    EXPECT_EQ(text_of(*app, q(card + " .fix + .fix .faint")), "1 project(s) inherit the default:");

    add_installed(home, RuntimeKind::node, "18.20.5",
                  metadata_of(RuntimeKind::node, "18.20.5", k_build_arch));
    click_text(*app, card + " button", "Install and make default");
    expect_toast(*app, "Default is now node@18.20.5");
    EXPECT_EQ(default_of(home, RuntimeKind::node), "18.20.5");
    EXPECT_EQ(server.request_count(fix.archive_path), 0u);
    // The page read everything again: the fix is listed among the runtimes as the default.
    open_view(*app, "runtimes");
    expect_text(*app, q("#view table.runtimes tr[data-version=\"18.20.5\"] td:first-child"),
                "18.20.5 default");
}

// ───────────── settings: the shell setup ─────────────

TEST(ManageViews, SettingsSetupShowsTheBlockAndWritesItIntoTheShellFile) {
    DesktopFixture fixture("setup", DesktopFixture::Automation::Allowed,
                           {{"SHELL", "/bin/bash"},
                            {"ZAVLIN_SHIM", ZAVLIN_SHIM_PATH},
                            {"ZAVLIN_CLI", ZAVLIN_CLI_PATH}});
    const fs::path home = fixture.home();
    // A node is installed already, so setup downloads none.
    add_installed(home, RuntimeKind::node, "22.11.0",
                  metadata_of(RuntimeKind::node, "22.11.0", k_build_arch));
    fresh_security_cache(home);
    const fs::path rc = fixture.root() / "home/.bash_profile";

    const auto app = fixture.start_app();
    expect_text(*app, q("#side-status .label"), "Terminal not using zavlin");
    open_view(*app, "settings");
    click_text(*app, "#view .setting button", "Set up now");

    // The dialog shows the exact block and the exact file before anything is written.
    EXPECT_EQ(dialog_title(*app), "Set up zavlin for your terminal");
    const std::string block = "# >>> zavlin >>>\nexport PATH=\"" + (home / "bin").string() +
                              ":$PATH\"\nalias zv=\"zavlin\"\n# <<< zavlin <<<\n";
    EXPECT_EQ(text_of(*app, q("#modal-root .modal pre")), block);
    EXPECT_EQ(text_of(*app, q("#modal-root .modal .body p")),
              "This installs the shims into " + (home / "bin").string() +
                  " and adds these lines to " + rc.string() + " (bash):");
    EXPECT_EQ(app->execute("return document.querySelector('#modal-root .modal').textContent"
                           ".includes('Node LTS will be downloaded');"),
              false);
    EXPECT_FALSE(fs::exists(rc));

    click_text(*app, "#modal-root .modal button", "Set up");
    expect_toast(*app, "10 shims installed · " + rc.string() + " added");
    app->wait_for("document.querySelector('#modal-root .modal h2')?.textContent === 'Set up'");
    EXPECT_EQ(text_of(*app, q("#modal-root .modal .body")),
              "Open a new terminal window and zv will be there.Check it with zv doctor.");
    click_text(*app, "#modal-root .modal button", "Done");
    app->wait_for("!document.querySelector('#modal-root .modal')");

    EXPECT_NE(read_text(rc).find(block), std::string::npos) << read_text(rc);
    EXPECT_TRUE(fs::exists(home / "bin/node"));
    // The page read the new state: the shims show as active and the warning chip is gone.
    expect_text(*app, in_setting("Shims", ".badge"), "active");
    EXPECT_EQ(app->execute("return document.getElementById('side-status').hidden;"), true);
}

// ───────────── the app's own update ─────────────

// The feed first fails (no updates.json published), then offers 0.2.0. The running build is
// 0.1.0. A build without a public key checks but refuses to install; one with a key refuses the
// fixture's archive, which its key never signed. Either way the page reports and keeps running.
TEST(ManageViews, UpdateStatusBannerAndInstallAgainstAFixtureFeed) {
    FixtureServer server;
    server.route("/updates/updates.json", FixtureResponse::status_only(404));
    server.route("/updates/zavlin-gui-0.2.0.tar.gz", FixtureResponse::ok("not an archive"));
    DesktopFixture fixture("update", DesktopFixture::Automation::Allowed,
                           {{"ZAVLIN_SERVICE_BASE", server.base_url()}});
    fresh_security_cache(fixture.home());

    const auto app = fixture.start_app();
    open_view(*app, "settings");
    expect_text(*app, in_setting("Updates", ".help"),
                "Could not check: no update feed is published yet, so there is nothing to check "
                "against. The app is working; the download host has no updates.json. (Could not "
                "fetch a valid release JSON from the remote)");

    // Asking again once a newer release is published.
    const Json feed = {
        {"version", "0.2.0"},
        {"notes", "Faster start-up."},
        {"pub_date", "2026-12-01T00:00:00Z"},
        {"platforms",
         {{feed_platform_key(),
           {{"url", server.url("/updates/zavlin-gui-0.2.0.tar.gz")},
            {"signature", "untrusted comment: not signed by this build's key\n"}}}}}};
    server.route("/updates/updates.json", FixtureResponse::ok(feed.dump(), "application/json"));
    click_text(*app, "#view .setting button", "Check for updates");
    expect_toast(*app, "Version 0.2.0 is available");
    expect_text(*app, in_setting("Updates", ".help"),
                "Version 0.2.0 is available. You have 0.1.0.");
    expect_text(*app, in_setting("Updates", "button"), "Install 0.2.0");

    // The dashboard's banner offers it too.
    open_view(*app, "dashboard");
    expect_text(*app, q("#view .banner.update strong"), "zavlin 0.2.0 is available.");
    EXPECT_EQ(text_of(*app, q("#view .banner.update .help")), "You are on 0.1.0.");
    click_text(*app, "#view .banner.update button", "Install and restart");
    EXPECT_EQ(dialog_title(*app), "Install version 0.2.0?");
    EXPECT_EQ(text_of(*app, q("#modal-root .modal .notes")), "Faster start-up.");
    click_text(*app, "#modal-root .modal button", "Install and restart");

#if ZAVLIN_GUI_UPDATE_KEY_SET
    app->wait_for("document.getElementById('toast').classList.contains('error')");
#else
    expect_toast(*app, "updates are not configured for this build", true);
    EXPECT_EQ(server.request_count("/updates/zavlin-gui-0.2.0.tar.gz"), 0u);
#endif
    app->wait_for("document.getElementById('progress').hidden");
    EXPECT_EQ(app->url(), "zavlin://app/");
    EXPECT_FALSE(fs::exists(fixture.root() / "home/.local/lib/zavlin-gui/current"));
}

}  // namespace
}  // namespace zavlin::testing
