#pragma once
// A minimal W3C WebDriver client for one session with the desktop app: the driver starts the app
// as the session's browser, and the session's one browsing context is the app's window.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zavlin::test_support {

class WebDriverSession {
public:
    // Opens a session on the driver at `port` whose browser is the program `binary`. Throws
    // with the driver's message when the session cannot be made, or after `limit`.
    WebDriverSession(int port, const std::string& binary,
                     std::chrono::seconds limit = std::chrono::seconds(60));
    // Ends the session (the driver then ends the app, if it still runs); errors are ignored.
    ~WebDriverSession();
    WebDriverSession(const WebDriverSession&) = delete;
    WebDriverSession& operator=(const WebDriverSession&) = delete;

    // Runs `script` as a function body in the page with `args`, and answers its return value
    // (a promise is awaited). Throws with the driver's message on a script error.
    nlohmann::json execute(const std::string& script,
                           const nlohmann::json& args = nlohmann::json::array());

    // Evaluates `expression` (may be a promise) until it yields true, or throws after `limit`.
    void wait_for(const std::string& expression,
                  std::chrono::milliseconds limit = std::chrono::seconds(15));

    std::string url();
    // Asks the window to load `url`; answers the driver's reply (an error object when refused).
    nlohmann::json navigate(const std::string& url);
    // Asks for a new outer window size; answers the size the window took.
    nlohmann::json set_window_size(int width, int height);
    // Clicks the first element that matches the CSS selector, as the user would.
    void click(const std::string& selector);
    // Presses and releases `key` (a character, or a WebDriver key code such as "\uE004" for
    // Tab) on the keyboard, with Shift held when `shift`.
    void press_key(const std::string& key, bool shift = false);
    // The window as PNG bytes.
    std::vector<unsigned char> screenshot();
    // Closes the app's window, which ends the app.
    void close_window();

private:
    nlohmann::json command(const std::string& method, const std::string& path,
                           const nlohmann::json& body = nullptr);

    int m_port;
    std::string m_id;
};

}  // namespace zavlin::test_support
