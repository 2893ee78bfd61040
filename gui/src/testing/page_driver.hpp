#pragma once
// What a display test does with the app's page, in the user's terms: open a view, wait for a
// text, click a button by its label, type into a field, choose from a drop-down, read what is
// shown. Every wait polls the page and throws, naming what it waited for and what the page showed
// instead, once its limit has passed.

#include <chrono>
#include <string>
#include <vector>

#include "testing/webdriver_session.hpp"

namespace zavlin::test_support {

class PageDriver {
public:
    explicit PageDriver(WebDriverSession& session) : m_session(session) {}

    // Clicks the navigation button of `view` ("dashboard", "projects"...) and waits until the
    // view is drawn and no request is in flight.
    void open_view(const std::string& view);
    // Waits until the page has no request in flight (the load bar is idle).
    void wait_idle(std::chrono::milliseconds limit = std::chrono::seconds(20));

    // The trimmed text of every element matching the CSS `selector`, in document order.
    std::vector<std::string> texts(const std::string& selector);
    // The trimmed text of the first element matching `selector`; empty when there is none.
    std::string text(const std::string& selector);
    // Waits until an element matching `selector` shows a text that contains `part`.
    void wait_for_text(const std::string& selector, const std::string& part,
                       std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits until the toast line shows a text that contains `part`.
    void wait_for_toast(const std::string& part,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Waits for the first element matching `selector` whose text contains `part` (any element
    // of `selector` when `part` is empty) and clicks it through the driver, as the user would.
    // WebKitWebDriver finds a table row itself not interactable: click one of its cells.
    void click(const std::string& selector, const std::string& part = "",
               std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Replaces the text of the field matching `selector` and tells the page, as typing does.
    void type(const std::string& selector, const std::string& text);
    // Presses Enter in the field matching `selector`.
    void press_enter(const std::string& selector);
    // Chooses the option with `value` in the drop-down matching `selector`.
    void choose(const std::string& selector, const std::string& value);

    // Presses a key on the keyboard, as the user would: "Tab", "Shift+Tab", "Enter", "Space" or
    // "Escape".
    void press(const std::string& key);
    // Presses Tab (Shift+Tab going `Backward`) until the focused element matches `selector` and
    // its text contains `part`; throws, naming each element the focus passed, when it does not
    // come within 40 presses.
    enum class Direction { Forward, Backward };
    void tab_to(const std::string& selector, const std::string& part = "",
                Direction direction = Direction::Forward);
    // Waits until the focused element matches `selector`.
    void wait_for_focus(const std::string& selector,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Whether the focused element matches `selector`.
    bool has_focus(const std::string& selector);
    // The focused element in a few words: its tag, classes and text.
    std::string focused();

private:
    WebDriverSession& m_session;
};

}  // namespace zavlin::test_support
