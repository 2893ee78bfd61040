// The projects view in the real window: filters, sorting, a version locked and unlocked through
// the detail row (the pin file checked on disk), and a scan that finds a new project and names a
// folder it could not read; then the same with the keyboard alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/platform.hpp"
#include "model/registry.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/page_driver.hpp"
#include "testing/temp_dir.hpp"
#include "testing/view_fixtures.hpp"

namespace zavlin::test_support {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class ProjectsView : public ::testing::Test {
protected:
    // alpha: node 20.10.0 by .nvmrc, worked on today. beta: node 20.9.0 by .nvmrc, dormant.
    // gamma: node 22 by .nvmrc, resolving to 22.11.0, which has an advisory, and pnpm by
    // packageManager; worked on today.
    ProjectsView() {
        serve_security_feeds(m_feeds);
        install_nodes(home(), {"20.9.0", "20.10.0", "22.11.0"}, "22.11.0");
        add_installed(home(), RuntimeKind::pnpm, "9.12.0",
                      metadata_of(RuntimeKind::pnpm, "9.12.0", k_build_arch));
        register_projects(
            home(),
            {project_at(dev(), "alpha", {{".nvmrc", "20.10.0"}}, days_ago(0)),
             project_at(dev(), "beta", {{".nvmrc", "20.9.0"}}, days_ago(200)),
             project_at(dev(), "gamma",
                        {{".nvmrc", "22"},
                         {"package.json", R"({"name": "gamma", "packageManager": "pnpm@9.12.0"})"}},
                        days_ago(0))});
    }

    fs::path home() const { return m_fixture.home(); }
    fs::path dev() const { return m_fixture.root() / "home/dev"; }
    // The table row of project `name`; a click on it goes to its first cell, as the user's would.
    std::string row(const std::string& name) const {
        return "#view tr.clickable[data-path='" + (dev() / name).string() + "']";
    }

    FixtureServer m_feeds;
    DesktopFixture m_fixture{"projects",
                             DesktopFixture::Automation::Allowed,
                             {{"ZAVLIN_SERVICE_BASE", m_feeds.base_url()}}};
};

TEST_F(ProjectsView, FiltersSortsLocksUnlocksAndScans) {
    const auto app = m_fixture.start_app();
    PageDriver page(*app);
    page.open_view("projects");
    page.wait_for_text("#view .project-name", "gamma");
    EXPECT_EQ(page.text("#view .sub"),
              "Every project zavlin knows about, and the file that decides its runtime.");
    // Risk first: the vulnerable project leads.
    EXPECT_EQ(page.texts("#view .project-name"), Names({"gamma", "alpha", "beta"}));
    EXPECT_EQ(page.texts(row("beta") + " td"), Names({"beta" + (dev() / "beta").string(), "20.9.0",
                                                      "current", ".nvmrc", "", "200d"}));
    EXPECT_EQ(page.texts(row("gamma") + " td"),
              Names({"gamma" + (dev() / "gamma").string(), "22.11.0", "current", ".nvmrc",
                     "pnpm 9.12.0", "0d"}));

    // Each filter alone, then back to none.
    const auto set_filter = [&page](const std::string& focus_key, const std::string& value) {
        const std::string control = "#view [data-focus='" + focus_key + "']";
        if (focus_key == "project-filter")
            page.type(control, value);
        else
            page.choose(control, value);
    };
    struct Filter {
        std::string focus_key;
        std::string value;
        Names shown;
    };
    const Filter filters[] = {
        {"project-filter", "ALP", {"alpha"}},
        {"project-filter", (dev() / "be").string(), {"beta"}},
        {"filter-runtime", "pnpm", {"gamma"}},
        {"filter-risk", "vulnerable", {"gamma"}},
        {"filter-activity", "active", {"gamma", "alpha"}},
        {"filter-activity", "dormant", {"beta"}},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.focus_key + " = " + f.value);
        set_filter(f.focus_key, f.value);
        EXPECT_EQ(page.texts("#view .project-name"), f.shown);
        set_filter(f.focus_key, "");
    }
    page.type("#view [data-focus='project-filter']", "no such project");
    EXPECT_EQ(page.texts("#view .card.empty"), Names({"No project matches these filters."}));
    page.type("#view [data-focus='project-filter']", "");

    // The node column sorts by version, not as text; a second click reverses.
    struct Sort {
        std::string header;
        std::string label;
        Names shown;
    };
    const Sort sorts[] = {
        {"node", "node ↑", {"beta", "alpha", "gamma"}},
        {"node", "node ↓", {"gamma", "alpha", "beta"}},
        {"activity", "Last commit ↑", {"alpha", "gamma", "beta"}},
        {"name", "Project ↑", {"alpha", "beta", "gamma"}},
        {"name", "Project ↓", {"gamma", "beta", "alpha"}},
    };
    for (const Sort& s : sorts) {
        SCOPED_TRACE(s.label);
        page.click("#view th[data-sort='" + s.header + "']");
        EXPECT_EQ(page.text("#view th[data-sort='" + s.header + "']"), s.label);
        EXPECT_EQ(page.texts("#view .project-name"), s.shown);
    }

    // Lock beta to another installed version: the row's detail offers what it resolves to now.
    const fs::path pin = dev() / "beta/.zavlinrc";
    page.click(row("beta") + " td");
    EXPECT_EQ(page.text("#view tr.detail .lock-picker button"), "Lock this version");
    EXPECT_EQ(app->execute("return document.querySelector('#view .lock-version').value;"),
              "20.9.0");
    EXPECT_EQ(page.texts("#view tr.detail .detail-note").back(),
              "Not locked — this project follows .nvmrc. Locking writes a .zavlinrc that "
              "outranks it.");
    page.choose("#view .lock-version", "20.10.0");
    page.click("#view tr.detail .lock-picker button", "Lock this version");
    page.wait_for_toast("beta locked to node@20.10.0");
    page.wait_for_text("#view tr.detail .lock-name", "node 20.10.0");
    page.wait_idle();
    EXPECT_EQ(read_text(pin), "node 20.10.0\n");
    EXPECT_EQ(page.texts("#view tr.detail .lock-row span"),
              Names({"node 20.10.0", "locked by .zavlinrc"}));
    EXPECT_EQ(page.texts(row("beta") + " td").at(3), ".zavlinrc");

    // Unlocking asks first, then the .nvmrc decides again and the pin file goes.
    page.click("#view tr.detail .lock-row button", "Unlock");
    page.wait_for_text("#modal-root .modal h2", "Unlock node for beta?");
    page.click("#modal-root .modal .actions button", "Unlock");
    page.wait_for_toast("Unlocked node — now 20.9.0 from .nvmrc");
    page.wait_idle();
    EXPECT_FALSE(fs::exists(pin));
    EXPECT_EQ(page.texts(row("beta") + " td").at(1), "20.9.0");

    // A blank scan field cannot scan; a folder scanned adds what it holds, and names the folders
    // it could not read.
    page.type("#view [data-focus='scan-path']", "   ");
    EXPECT_EQ(app->execute("const b = [...document.querySelectorAll('#view .toolbar button')]"
                           ".find((e) => e.textContent === 'Scan'); return [b.disabled, b.title];"),
              nlohmann::json::array({true, "Choose a folder to scan first"}));
    write_text(dev() / "delta/package.json", R"({"name": "delta"})");
    const fs::path unread = write_too_deep_file(dev() / "deep", ".nvmrc", "20\n");
    page.type("#view [data-focus='scan-path']", dev().string());
    page.click("#view .toolbar button", "Scan");
    page.wait_for_toast("4 projects in " + dev().string() + " (");
    page.wait_for_toast("Could not read " + unread.string() +
                        " (File name too long); the projects registered below it were kept");
    page.wait_for_text("#view .project-name", "delta");
    // The order chosen above holds across the refresh.
    EXPECT_EQ(page.texts("#view .project-name"), Names({"gamma", "delta", "beta", "alpha"}));
}

TEST_F(ProjectsView, TheKeyboardAloneSortsLocksUnlocksAndExcludes) {
    using Direction = PageDriver::Direction;
    const auto app = m_fixture.start_app();
    PageDriver page(*app);
    page.wait_for_text("#view h1", "Security posture");
    page.tab_to("nav button[data-view='projects']");
    page.press("Enter");
    page.wait_for_text("#view .project-name", "gamma");
    page.wait_idle();

    // A sortable header takes the focus with a visible ring; Enter sorts, Space reverses, and the
    // focus stays on the header across the redraw.
    const std::string name_header = "#view th[data-sort='name'] button";
    page.tab_to(name_header);
    EXPECT_EQ(app->execute("return getComputedStyle(document.activeElement).outlineStyle;"),
              "solid");
    page.press("Enter");
    EXPECT_EQ(page.text(name_header), "Project ↑");
    page.press("Space");
    EXPECT_EQ(page.text(name_header), "Project ↓");
    EXPECT_EQ(page.texts("#view .project-name"), Names({"gamma", "beta", "alpha"}));
    EXPECT_TRUE(page.has_focus(name_header)) << page.focused();

    // A row takes the focus with a visible ring, and Enter opens its detail.
    page.tab_to(row("beta"));
    EXPECT_NE(app->execute("return getComputedStyle(document.activeElement.cells[0]).boxShadow;"),
              "none");
    page.press("Enter");
    page.wait_for_text("#view tr.detail .lock-picker button", "Lock this version");
    EXPECT_TRUE(page.has_focus(row("beta"))) << page.focused();

    // Lock what beta resolves to today.
    const fs::path pin = dev() / "beta/.zavlinrc";
    page.tab_to("#view tr.detail .lock-picker button", "Lock this version");
    page.press("Enter");
    page.wait_for_toast("beta locked to node@20.9.0");
    page.wait_idle();
    EXPECT_EQ(read_text(pin), "node 20.9.0\n");

    // The dialog keeps Tab among its own buttons, and Escape gives the focus back to the button
    // that opened it.
    const std::string unlock = "#view tr.detail .lock-row button";
    page.tab_to(unlock, "Unlock", Direction::Backward);
    page.press("Enter");
    page.wait_for_text("#modal-root .modal h2", "Unlock node for beta?");
    EXPECT_TRUE(page.has_focus("#modal-root .modal .btn.primary")) << page.focused();
    struct Step {
        std::string key;
        std::string focused;
    };
    const Step steps[] = {{"Tab", "Cancel"},
                          {"Tab", "Unlock"},
                          {"Tab", "Cancel"},
                          {"Shift+Tab", "Unlock"},
                          {"Shift+Tab", "Cancel"}};
    for (const Step& step : steps) {
        page.press(step.key);
        EXPECT_TRUE(page.has_focus("#modal-root .modal .actions button")) << page.focused();
        EXPECT_EQ(app->execute("return document.activeElement.textContent;"), step.focused);
    }
    page.press("Escape");
    app->wait_for("!document.querySelector('#modal-root .modal')");
    EXPECT_TRUE(page.has_focus(unlock)) << page.focused();
    EXPECT_TRUE(fs::exists(pin));

    // Enter confirms; the Unlock button goes with the lock, and the focus falls back to the row.
    page.press("Enter");
    page.wait_for_text("#modal-root .modal h2", "Unlock node for beta?");
    page.press("Enter");
    page.wait_for_toast("Unlocked node — now 20.9.0 from .nvmrc");
    page.wait_idle();
    EXPECT_FALSE(fs::exists(pin));
    page.wait_for_focus(row("beta"));

    // Space closes and opens the row; then the project is excluded.
    page.press("Space");
    app->wait_for("!document.querySelector('#view tr.detail')");
    page.press("Space");
    page.tab_to("#view tr.detail button", "Exclude this project");
    page.press("Enter");
    page.wait_for_text("#modal-root .modal h2", "Exclude beta?");
    page.press("Enter");
    page.wait_for_toast("beta excluded");
    page.wait_idle();
    EXPECT_EQ(page.texts("#view .project-name"), Names({"gamma", "alpha"}));
    const auto registry = load_registry(home());
    ASSERT_TRUE(registry) << registry.error().message();
    EXPECT_EQ(registry->ignored, std::vector<fs::path>({dev() / "beta"}));
}

}  // namespace
}  // namespace zavlin::test_support
