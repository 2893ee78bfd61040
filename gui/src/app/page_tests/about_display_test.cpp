// The about view in the real window: what the app is, in which version, the diagnostics it
// copies for a support request, and a support address no application can open.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "app/toolkit/owners.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/page_driver.hpp"

namespace zavlin::test_support {
namespace {

TEST(AboutView, ShowsTheAppsVersionAndCopiesTheDiagnostics) {
    DesktopFixture fixture("about");
    const auto app = fixture.start_app();
    PageDriver page(*app);

    page.open_view("about");
    page.wait_for_text(".about-head .version", "Version " ZAVLIN_VERSION);
    EXPECT_EQ(page.text(".about-head h1"), "zavlin");
    EXPECT_EQ(page.text(".about-head .version"), "Version " ZAVLIN_VERSION);
    EXPECT_EQ(page.text(".about .headline h3"), "What zavlin does not check");

    // The version leads the diagnostics; an empty home has nothing set up and nothing listed.
    page.click(".about .links button", "Copy diagnostics");
    page.wait_for_toast("Copied");
    const gui::GCharPtr copied(
        gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::string(copied.get()),
              "zavlin " ZAVLIN_VERSION "\nhome: " + fixture.home().string() +
                  "\nshims installed: false, on PATH: false\n"
                  "projects: 0\nruntimes: 0\nfindings: 0");

    // The fixture's desktop opens web addresses only: a mail address fails in the app's words.
    page.click(".about .links button", "Contact support");
    page.wait_for_toast("support@zavlin.dev");
    EXPECT_EQ(
        page.text("#toast"),
        "no application is set up to open mailto:support@zavlin.dev?subject=zavlin%20support");
}

}  // namespace
}  // namespace zavlin::test_support
