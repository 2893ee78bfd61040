#include "testing/webdriver_session.hpp"

#include <httplib.h>

#include <stdexcept>
#include <thread>

#include "checksum/base64.hpp"

namespace zavlin::test_support {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// A reply's value, or the driver's error as an exception.
Json value_of(const httplib::Result& response, const std::string& what) {
    // A null result means the request got no HTTP answer at all, for example a refused connection
    // or a timeout.
    if (!response) throw std::runtime_error(what + ": no answer from WebKitWebDriver");
    // The reply is parsed without exceptions, so a body that is not JSON becomes the "unreadable
    // reply" error that carries the raw body.
    const Json reply = Json::parse(response->body, nullptr, false);
    if (reply.is_discarded() || !reply.contains("value"))
        throw std::runtime_error(what + ": unreadable reply " + response->body);
    // Status is checked only after parsing, because W3C error replies also carry "value" with
    // "error" and "message", and those give the text of the thrown error.
    if (response->status >= 400)
        throw std::runtime_error(what + ": " + reply["value"].value("error", "") + ": " +
                                 reply["value"].value("message", ""));
    return reply["value"];
}

}  // namespace

// The capabilities set the page-load timeout to 2000 ms and the script timeout to 20000 ms for the
// whole session.
WebDriverSession::WebDriverSession(int port, const std::string& binary, std::chrono::seconds limit)
    : m_port(port) {
    // A navigation the app refuses never finishes loading; the driver gives up on it quickly.
    const Json capabilities{
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", Json::array()}}},
            {"timeouts", {{"pageLoad", 2000}, {"script", 20000}}}}}}}};
    httplib::Client client("127.0.0.1", m_port);
    // Starting the app and its web processes takes a few seconds on a loaded machine.
    client.set_read_timeout(limit);
    // The reply's value must hold "sessionId"; at() throws when it does not, so a half-made
    // session is never used.
    const Json value =
        value_of(client.Post("/session", capabilities.dump(), "application/json"), "new session");
    m_id = value.at("sessionId").get<std::string>();
}

// The reply is dropped and value_of() is not called, so nothing here can throw from a destructor.
WebDriverSession::~WebDriverSession() {
    httplib::Client client("127.0.0.1", m_port);
    client.set_read_timeout(10s);
    client.Delete("/session/" + m_id);
}

// Any method other than GET and DELETE is sent as a POST; a null body goes out as "{}" because a
// WebDriver POST needs a JSON object even when it has no parameters.
Json WebDriverSession::command(const std::string& method, const std::string& path,
                               const Json& body) {
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(5s);
    // The 30 s read timeout is longer than the session's 20 s script timeout, so a slow script
    // ends with the driver's own error reply rather than a client timeout.
    client.set_read_timeout(30s);
    const std::string target = "/session/" + m_id + path;
    if (method == "GET") return value_of(client.Get(target), method + " " + path);
    if (method == "DELETE") return value_of(client.Delete(target), method + " " + path);
    return value_of(client.Post(target, body.is_null() ? "{}" : body.dump(), "application/json"),
                    method + " " + path);
}

Json WebDriverSession::execute(const std::string& script, const Json& args) {
    return command("POST", "/execute/sync", {{"script", script}, {"args", args}});
}

// The expression is wrapped in an async arrow that is called at once, so a promise and a plain
// value both come back as a promise for the driver to await. Only a reply equal to JSON true ends
// the wait.
void WebDriverSession::wait_for(const std::string& expression, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        try {
            if (execute("return (async () => (" + expression + "))();") == true) return;
        } catch (const std::runtime_error&) {
            // The page may be between loads; try again until the deadline.
        }
        // The deadline is checked after each attempt, so even a zero limit evaluates once. With
        // the default 15 s, attempts repeat about every 100 ms plus the time each command takes.
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("timed out waiting for " + expression);
        std::this_thread::sleep_for(100ms);
    }
}

std::string WebDriverSession::url() {
    return command("GET", "/url").get<std::string>();
}

// A refused navigation never finishes loading, so it hits the 2000 ms page-load limit. Its error
// is returned as {"error": text} instead of thrown, so the test can inspect it.
Json WebDriverSession::navigate(const std::string& url) {
    try {
        return command("POST", "/url", {{"url", url}});
    } catch (const std::runtime_error& error) {
        return Json{{"error", error.what()}};
    }
}

// The driver sends the PNG as base64 text, and a decode failure is reported as an error.
std::vector<unsigned char> WebDriverSession::screenshot() {
    const std::string text = command("GET", "/screenshot").get<std::string>();
    const auto bytes = base64_decode(text);
    if (!bytes) throw std::runtime_error("the screenshot is not base64 text");
    return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

Json WebDriverSession::set_window_size(int width, int height) {
    return command("POST", "/window/rect", {{"width", width}, {"height", height}});
}

void WebDriverSession::click(const std::string& selector) {
    const Json element =
        command("POST", "/element", {{"using", "css selector"}, {"value", selector}});
    // W3C names the element reference with this fixed key.
    const std::string id = element.at("element-6066-11e4-a52e-4f735466cecf").get<std::string>();
    // This POST has no body, so command() sends "{}".
    command("POST", "/element/" + id + "/click");
}

// With shift the sequence has four actions: Shift down, key down, key up, Shift up. Shift is held
// while the key is typed. Without shift it has only the two key actions.
void WebDriverSession::press_key(const std::string& key, bool shift) {
    constexpr char k_shift[] = "\uE008";
    Json presses = Json::array();
    if (shift) presses.push_back({{"type", "keyDown"}, {"value", k_shift}});
    presses.push_back({{"type", "keyDown"}, {"value", key}});
    presses.push_back({{"type", "keyUp"}, {"value", key}});
    if (shift) presses.push_back({{"type", "keyUp"}, {"value", k_shift}});
    command(
        "POST", "/actions",
        {{"actions", Json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", presses}}})}});
}

void WebDriverSession::close_window() {
    command("DELETE", "/window");
}

}  // namespace zavlin::test_support
