// The shell in this process: the fixture page in a real window, a command handler of the test's
// own, and the thread-safe handle the command layer uses.

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "app/icons/app_icons.hpp"
#include "app/shell/app.hpp"
#include "testing/fixture_assets.hpp"
#include "testing/main_loop.hpp"

namespace zavlin::gui {
namespace {

using Json = nlohmann::json;
using testing::iterate_until;
using testing::run_in_page;

// Commands of the test: "echo" answers its arguments from another thread, "fail" rejects at
// once, "drop" never answers; every other name is unknown.
class TestCommands : public InvokeHandler {
public:
    // Joins every thread started by "echo", so none outlives this handler and no joinable
    // std::thread is destroyed.
    ~TestCommands() override {
        for (auto& worker : m_workers) worker.join();
    }

    // True accepts the command and false makes it unknown. "drop" is accepted without touching
    // `responder`, which the shell then reports as "command drop ended without an answer".
    bool dispatch(std::string name, Json args, Responder responder) override {
        if (name == "echo") {
            const std::scoped_lock hold(m_lock);
            // The worker gets its own copies of `responder` and `args` and resolves from a thread
            // other than the caller's, which is what the "from any thread" tests rely on. With no
            // arguments the echo is an empty object.
            m_workers.emplace_back([responder, args] { responder.resolve(args); });
            return true;
        }
        if (name == "fail") {
            // Rejects synchronously, inside dispatch, before it returns true.
            responder.reject("boom");
            return true;
        }
        // Any name other than the three returns false, which the page sees as "Command nope not
        // found".
        return name == "drop";
    }

private:
    std::mutex m_lock;
    std::vector<std::thread> m_workers;
};

class ShellApp : public ::testing::Test {
protected:
    // One context and one app serve the whole suite, held through raw pointers so they outlive
    // each test until TearDownTestSuite.
    static void SetUpTestSuite() {
        s_context = new AppContext(*build_app_context(fixture_ui_assets(), app_icon_png()));
        AppHooks hooks;
        // A fresh TestCommands is made for each call; the handle passed in is unused.
        hooks.make_invoke_handler = [](AppHandle) { return std::make_unique<TestCommands>(); };
        auto app =
            App::create(*s_context, *InvokeKey::generate(), tray_icon_png(), std::move(hooks));
        ASSERT_TRUE(app) << app.error();
        s_app = new std::shared_ptr<App>(std::move(*app));
        // Turns the main loop until the page has fully loaded and `window.__SHELL__` exists, since
        // every test calls into it.
        ASSERT_TRUE(iterate_until([] {
            return run_in_page(
                       app_view(),
                       "return document.readyState === 'complete' && !!window.__SHELL__;") == true;
        }));
    }
    static void TearDownTestSuite() {
        // The app goes before the context it was created from.
        delete s_app;
        delete s_context;
    }

    static App& app() { return **s_app; }
    static WebKitWebView* app_view() { return app().view(); }

    // Settles the promise-valued `expression` in the page into {ok} or {error, type}.
    static Json settle(const std::string& expression) {
        // `typeof error` is recorded so a test can tell a plain string rejection from an Error
        // object, e.g. 'fail' settles to {error: "boom", type: "string"}.
        return run_in_page(
            app_view(),
            "return await (" + expression +
                ").then((ok) => ({ ok }), (error) => ({ error, type: typeof error }));");
    }

    static AppContext* s_context;
    static std::shared_ptr<App>* s_app;
};

AppContext* ShellApp::s_context = nullptr;
std::shared_ptr<App>* ShellApp::s_app = nullptr;

TEST_F(ShellApp, CommandsAnswerOnceFromAnyThread) {
    EXPECT_EQ(settle("__SHELL__.core.invoke('echo', {path: '/srv', n: 2})"),
              Json({{"ok", {{"n", 2}, {"path", "/srv"}}}}));
    EXPECT_EQ(settle("__SHELL__.core.invoke('echo')"), Json({{"ok", Json::object()}}));
    EXPECT_EQ(settle("__SHELL__.core.invoke('fail', {})"),
              Json({{"error", "boom"}, {"type", "string"}}));
    EXPECT_EQ(settle("__SHELL__.core.invoke('drop')"),
              Json({{"error", "command drop ended without an answer"}, {"type", "string"}}));
    EXPECT_EQ(settle("__SHELL__.core.invoke('nope')"),
              Json({{"error", "Command nope not found"}, {"type", "string"}}));
}

TEST_F(ShellApp, EventsReachTheirListenersFromAnyThread) {
    run_in_page(app_view(), R"JS(
        window.got = [];
        window.stopOther = await __SHELL__.event.listen("zavlin://other", (e) => got.push(["other", e.payload]));
        await __SHELL__.event.listen("zavlin://install-progress", (e) => got.push([e.event, e.payload]));
        stopOther();)JS");
    // The emits come from another thread, joined before the check; they reach the page only as the
    // main loop turns in iterate_until.
    std::thread([handle = app().handle()] {
        handle.emit("zavlin://install-progress",
                    {{"label", "node-v22.11.0.tar.xz"}, {"downloaded", 10}});
        handle.emit("zavlin://other", "ignored");
        handle.emit("zavlin://install-progress", {{"done", true}});
    }).join();
    ASSERT_TRUE(iterate_until([] { return run_in_page(app_view(), "return got.length;") == 2; }));
    EXPECT_EQ(
        run_in_page(app_view(), "return got;"),
        Json::parse(
            R"([["zavlin://install-progress", {"label": "node-v22.11.0.tar.xz", "downloaded": 10}],
                              ["zavlin://install-progress", {"done": true}]])"));
}

TEST_F(ShellApp, ShowingTheWindowWithAPageAsksThePageToGoThere) {
    run_in_page(app_view(), R"JS(
        window.pages = [];
        await __SHELL__.event.listen("zavlin://navigate", (e) => pages.push(e.payload));)JS");
    std::thread([handle = app().handle()] { handle.show_main_window("security"); }).join();
    ASSERT_TRUE(iterate_until([] { return run_in_page(app_view(), "return pages.length;") == 1; }));
    EXPECT_EQ(run_in_page(app_view(), "return pages;"), Json({"security"}));
}

TEST_F(ShellApp, TrayMenuIsReplacedFromAnyThread) {
    const TrayMenuModel model{{TrayMenuEntry::item("audit", "⚠ 2 findings critical"),
                               TrayMenuEntry::separator(), TrayMenuEntry::item("quit", "Quit")},
                              "2!"};
    std::thread([handle = app().handle(), model] { handle.set_tray_menu(model); }).join();
    // The menu is replaced asynchronously, so wait until the tray title reads "2!".
    ASSERT_TRUE(
        iterate_until([] { return app().tray().title() == std::optional<std::string>("2!"); }));
    // The returned list is new: its links are freed below, but the widgets it points to are left
    // alone.
    GList* items = gtk_container_get_children(GTK_CONTAINER(app().tray().menu()));
    EXPECT_EQ(g_list_length(items), 3u);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items->data)), "⚠ 2 findings critical");
    g_list_free(items);
}

}  // namespace
}  // namespace zavlin::gui
