// The runtimes view in the real window: an install from the fixture release server with the
// progress panel, then "Make default" and "Remove", each checked on disk.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "model/config.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/page_driver.hpp"
#include "testing/release_fixtures.hpp"

namespace zavlin::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string node_default(const fs::path& home) {
    const auto config = load_config(home);
    if (!config) return "(config.json unreadable)";
    const auto found = config->defaults.find(RuntimeKind::node);
    return found == config->defaults.end() ? "" : found->second;
}

TEST(RuntimesView, InstallsWithProgressThenMakesADefaultAndRemovesAVersion) {
    FixtureServer server;
    ReleaseFixtures releases(server);
    const ServedRelease newer =
        releases.add({RuntimeKind::node, "22.11.0", std::nullopt, false, 300 * 1024});
    releases.add({RuntimeKind::node, "20.18.0", "iron"});
    // The newer archive stops after its first piece until the test has seen the progress panel.
    const auto go_on = std::make_shared<std::atomic<bool>>(false);
    server.route(newer.archive_path,
                 FixtureResponse::ok(newer.archive).paced(64 * 1024, [go_on](std::size_t) {
                     for (int i = 0; i < 600 && !*go_on; ++i) std::this_thread::sleep_for(50ms);
                     return true;
                 }));

    DesktopFixture fixture("runtimes", DesktopFixture::Automation::Allowed,
                           {{"ZAVLIN_SERVICE_BASE", server.base_url()}});
    write_cache_aged(fixture.home(), {}, {}, 0s);
    const auto app = fixture.start_app();
    PageDriver page(*app);
    page.open_view("runtimes");
    page.wait_for_text("#view .card.empty", "Nothing installed");
    EXPECT_EQ(page.text("#view .card.empty"),
              "Nothing installed yet — start with “Install a runtime…”.");

    // The picker lists what the release index offers; a row installs its version.
    page.click("#view .toolbar button", "Install a runtime…");
    page.wait_for_text("#view .picker .shortcuts button", "Install latest ·");
    EXPECT_EQ(
        page.texts("#view .picker .shortcuts button"),
        std::vector<std::string>({"Install latest · 22.11.0", "Install latest LTS · 20.18.0"}));
    page.click("#view .picker tr[data-version='22.11.0'] button", "Install");

    // The download shows in the progress panel with its byte counts.
    try {
        page.wait_for_text("#p-right", " / ");
    } catch (const std::exception&) {
        *go_on = true;
        throw;
    }
    EXPECT_EQ(app->execute("return document.getElementById('progress').hidden;"), false);
    EXPECT_EQ(page.text("#p-label"), newer.file_name);
    // The toast of the install sits above the panel: neither hides the other.
    EXPECT_EQ(app->execute("const [t, p] = ['toast', 'progress'].map((id) =>"
                           " document.getElementById(id).getBoundingClientRect());"
                           "return t.bottom <= p.top || p.bottom <= t.top;"),
              true);
    EXPECT_EQ(app->execute(
                  "return document.getElementById('p-fill').classList.contains('indeterminate');"),
              false);
    *go_on = true;

    page.wait_for_toast("Installed node@22.11.0");
    app->wait_for("document.getElementById('progress').hidden");
    // The first version of a family becomes its default; the picker's list is read again.
    page.wait_for_text("#view .picker tr[data-version='22.11.0'] td:last-child", "installed");
    page.wait_idle();
    EXPECT_EQ(page.text("#view table.runtimes tr[data-version='22.11.0'] td"), "22.11.0 default");

    page.click("#view .picker tr[data-version='20.18.0'] button", "Install");
    page.wait_for_toast("Installed node@20.18.0");
    page.wait_for_text("#view .picker tr[data-version='20.18.0'] td:last-child", "installed");
    page.wait_idle();
    EXPECT_EQ(page.text("#view table.runtimes tr[data-version='20.18.0'] td"), "20.18.0 LTS iron");

    // "Make default", confirmed.
    page.click("#view table.runtimes tr[data-version='20.18.0'] button", "Make default");
    page.wait_for_text("#modal-root .modal h2", "the default?");
    EXPECT_EQ(page.text("#modal-root .modal h2"), "Make node 20.18.0 the default?");
    page.click("#modal-root .modal button", "Make default");
    page.wait_for_toast("Default node is now 20.18.0");
    page.wait_for_text("#view table.runtimes tr[data-version='20.18.0'] td", "default");
    page.wait_idle();
    EXPECT_EQ(page.text("#view table.runtimes tr[data-version='20.18.0'] td"),
              "20.18.0 default LTS iron");
    EXPECT_EQ(node_default(fixture.home()), "20.18.0");

    // "Remove", confirmed: the dialog names the folder, which is gone afterwards.
    const fs::path folder = fixture.home() / "runtimes/node/22.11.0";
    ASSERT_TRUE(fs::is_directory(folder));
    page.click("#view table.runtimes tr[data-version='22.11.0'] button", "Remove");
    page.wait_for_text("#modal-root .modal h2", "Delete");
    EXPECT_EQ(page.text("#modal-root .modal h2"), "Delete node 22.11.0?");
    EXPECT_EQ(page.text("#modal-root .modal .items li"), folder.string());
    page.click("#modal-root .modal button", "Delete");
    page.wait_for_toast("Removed 22.11.0");
    app->wait_for("!document.querySelector(\"#view table.runtimes tr[data-version='22.11.0']\")");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(node_default(fixture.home()), "20.18.0");
}

}  // namespace
}  // namespace zavlin::test_support
