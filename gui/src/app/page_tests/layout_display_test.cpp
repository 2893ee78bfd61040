// The page's layout in the real window, on a home with something to show in every view: at the
// default size the projects toolbar keeps to one line; at the minimum size (860 × 560) nothing
// spills sideways in any view, the runtime families' columns line up and release dates keep to
// one line; at both the projects filter shows its whole placeholder. The collapsed sidebar's
// buttons keep their names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/platform.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/page_driver.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/view_fixtures.hpp"

namespace zavlin::test_support {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The content column, the page and each card whose content is wider than its box.
constexpr char k_overflowing[] = R"JS(
    const boxes = [document.documentElement, document.querySelector("main"),
                   ...document.querySelectorAll("#view .card, #view .picker .list")];
    return boxes.filter((box) => box.scrollWidth > box.clientWidth).map((box) =>
        `${box.tagName.toLowerCase()}.${[...box.classList].join(".")}: ${box.scrollWidth} > ${box.clientWidth}`);)JS";

// How far apart, in pixels, the vertical centres of the controls matching arguments[0] lie.
constexpr char k_centre_spread[] = R"JS(
    const centres = [...document.querySelectorAll(arguments[0])].map((e) => {
        const box = e.getBoundingClientRect();
        return box.top + box.height / 2;
    });
    return Math.max(...centres) - Math.min(...centres);)JS";

// Whether the projects filter shows its whole placeholder: the same text typed into it does not
// scroll. The field is left empty again, and the page is not told.
constexpr char k_filter_placeholder_fits[] = R"JS(
    const field = document.querySelector("#view .toolbar input[type=search]");
    field.value = field.placeholder;
    const fits = field.scrollWidth <= field.clientWidth;
    field.value = "";
    return fits;)JS";

// Each navigation button's shown label (null when hidden), accessible name and tooltip.
constexpr char k_navigation_names[] = R"JS(
    return [...document.querySelectorAll("nav button[data-view]")].map((button) => {
        const label = button.querySelector(".label");
        return [label.offsetParent ? label.textContent : null, button.getAttribute("aria-label"),
                button.getAttribute("title")];
    });)JS";

class PageLayout : public ::testing::Test {
protected:
    // Four node versions (the default, LTS codenames up to "Hydrogen", one past its end of life),
    // pnpm and yarn; projects on them, one with a long name; the security feeds; and node
    // releases for the install picker.
    PageLayout() {
        serve_security_feeds(m_server);
        m_releases.add({RuntimeKind::node, "22.11.0", "jod"});
        m_releases.add({RuntimeKind::node, "20.18.0", "iron"});
        m_releases.add({RuntimeKind::node, "18.20.5", "hydrogen"});

        const fs::path home = m_fixture.home();
        const std::pair<const char*, const char*> nodes[] = {{"22.11.0", "Jod"},
                                                             {"20.9.0", "Iron"},
                                                             {"18.20.4", "Hydrogen"},
                                                             {"16.20.2", "Gallium"}};
        for (const auto& [version, lts] : nodes)
            add_installed(home, RuntimeKind::node, version,
                          metadata_of(RuntimeKind::node, version, k_build_arch, false, lts),
                          300 * 1024);
        add_installed(home, RuntimeKind::pnpm, "9.12.0",
                      metadata_of(RuntimeKind::pnpm, "9.12.0", k_build_arch), 20 * 1024);
        add_installed(home, RuntimeKind::yarn, "4.5.0",
                      metadata_of(RuntimeKind::yarn, "4.5.0", k_build_arch), 10 * 1024);
        install_nodes(home, {}, "22.11.0");

        const fs::path dev = m_fixture.root() / "home/dev";
        register_projects(
            home,
            {project_at(dev, "alpha", {{".nvmrc", "20.9.0"}}, days_ago(3)),
             project_at(dev, "an-internal-tool-with-a-rather-long-folder-name", {{".nvmrc", "16"}},
                        days_ago(400)),
             project_at(dev, "gamma",
                        {{".nvmrc", "22"},
                         {"package.json", R"({"name": "gamma", "packageManager": "pnpm@9.12.0",)"
                                          R"( "engines": {"yarn": "4.5.0"}})"}},
                        days_ago(0))});
    }

    FixtureServer m_server;
    ReleaseFixtures m_releases{m_server};
    DesktopFixture m_fixture{"layout",
                             DesktopFixture::Automation::Allowed,
                             {{"ZAVLIN_SERVICE_BASE", m_server.base_url()}}};
};

TEST_F(PageLayout, FitsTheWindowFromItsDefaultSizeDownToItsMinimum) {
    const auto app = m_fixture.start_app();
    PageDriver page(*app);
    const std::string toolbar_controls =
        "#view .toolbar input, #view .toolbar select, #view .toolbar button";

    // At the default size the filters and the scan controls share one line.
    page.open_view("projects");
    page.wait_for_text("#view .project-name", "gamma");
    EXPECT_LT(app->execute(k_centre_spread, Json::array({toolbar_controls})).get<double>(), 2);
    EXPECT_EQ(app->execute(k_filter_placeholder_fits), true);

    app->set_window_size(400, 300);
    app->wait_for("window.innerWidth === 860 && window.innerHeight === 560");

    // What each view needs shown before it is measured.
    struct View {
        std::string name;
        std::string drawn;  // an element that shows once the view has its records
    };
    const View views[] = {
        {"dashboard", "#view .headline"},   {"projects", "#view tr.detail"},
        {"runtimes", "#view .releases td"}, {"security", "#view .finding"},
        {"commands", "#view .cmd"},         {"settings", "#view .setting"},
        {"about", "#view .about-head"},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        page.open_view(view.name);
        if (view.name == "projects") page.click("#view tr.clickable td", "an-internal-tool");
        if (view.name == "runtimes") page.click("#view .toolbar button", "Install a runtime…");
        page.wait_for_text(view.drawn, "");
        page.wait_idle();
        EXPECT_EQ(app->execute(k_overflowing), Json::array());

        if (view.name == "projects") {
            // The scan field, "Browse…" and "Scan" stay on one line together.
            EXPECT_LT(app->execute(k_centre_spread, Json::array({"#view .scan-controls > *"}))
                          .get<double>(),
                      2);
            EXPECT_EQ(app->execute(k_filter_placeholder_fits), true);
        }
        if (view.name == "runtimes") {
            // Every family's columns start where node's do.
            const Json lefts = app->execute(
                "return [...document.querySelectorAll('#view table.runtimes')].map((t) =>"
                " [...t.tHead.rows[0].cells].map((c) => "
                "Math.round(c.getBoundingClientRect().left)));");
            ASSERT_EQ(lefts.size(), 3u) << lefts;
            for (const Json& family : lefts) EXPECT_EQ(family, lefts[0]) << lefts;
            // Each release date is one line.
            EXPECT_EQ(
                app->execute("return [...document.querySelectorAll('#view .releases td.date')]"
                             ".filter((td) => { const r = document.createRange();"
                             " r.selectNodeContents(td); return r.getClientRects().length !== 1;"
                             " }).map((td) => td.textContent);"),
                Json::array());
        }
    }

    // The sidebar's buttons are named by their labels; collapsed, by their own name and tooltip.
    const char* names[] = {"Dashboard", "Projects", "Runtimes", "Security",
                           "Commands",  "Settings", "About"};
    Json shown = Json::array();
    Json collapsed = Json::array();
    for (const char* name : names) {
        shown.push_back({name, nullptr, nullptr});
        collapsed.push_back({nullptr, name, name});
    }
    EXPECT_EQ(app->execute(k_navigation_names), shown);
    page.click("#collapse");
    app->wait_for("document.getElementById('app').dataset.collapsed === 'true'");
    EXPECT_EQ(app->execute(k_navigation_names), collapsed);
    page.click("#collapse");
    app->wait_for("document.getElementById('app').dataset.collapsed === 'false'");
    EXPECT_EQ(app->execute(k_navigation_names), shown);
}

}  // namespace
}  // namespace zavlin::test_support
