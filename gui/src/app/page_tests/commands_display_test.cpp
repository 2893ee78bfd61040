// The command reference in the real window: the catalogue of the command-line tool, narrowed by
// the filter as the user types, and examples that copy themselves.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/toolkit/owners.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/page_driver.hpp"

namespace zavlin::test_support {
namespace {

using Names = std::vector<std::string>;

TEST(CommandsView, FilterNarrowsTheReferenceAndAnExampleCopiesItself) {
    DesktopFixture fixture("commands");
    const auto app = fixture.start_app();
    PageDriver page(*app);

    page.open_view("commands");
    page.wait_for_text(".cmd-name", "zv rehash");
    const Names everything = page.texts(".cmd-name");
    EXPECT_EQ(everything.size(), 21u);
    const Names groups{"Runtimes", "Projects", "Security", "Setup and diagnostics"};
    EXPECT_EQ(page.texts("#view h2"), groups);
    EXPECT_EQ(page.text(".cmd[data-name='scan'] .cmd-args"),
              "[path]... [--sizes] [--exclude DIR] [--json|--format=csv]");

    // Name, usage, summary and detail are searched, in any letter case; examples are not.
    struct Case {
        std::string filter;
        Names names;
        Names groups;
    };
    const Case cases[] = {
        {"IGNORE", {"zv scan", "zv ignore", "zv unignore"}, {"Projects"}},  // .gitignore: detail
        {"vendor-samples", {}, {}},                                         // examples only
        {"csv", {"zv scan"}, {"Projects"}},                                 // usage
        {"fail-on", {"zv audit"}, {"Security"}},
        {"   ", everything, groups},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("filter \"" + c.filter + "\"");
        page.type(".cmd-filter", c.filter);
        EXPECT_EQ(page.texts(".cmd-name"), c.names);
        EXPECT_EQ(page.texts("#view h2"), c.groups);
        // The caret stays in the field while the view redraws under it.
        EXPECT_EQ(app->execute("return document.activeElement.dataset.focus;"), "command-filter");
    }
    page.type(".cmd-filter", " no such command ");
    EXPECT_EQ(page.texts("#view .card.empty"), Names({"Nothing matches “ no such command ”."}));
    // The quote shows the spaces as typed, not collapsed.
    page.type(".cmd-filter", "  zzq ");
    EXPECT_EQ(app->execute("return document.querySelector('#view .card.empty').innerText;"),
              "Nothing matches “  zzq ”.");
    page.type(".cmd-filter", " no such command ");

    // The filter outlives a visit to another view.
    page.open_view("about");
    page.open_view("commands");
    EXPECT_EQ(app->execute("return document.querySelector('.cmd-filter').value;"),
              " no such command ");

    page.type(".cmd-filter", "unignore");
    page.click(".cmd-example", "zv unignore ~/dev/vendor-samples");
    app->wait_for("document.querySelector('.cmd-example').classList.contains('copied')");
    const gui::GCharPtr copied(
        gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied.get(), "zv unignore ~/dev/vendor-samples");
}

}  // namespace
}  // namespace zavlin::test_support
