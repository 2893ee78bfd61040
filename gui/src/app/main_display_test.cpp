// The built app in a real window, driven through WebKitWebDriver on a fixture home.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/toolkit/owners.hpp"
#include "testing/desktop_fixture.hpp"

namespace zavlin::test_support {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// One app for the checks that leave it as it was, started once for the suite.
class DesktopApp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_fixture = new DesktopFixture("app");
        s_app = s_fixture->start_app().release();
    }
    static void TearDownTestSuite() {
        delete s_app;
        delete s_fixture;
    }

    // Runs the promise-valued `expression` in the page and answers {ok: value} or {error: reason,
    // type: typeof reason}.
    static Json settle(const std::string& expression) {
        return s_app->execute(
            "return (" + expression +
            ").then((ok) => ({ ok }), (error) => ({ error, type: typeof error }));");
    }

    static DesktopFixture* s_fixture;
    static WebDriverSession* s_app;
};

DesktopFixture* DesktopApp::s_fixture = nullptr;
WebDriverSession* DesktopApp::s_app = nullptr;

TEST_F(DesktopApp, ShowsThePageShellOnItsOwnOriginAsASecureContext) {
    EXPECT_EQ(s_app->url(), "zavlin://app/");
    EXPECT_EQ(s_app->execute("return document.title;"), "zavlin");
    EXPECT_EQ(s_app->execute("return window.isSecureContext;"), true);
    EXPECT_EQ(s_app->execute("return [window.innerWidth, window.innerHeight];"), Json({1120, 760}));
    EXPECT_EQ(
        s_app->execute(
            "return [...document.querySelectorAll('nav button')].map((b) => b.dataset.view);"),
        Json({"dashboard", "projects", "runtimes", "security", "commands", "settings", "about"}));
    s_app->wait_for("document.getElementById('app-foot').textContent.includes('0.1.0')");
    EXPECT_EQ(s_app->execute("return document.getElementById('app-foot').textContent;"),
              "zavlin 0.1.0 · audits the runtime, not your dependency tree");

    // One picture of the window per run, kept for the CI artefacts.
    const auto png = s_app->screenshot();
    ASSERT_GT(png.size(), 8u);
    std::ofstream(s_fixture->artifacts() / "app-window.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST_F(DesktopApp, CannotBeMadeSmallerThanItsMinimum) {
    s_app->set_window_size(400, 300);
    const Json inner = s_app->execute("return [window.innerWidth, window.innerHeight];");
    EXPECT_GE(inner[0].get<int>(), 860) << inner;
    EXPECT_GE(inner[1].get<int>(), 560) << inner;
    s_app->set_window_size(1400, 900);
    s_app->wait_for("window.innerWidth > 1120");
}

TEST_F(DesktopApp, ServesThePageWithItsContentSecurityPolicy) {
    const Json headers = s_app->execute(R"JS(
        const policy = async (path) => (await fetch(path)).headers.get("Content-Security-Policy");
        return [await policy("/"), await policy("/app.js"), await policy("/styles.css")];)JS");
    ASSERT_TRUE(headers[0].is_string()) << headers;
    const std::string page = headers[0];
    EXPECT_NE(page.find("default-src 'self'"), std::string::npos) << page;
    EXPECT_NE(page.find("style-src 'self' 'unsafe-inline'"), std::string::npos) << page;
    EXPECT_NE(page.find("img-src 'self' data:"), std::string::npos) << page;
    EXPECT_NE(page.find("script-src 'self' 'sha256-"), std::string::npos) << page;
    EXPECT_TRUE(headers[1].is_null());
    EXPECT_TRUE(headers[2].is_null());

    // The page's modules load from the app itself (a module loads only when served with a
    // script's type) without a policy of their own; a module from anywhere else does not load.
    EXPECT_EQ(s_app->execute(R"JS(
        const load = (path) => import(path).then(() => "loaded", () => "refused");
        const policy = async (path) => (await fetch(path)).headers.has("Content-Security-Policy");
        return [await load("/page/helpers.js"), await load("/views/projects.js"),
                await load("data:text/javascript,export default 1"),
                await policy("/page/helpers.js")];)JS"),
              Json::array({"loaded", "loaded", "refused", false}));

    // The policy is enforced: an inline script does not run.
    EXPECT_EQ(s_app->execute(R"JS(
        const script = document.createElement("script");
        script.textContent = "window.inlineRan = true;";
        document.head.append(script);
        return window.inlineRan === true;)JS"),
              false);
}

TEST_F(DesktopApp, BridgeAnswersTheVersionAndRejectsUnknownCommandsWithPlainText) {
    EXPECT_EQ(settle("__SHELL__.app.getVersion()"), Json({{"ok", "0.1.0"}}));
    EXPECT_EQ(settle("__SHELL__.core.invoke('x')"),
              Json({{"error", "Command x not found"}, {"type", "string"}}));
    EXPECT_EQ(settle("__SHELL__.core.invoke('Rehash', {})"),
              Json({{"error", "Command Rehash not found"}, {"type", "string"}}));
}

TEST_F(DesktopApp, PageHelpersPassTheirTablesInTheRealPage) {
    const std::string tests = read_text(ZAVLIN_GUI_PAGE_TESTS);
    ASSERT_FALSE(tests.empty());
    EXPECT_EQ(s_app->execute(tests + "\nreturn run();"), Json::array());
}

TEST_F(DesktopApp, TextMeetsTheContrastMinimumInBothThemes) {
    const std::string table = read_text(ZAVLIN_GUI_CONTRAST_TABLE);
    ASSERT_FALSE(table.empty());
    const Json rows = s_app->execute(table + "\nreturn contrastTable();");
    ASSERT_TRUE(rows.is_array() && !rows.empty()) << rows;
    for (const Json& row : rows) EXPECT_GE(row[2].get<double>(), 4.5) << row[0] << " " << row[1];
}

TEST_F(DesktopApp, LeavesTheTopBandToTheWindowsHeaderBar) {
    // The header bar above the page carries the window buttons and moves the window, so the
    // page starts its sidebar and its view right at the top.
    const Json tops = s_app->execute(
        "return ['.brand', '#view h1'].map((s) => document.querySelector(s)"
        ".getBoundingClientRect().top);");
    EXPECT_LT(tops[0].get<double>(), 24) << tops;
    EXPECT_LT(tops[1].get<double>(), 32) << tops;
}

TEST_F(DesktopApp, PageCanWriteToTheClipboard) {
    s_app->execute(R"JS(
        const button = document.createElement("button");
        button.id = "copy";
        button.textContent = "Copy";
        button.addEventListener("click", () => {
            navigator.clipboard.writeText("zv install node@22.11.0").then(
                () => { window.copied = "yes"; }, (error) => { window.copied = String(error); });
        });
        document.body.prepend(button);
        return null;)JS");
    s_app->click("#copy");
    s_app->wait_for("window.copied !== undefined");
    EXPECT_EQ(s_app->execute("return window.copied;"), "yes");
    const gui::GCharPtr text(
        gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
    EXPECT_STREQ(text.get(), "zv install node@22.11.0");
}

TEST_F(DesktopApp, BridgeIsFrozenAndTheOnlyWayToTheShell) {
    EXPECT_EQ(s_app->execute(R"JS(
        const shell = window.__SHELL__;
        window.__SHELL__ = null;
        try { shell.core.invoke = null; } catch (e) {}
        const handlers = window.webkit && window.webkit.messageHandlers;
        return [window.__SHELL__ === shell, Object.isFrozen(shell), Object.isFrozen(shell.core),
                typeof shell.core.invoke, !!(handlers && handlers.zavlin)];)JS"),
              Json({true, true, true, "function", false}));
}

TEST_F(DesktopApp, NeverLeavesTheAppAndHandsLinksToTheDesktop) {
    // Asked from outside, by a script, or by a dropped file: the view stays where it is.
    s_app->navigate("https://example.com/");
    s_app->execute("location.href = 'file:///etc/passwd'; return null;");
    s_app->execute("window.open('https://example.com/popup'); return null;");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(s_app->url(), "zavlin://app/");
    EXPECT_EQ(s_app->execute("return document.title;"), "zavlin");

    // A link the user clicks opens in the desktop's handler.
    s_app->execute(R"JS(
        const link = document.createElement("a");
        link.id = "outside";
        link.href = "https://example.com/docs?page=1";
        link.textContent = "docs";
        document.body.prepend(link);
        return null;)JS");
    s_app->click("#outside");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (s_fixture->opened_addresses().find("https://example.com/docs?page=1") ==
               std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_NE(s_fixture->opened_addresses().find("https://example.com/docs?page=1\n"),
              std::string::npos);
    EXPECT_EQ(s_app->url(), "zavlin://app/");

    // The opener opens web addresses and nothing else.
    EXPECT_EQ(settle("__SHELL__.opener.openUrl('file:///etc/passwd')"),
              Json({{"error", "not allowed to open file:///etc/passwd"}, {"type", "string"}}));
}

TEST(DesktopAppRestart, KeepsTheThemeAcrossARestart) {
    DesktopFixture fixture("restart");
    {
        const auto app = fixture.start_app();
        EXPECT_EQ(app->execute(R"JS(
            localStorage.setItem("zavlin.theme", "dark");
            await window.__SHELL__.window.getCurrentWindow().setTheme("dark");
            return matchMedia("(prefers-color-scheme: dark)").matches;)JS"),
                  true);
        app->close_window();
    }
    // The web view keeps the page's storage in the user's data folder.
    EXPECT_TRUE(std::filesystem::is_directory(fixture.root() / "home/.local/share/zavlin-gui"));

    // The page finds its theme again and hands it to the window once more.
    const auto app = fixture.start_app();
    EXPECT_EQ(app->execute("return localStorage.getItem('zavlin.theme');"), "dark");
    app->wait_for(
        "document.documentElement.dataset.theme === 'dark' && "
        "matchMedia('(prefers-color-scheme: dark)').matches");
}

TEST(DesktopAppAutomation, IsRefusedUnlessTheEnvironmentAsksForIt) {
    // The app starts, but never lets the driver in; a session comes up within a second or two
    // when automation is allowed.
    DesktopFixture fixture("refused", DesktopFixture::Automation::NotAsked);
    EXPECT_THROW(fixture.start_app(8s), std::runtime_error);
}

}  // namespace
}  // namespace zavlin::test_support
