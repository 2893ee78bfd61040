// The shell in this process: the fixture page in a real window, a command handler of the test's
// own, and the thread-safe handle the command layer uses.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/icons/app_icons.hpp"
#include "app/running_app/app.hpp"
#include "app/running_app/desktop_identity.hpp"
#include "app/running_app/startup.hpp"
#include "app/toolkit/owners.hpp"
#include "testing/fake_tray_host.hpp"
#include "testing/fixture_assets.hpp"
#include "testing/main_loop.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

using Json = nlohmann::json;
using test_support::iterate_until;
using test_support::run_in_page;
using test_support::wait_for_file_chooser;

// Commands of the test: "echo" answers its arguments from another thread, "fail" rejects at
// once, "drop" never answers; every other name is unknown.
class TestCommands : public InvokeHandler {
public:
    // Joins every worker that "echo" started, so none of them outlives the handler; each worker
    // captured its own copy of the responder and the arguments, so it needs nothing else from the
    // handler.
    ~TestCommands() override {
        for (auto& worker : m_workers) worker.join();
    }

    // Returning true means the name is known. "drop" returns true but never answers, which the
    // page sees as the "ended without an answer" rejection; any other unknown name returns false,
    // which the page sees as "Command … not found".
    bool dispatch(std::string name, Json args, Responder responder) override {
        if (name == "echo") {
            // The lock guards the worker list while a new thread is appended to it.
            const std::scoped_lock hold(m_lock);
            // The answer comes from a fresh thread rather than the main thread, so this command
            // checks that a responder may resolve from any thread.
            m_workers.emplace_back([responder, args] { responder.resolve(args); });
            return true;
        }
        if (name == "fail") {
            // Rejects on the calling thread before dispatch returns, with a plain string that
            // reaches the page as a string error.
            responder.reject("boom");
            return true;
        }
        return name == "drop";
    }

private:
    std::mutex m_lock;
    std::vector<std::thread> m_workers;
};

class ShellApp : public ::testing::Test {
protected:
    // One App serves every ShellApp test. The context, key and app are kept on the heap behind
    // static pointers because App stores a reference to the context, so the context has to outlive
    // the app.
    static void SetUpTestSuite() {
        s_context = new AppContext(*build_app_context(fixture_ui_assets(), app_icon_png()));
        s_key = new InvokeKey(*InvokeKey::generate());
        AppHooks hooks;
        hooks.make_invoke_handler = [](AppHandle) { return std::make_unique<TestCommands>(); };
        auto app = App::create(*s_context, *s_key, tray_icon_svg(), std::move(hooks));
        // If creation fails, setup stops here and s_app stays null.
        ASSERT_TRUE(app) << app.error();
        s_app = new std::shared_ptr<App>(std::move(*app));
        // Polls the main loop until the page has finished loading and the bridge has put __SHELL__
        // on the window, so each test starts with a usable bridge.
        ASSERT_TRUE(iterate_until([] {
            return run_in_page(
                       app_view(),
                       "return document.readyState === 'complete' && !!window.__SHELL__;") == true;
        }));
    }
    // The app goes first because it still refers to the context. Its destructor also drops the
    // command handler, which joins the echo workers.
    static void TearDownTestSuite() {
        delete s_app;
        delete s_key;
        delete s_context;
    }

    // Valid only between suite setup and teardown, while s_app points to a live app.
    static App& app() { return **s_app; }
    static WebKitWebView* app_view() { return app().view(); }
    // The web view sits inside the main window, so its toplevel is that window.
    static GtkWindow* app_window() {
        return GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(app_view())));
    }

    // Settles the promise-valued `expression` in the page into {ok} or {error, type}.
    static Json settle(const std::string& expression) {
        // The expression is wrapped in parentheses and awaited, so both outcomes come back as
        // JSON. For example, reject("boom") settles to {"error":"boom","type":"string"}.
        return run_in_page(
            app_view(),
            "return await (" + expression +
                ").then((ok) => ({ ok }), (error) => ({ error, type: typeof error }));");
    }

    // Static pointers stay null until SetUpTestSuite fills them.
    static AppContext* s_context;
    static InvokeKey* s_key;
    static std::shared_ptr<App>* s_app;
};

AppContext* ShellApp::s_context = nullptr;
InvokeKey* ShellApp::s_key = nullptr;
std::shared_ptr<App>* ShellApp::s_app = nullptr;

TEST_F(ShellApp, CommandsAnswerOnceFromAnyThread) {
    // Object comparison ignores key order, so the echoed arguments match whatever order they come
    // back in.
    EXPECT_EQ(settle("__SHELL__.core.invoke('echo', {path: '/srv', n: 2})"),
              Json({{"ok", {{"n", 2}, {"path", "/srv"}}}}));
    // Calling echo with no arguments resolves to an empty object, which shows that missing
    // arguments travel as {}.
    EXPECT_EQ(settle("__SHELL__.core.invoke('echo')"), Json({{"ok", Json::object()}}));
    // The "fail" rejection reaches the page unchanged, as a string.
    EXPECT_EQ(settle("__SHELL__.core.invoke('fail', {})"),
              Json({{"error", "boom"}, {"type", "string"}}));
    EXPECT_EQ(settle("__SHELL__.core.invoke('drop')"),
              Json({{"error", "command drop ended without an answer"}, {"type", "string"}}));
    EXPECT_EQ(settle("__SHELL__.core.invoke('nope')"),
              Json({{"error", "Command nope not found"}, {"type", "string"}}));
}

TEST_F(ShellApp, ArgumentsThatAreNoJsonRejectTheCall) {
    // Each case pairs a page-side argument expression with the reason expected after the fixed
    // prefix. The first two cases are a self-referencing object and a BigInt, which JSON.stringify
    // throws on; the last two are a function, bare or inside an object.
    const struct {
        const char* args;
        const char* reason;
    } cases[] = {
        {"(() => { const a = {}; a.self = a; return a; })()", "JSON.stringify cannot serialize"},
        {"{ n: 1n }", "JSON.stringify cannot serialize"},
        {"() => 1", "functions are not JSON"},
        {"{ run: () => 1 }", "functions are not JSON"},
    };
    // ASSERT inside the loop ends the test at the first case that did not reject.
    for (const auto& c : cases) {
        const Json answer = settle(std::string("__SHELL__.core.invoke('echo', ") + c.args + ")");
        ASSERT_TRUE(answer.contains("error")) << c.args << ": " << answer;
        EXPECT_EQ(answer["type"], "string");
        const std::string error = answer["error"];
        EXPECT_TRUE(error.starts_with(std::string("the arguments of echo cannot be sent to the "
                                                  "app: ") +
                                      c.reason))
            << error;
    }
}

// The script hooks common builtins, traps writes to any property named "key" and captures the
// bridge's own events, then makes one call. Every text it saw is searched for the key.
TEST_F(ShellApp, PageScriptNeverMeetsTheInvokeKey) {
    // The page replaces what a bridge might call, traps property writes and listens to every
    // event the bridge sends; the bridge still answers, and the key shows up nowhere.
    const Json watched = run_in_page(app_view(), R"JS(
        const seen = [];
        const show = JSON.stringify;
        let noting = false;
        const note = (value) => {
            if (noting) return;
            noting = true;
            try {
                const text = typeof value === "string" ? value : show(value);
                if (typeof text === "string") seen[seen.length] = text;
            } catch (e) {}
            noting = false;
        };
        const undo = [];
        const wrap = (owner, name) => {
            const original = owner[name];
            owner[name] = function (...args) {
                for (let i = 0; i < args.length; i += 1) note(args[i]);
                note(this);
                return original.apply(this, args);
            };
            undo[undo.length] = () => { owner[name] = original; };
        };
        wrap(Object, "assign");
        wrap(JSON, "stringify");
        wrap(JSON, "parse");
        wrap(Array.prototype, "push");
        wrap(Map.prototype, "set");
        wrap(Map.prototype, "get");
        wrap(EventTarget.prototype, "dispatchEvent");
        wrap(EventTarget.prototype, "addEventListener");
        wrap(Promise.prototype, "then");
        Object.prototype.toJSON = function () { note(this); return this; };
        Object.defineProperty(Object.prototype, "key", { set: note, configurable: true });
        const listener = (e) => note(e.detail);
        for (const type of ["zavlin-bridge:request", "zavlin-bridge:answer"])
            window.addEventListener(type, listener, true);
        let answer;
        try {
            answer = await __SHELL__.core.invoke("echo", { n: 1 });
        } finally {
            for (const type of ["zavlin-bridge:request", "zavlin-bridge:answer"])
                window.removeEventListener(type, listener, true);
            delete Object.prototype.key;
            delete Object.prototype.toJSON;
            for (let i = 0; i < undo.length; i += 1) undo[i]();
        }
        const handlers = window.webkit && window.webkit.messageHandlers;
        return { answer, handler: !!(handlers && handlers.zavlin), seen };)JS");
    // The call must still succeed while all of those builtins are wrapped.
    EXPECT_EQ(watched["answer"], Json({{"n", 1}}));
    // The page's script world must have no "zavlin" message handler.
    EXPECT_EQ(watched["handler"], false) << "the page's world has no way to the shell";
    // Without this check, an empty capture list would pass the key search below without testing
    // anything.
    ASSERT_FALSE(watched["seen"].empty());
    // Each captured text is searched for the key's text; any match fails the test and prints the
    // text that leaked it.
    for (const Json& text : watched["seen"])
        EXPECT_EQ(text.get<std::string>().find(s_key->text()), std::string::npos) << text;
}

// The iframe's "/" resolves against the app's own origin, yet its window gets neither __SHELL__
// nor the message handler.
TEST_F(ShellApp, OnlyTheTopFrameHasTheBridge) {
    EXPECT_EQ(run_in_page(app_view(), R"JS(
        const frame = document.createElement("iframe");
        const loaded = new Promise((resolve) => frame.addEventListener("load", resolve));
        frame.src = "/";
        document.body.append(frame);
        await loaded;
        const inner = frame.contentWindow;
        const handlers = inner.webkit && inner.webkit.messageHandlers;
        const found = [inner.location.href, typeof inner.__SHELL__, !!(handlers && handlers.zavlin)];
        frame.remove();
        return found;)JS"),
              Json({"zavlin://app/", "undefined", false}));
}

TEST_F(ShellApp, ReplacingTheProcessRemovesTheTrayIconsFolderFirst) {
    namespace fs = std::filesystem;
    // The tray's files folder holds the icon file while the app runs.
    const fs::path folder = app().tray().files()->folder();
    EXPECT_TRUE(fs::is_regular_file(folder / "zavlin-tray-symbolic.svg"));
    bool there_at_exec = true;
    // there_at_exec starts as true, so a callback that never runs also fails the check. The call
    // is made from another thread with its own handle and joined before the check.
    std::thread([&, handle = app().handle()] {
        handle.replace_process([&] { there_at_exec = fs::exists(folder); });
    }).join();
    EXPECT_FALSE(there_at_exec);
    // The exec failed (it returned): the icon is back.
    EXPECT_TRUE(fs::is_regular_file(folder / "zavlin-tray-symbolic.svg"));
}

// The listener for "other" is removed through its stop function before anything is emitted, so
// only the two install-progress events may arrive.
TEST_F(ShellApp, EventsReachTheirListenersFromAnyThread) {
    run_in_page(app_view(), R"JS(
        window.got = [];
        window.stopOther = await __SHELL__.event.listen("zavlin://other", (e) => got.push(["other", e.payload]));
        await __SHELL__.event.listen("zavlin://install-progress", (e) => got.push([e.event, e.payload]));
        stopOther();)JS");
    // All three events are emitted from a non-main thread; the expected list also checks that they
    // arrive in emit order.
    std::thread([handle = app().handle()] {
        handle.emit("zavlin://install-progress",
                    {{"label", "node-v22.11.0.tar.xz"}, {"downloaded", 10}});
        handle.emit("zavlin://other", "ignored");
        handle.emit("zavlin://install-progress", {{"done", true}});
    }).join();
    // Waits for exactly two entries before comparing them, because delivery to the page happens
    // later on the main loop.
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
    // Called from another thread; the navigate event still reaches the listener on the page.
    std::thread([handle = app().handle()] { handle.show_main_window("security"); }).join();
    ASSERT_TRUE(iterate_until([] { return run_in_page(app_view(), "return pages.length;") == 1; }));
    EXPECT_EQ(run_in_page(app_view(), "return pages;"), Json({"security"}));
}

// The window keeps "zavlin" as its title, while the header bar shows a close button and an empty
// custom title label in place of the title text. build also set a default icon.
TEST_F(ShellApp, WindowHasAHeaderBarWithoutTitleText) {
    GtkWindow* window = app_window();
    EXPECT_STREQ(gtk_window_get_title(window), "zavlin");
    GtkWidget* bar = gtk_window_get_titlebar(window);
    ASSERT_TRUE(GTK_IS_HEADER_BAR(bar));
    EXPECT_TRUE(gtk_header_bar_get_show_close_button(GTK_HEADER_BAR(bar)));
    GtkWidget* title = gtk_header_bar_get_custom_title(GTK_HEADER_BAR(bar));
    ASSERT_TRUE(GTK_IS_LABEL(title));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(title)), "");
    EXPECT_NE(gtk_window_get_default_icon_list(), nullptr);
}

// 'dark' and 'light' force GTK's dark-theme preference on or off. null returns it to the value it
// had before the test, which is the desktop's setting.
TEST_F(ShellApp, ThemeFollowsThePageAndFallsBackToTheDesktop) {
    const auto prefers_dark = [] {
        gboolean dark = FALSE;
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark,
                     nullptr);
        return dark != FALSE;
    };
    const bool desktop = prefers_dark();
    EXPECT_EQ(settle("__SHELL__.window.getCurrentWindow().setTheme('dark')"),
              Json({{"ok", nullptr}}));
    EXPECT_TRUE(prefers_dark());
    EXPECT_EQ(settle("__SHELL__.window.getCurrentWindow().setTheme('light')"),
              Json({{"ok", nullptr}}));
    EXPECT_FALSE(prefers_dark());
    EXPECT_EQ(settle("__SHELL__.window.getCurrentWindow().setTheme(null)"),
              Json({{"ok", nullptr}}));
    EXPECT_EQ(prefers_dark(), desktop);
}

TEST_F(ShellApp, FolderPickerAnswersThePathOrNull) {
    const test_support::TempDir folder("zavlin-gui-picked");
    // Resets window.picked to undefined so the later wait can tell a new answer from an earlier
    // one. It returns the open chooser, or null after recording a failure.
    const auto pick = [](const std::string& options) {
        run_in_page(app_view(), "window.picked = undefined; __SHELL__.dialog.open(" + options +
                                    ").then((value) => { window.picked = value; });");
        GtkFileChooserDialog* chooser = wait_for_file_chooser();
        EXPECT_NE(chooser, nullptr);
        return chooser;
    };

    GtkFileChooserDialog* chooser = pick(
        "{directory: true, title: 'Scan a folder', defaultPath: '" + folder.path().string() + "'}");
    ASSERT_NE(chooser, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Scan a folder");
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)),
              GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    // A folder chooser with nothing selected answers the folder it shows, once it has read it.
    iterate_until([&] {
        return GCharPtr(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) != nullptr;
    });
    // Accepting the dialog answers the folder's path; cancelling it (further down) answers null.
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(iterate_until(
        [] { return run_in_page(app_view(), "return window.picked !== undefined;") == true; }));
    EXPECT_EQ(run_in_page(app_view(), "return window.picked;"), folder.path().string());

    chooser = pick("{directory: true}");
    ASSERT_NE(chooser, nullptr);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(iterate_until(
        [] { return run_in_page(app_view(), "return window.picked !== undefined;") == true; }));
    EXPECT_EQ(run_in_page(app_view(), "return window.picked;"), nullptr);
}

TEST_F(ShellApp, TrayMenuIsReplacedFromAnyThread) {
    // A menu of three entries with the title "2!". The wait polls for that title; the item count
    // and first label are then checked.
    const TrayMenuModel model{{TrayMenuEntry::item("audit", "⚠ 2 findings critical"),
                               TrayMenuEntry::separator(), TrayMenuEntry::item("quit", "Quit")},
                              "2!"};
    std::thread([handle = app().handle(), model] { handle.set_tray_menu(model); }).join();
    ASSERT_TRUE(
        iterate_until([] { return app().tray().title() == std::optional<std::string>("2!"); }));
    const GListPtr items(gtk_container_get_children(GTK_CONTAINER(app().tray().menu())));
    EXPECT_EQ(g_list_length(items.get()), 3u);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items->data)), "⚠ 2 findings critical");
}

TEST(ShellStart, WindowsCarryTheAppsIdentifierAsTheirClass) {
    const AppContext context = *build_app_context(fixture_ui_assets(), app_icon_png());
    const std::string& identifier = context.package.identifier;
    // The identity is adopted before create, so both the program name and the window class read
    // back as the package identifier.
    adopt_desktop_identity(context.package);
    auto app = App::create(context, *InvokeKey::generate(), tray_icon_svg(), {});
    ASSERT_TRUE(app) << app.error();
    // The application id under Wayland, and both parts of WM_CLASS under X11.
    EXPECT_EQ(g_get_prgname(), identifier);
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET((*app)->view())));
    ASSERT_NE(window, nullptr);
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    // WM_CLASS holds two strings, instance then class, each ending in a NUL; both must equal the
    // identifier.
    ASSERT_TRUE(gdk_property_get(window, gdk_atom_intern_static_string("WM_CLASS"),
                                 gdk_atom_intern_static_string("STRING"), 0, 1024, FALSE, &type,
                                 &format, &length, &data));
    const GCharPtr property(reinterpret_cast<gchar*>(data));
    const std::string wm_class(property.get(), static_cast<std::size_t>(length));
    EXPECT_EQ(wm_class, identifier + '\0' + identifier + '\0');
    (*app)->exit_now(0);
    // exit_now runs before run, so m_ended is already set. run then skips gtk_main and returns the
    // stored status of 0.
    EXPECT_EQ((*app)->run(), 0);
}

TEST(ShellStart, QuitFromTheTrayEndsTheAppWithStatusZero) {
    const AppContext context = *build_app_context(fixture_ui_assets(), app_icon_png());
    auto app = App::create(context, *InvokeKey::generate(), tray_icon_svg(), {});
    ASSERT_TRUE(app) << app.error();
    const GListPtr items(gtk_container_get_children(GTK_CONTAINER((*app)->tray().menu())));
    // With no hooks, the starting menu has two items, and Quit is the last.
    ASSERT_EQ(g_list_length(items.get()), 2u);
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_last(items.get())->data));  // "Quit"
    // run returns the status that the Quit item stored through exit_now.
    EXPECT_EQ((*app)->run(), 0);
}

TEST(ShellStart, ClosingTheWindowHidesItWhileATrayHostShowsTheIcon) {
    const AppContext context = *build_app_context(fixture_ui_assets(), app_icon_png());
    auto created = App::create(context, *InvokeKey::generate(), tray_icon_svg(), {});
    ASSERT_TRUE(created) << created.error();
    App& app = **created;
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(app.view()));

    // Starting a fake host makes the tray report a connected host, which turns window closing into
    // hiding.
    auto host = std::make_unique<test_support::FakeTrayHost>();
    ASSERT_TRUE(iterate_until([&] { return app.tray().host_connected(); }));
    gtk_window_close(GTK_WINDOW(window));
    ASSERT_TRUE(iterate_until([&] { return !gtk_widget_get_visible(window); }));
    EXPECT_NE(app.view(), nullptr) << "hidden, not gone";

    const GListPtr items(gtk_container_get_children(GTK_CONTAINER(app.tray().menu())));
    // The first item opens the window again; the hidden window had kept its view.
    gtk_menu_item_activate(GTK_MENU_ITEM(items->data));  // "Open zavlin"
    ASSERT_TRUE(iterate_until([&] { return gtk_widget_get_visible(window) != FALSE; }));

    // Without a host, closing the window ends the app.
    host.reset();
    ASSERT_TRUE(iterate_until([&] { return !app.tray().host_connected(); }));
    gtk_window_close(GTK_WINDOW(window));
    // Without a host, closing destroys the window. The destroy hook detaches the bridge and calls
    // exit_now(0), and the view becomes null.
    ASSERT_TRUE(iterate_until([&] { return app.view() == nullptr; }));
    // The app ended before its loop started, so run returns 0 at once.
    EXPECT_EQ(app.run(), 0);
}

TEST(ShellStart, AnUndecodableTrayIconFailsTheStartWithoutAWindow) {
    // Counts the toplevel windows before the start, so the check at the end can show that no new
    // window appeared.
    const guint windows = g_list_length(GListPtr(gtk_window_list_toplevels()).get());
    const std::string broken = "not an image";
    ::testing::internal::CaptureStderr();
    // The tray is built first in build, so an undecodable tray image fails the start with status 1
    // and an error on stderr before any window is made.
    const int status = run_desktop_app(
        fixture_ui_assets(),
        {app_icon_png(), {reinterpret_cast<const unsigned char*>(broken.data()), broken.size()}},
        {});
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(error.starts_with(
        "zavlin-gui: error while running zavlin: the tray icon cannot be decoded: "))
        << error;
    EXPECT_EQ(g_list_length(GListPtr(gtk_window_list_toplevels()).get()), windows);
}

}  // namespace
}  // namespace zavlin::gui
