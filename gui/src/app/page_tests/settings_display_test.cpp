// The settings view in the real window: the setup dialog shows the exact block for the exact
// file, and confirming it writes that block into the shell's file in the fixture home.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/page_driver.hpp"
#include "testing/view_fixtures.hpp"

namespace zavlin::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SettingsView, SetupShowsTheBlockAndWritesItIntoTheShellFile) {
    DesktopFixture fixture("setup", DesktopFixture::Automation::Allowed,
                           {{"SHELL", "/bin/bash"},
                            {"ZAVLIN_SHIM", ZAVLIN_SHIM_PATH},
                            {"ZAVLIN_CLI", ZAVLIN_CLI_PATH}});
    const fs::path home = fixture.home();
    // A node is installed already, so setup downloads none.
    install_nodes(home, {"22.11.0"}, "22.11.0");
    write_cache_aged(home, {}, {}, 0s);
    const fs::path rc = fixture.root() / "home/.bash_profile";

    const auto app = fixture.start_app();
    PageDriver page(*app);
    page.wait_for_text("#side-status .label", "Terminal not using zavlin");
    page.open_view("settings");
    page.click("#view .setting button", "Set up now");

    // The dialog shows every line and the file before anything is written.
    page.wait_for_text("#modal-root .modal h2", "Set up zavlin for your terminal");
    const std::string block = "# >>> zavlin >>>\nexport PATH=\"" + (home / "bin").string() +
                              ":$PATH\"\nalias zv=\"zavlin\"\n# <<< zavlin <<<";
    EXPECT_EQ(page.text("#modal-root .modal pre"), block);
    EXPECT_EQ(page.text("#modal-root .modal .body p"),
              "This installs the shims into " + (home / "bin").string() +
                  " and adds these lines to " + rc.string() + " (bash):");
    EXPECT_EQ(page.text("#modal-root .modal .body").find("Node LTS will be downloaded"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(rc));

    page.click("#modal-root .modal button", "Set up");
    page.wait_for_toast("shims installed");
    EXPECT_EQ(page.text("#toast"), "10 shims installed · " + rc.string() + " added");
    page.wait_for_text("#modal-root .modal h2", "Set up");
    EXPECT_EQ(page.texts("#modal-root .modal .body p"),
              std::vector<std::string>({"Open a new terminal window and zv will be there.",
                                        "Check it with zv doctor."}));
    page.click("#modal-root .modal button", "Done");
    app->wait_for("!document.querySelector('#modal-root .modal')");

    EXPECT_NE(read_text(rc).find(block + "\n"), std::string::npos) << read_text(rc);
    EXPECT_TRUE(fs::exists(home / "bin/node"));
    // The page read the new state: the shims show as active and the warning chip is gone.
    page.wait_for_text("#view .setting .badge", "active");
    EXPECT_EQ(app->execute("return document.getElementById('side-status').hidden;"), true);
}

}  // namespace
}  // namespace zavlin::test_support
