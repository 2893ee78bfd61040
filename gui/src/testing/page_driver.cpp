/*
 * Turns user-level actions into scripts run through the WebDriverSession: execute runs a script
 * once and wait_for polls an expression until it holds or the limit passes. Elements are found by
 * CSS selector, narrowed to the first whose text contains a part, through the find_element
 * expression built from JSON-quoted literals. Failed waits are rethrown naming what the page
 * showed instead, read back through texts or focused. Clicks and key presses go through the driver
 * itself, while typing, Enter and choosing set values and dispatch events inside the page.
 */
#include "testing/page_driver.hpp"

#include <stdexcept>
#include <string_view>

namespace zavlin::test_support {
namespace {

using Json = nlohmann::json;

// A JavaScript literal of `text` (JSON strings are JavaScript strings).
std::string literal(const std::string& text) {
    // JSON escaping also adds the quotes, so a"b becomes "a\"b" and can be pasted into a script as
    // a string.
    return Json(text).dump();
}

// An expression that answers the first element of `selector` whose text contains `part`.
std::string find_element(const std::string& selector, const std::string& part) {
    // With an empty part, includes('') holds for every element, so the first match of the selector
    // is found.
    return "[...document.querySelectorAll(" + literal(selector) +
           ")].find((e) => e.textContent.includes(" + literal(part) + "))";
}

// The WebDriver key codes of the keys the tests press.
struct NamedKey {
    std::string_view name;
    std::string_view code;
    bool shift;
};
// Shift+Tab shares Tab's code and differs only in the shift flag handed to press_key.
constexpr NamedKey k_keys[] = {
    {"Tab", "\uE004", false}, {"Shift+Tab", "\uE004", true}, {"Enter", "\uE007", false},
    {"Space", " ", false},    {"Escape", "\uE00C", false},
};

}  // namespace

void PageDriver::open_view(const std::string& view) {
    // `view` goes into the attribute selector as is, between single quotes.
    click("nav button[data-view='" + view + "']");
    // The view counts as drawn once its navigation button carries aria-current='true'; the
    // wait_idle after it covers requests the view starts.
    m_session.wait_for("document.querySelector(\"nav button[data-view='" + view +
                       "']\").getAttribute('aria-current') === 'true'");
    wait_idle();
}

void PageDriver::wait_idle(std::chrono::milliseconds limit) {
    // Any aria-busy other than 'true', a missing attribute included, counts as idle.
    m_session.wait_for("document.querySelector('main').getAttribute('aria-busy') !== 'true'",
                       limit);
}

std::vector<std::string> PageDriver::texts(const std::string& selector) {
    // The selector travels as arguments[0] instead of being pasted into the script, so it needs no
    // quoting.
    return m_session
        .execute(
            "return [...document.querySelectorAll(arguments[0])]"
            ".map((e) => e.textContent.trim());",
            Json::array({selector}))
        .get<std::vector<std::string>>();
}

std::string PageDriver::text(const std::string& selector) {
    const std::vector<std::string> all = texts(selector);
    return all.empty() ? std::string() : all.front();
}

void PageDriver::wait_for_text(const std::string& selector, const std::string& part,
                               std::chrono::milliseconds limit) {
    try {
        // A runtime_error from the wait is replaced by one listing each current text of the
        // selector on an indented line, e.g. no #toast shows "Saved"; shown: followed by the
        // toast's present text.
        m_session.wait_for(find_element(selector, part) + " !== undefined", limit);
    } catch (const std::runtime_error&) {
        std::string shown;
        for (const std::string& text : texts(selector)) shown += "\n  " + text;
        throw std::runtime_error("no " + selector + " shows \"" + part + "\"; shown:" + shown);
    }
}

void PageDriver::wait_for_toast(const std::string& part, std::chrono::milliseconds limit) {
    // The toast line is the element with id toast.
    wait_for_text("#toast", part, limit);
}

void PageDriver::click(const std::string& selector, const std::string& part,
                       std::chrono::milliseconds limit) {
    // Waiting first makes sure the script below finds an element; without it found could be
    // undefined and setAttribute would throw in the page.
    wait_for_text(selector, part, limit);
    // The driver clicks by selector: mark the element found, click it, and drop the mark (the
    // click may have redrawn the view already, taking the mark with it).
    m_session.execute(
        "document.querySelectorAll('[data-driver-target]').forEach((e) => "
        "e.removeAttribute('data-driver-target'));" +
        std::string("const found = ") + find_element(selector, part) +
        "; found.setAttribute('data-driver-target', ''); return null;");
    // Earlier marks were cleared just before, so only the element found carries the marker the
    // driver clicks.
    m_session.click("[data-driver-target]");
    m_session.execute(
        "document.querySelectorAll('[data-driver-target]').forEach((e) => "
        "e.removeAttribute('data-driver-target')); return null;");
}

void PageDriver::type(const std::string& selector, const std::string& text) {
    // Setting value directly fires no event, so a bubbling input event is dispatched for listeners
    // on the field or its ancestors; the cursor is put at the end, as after typing.
    m_session.execute(
        "const field = document.querySelector(arguments[0]);"
        "field.focus(); field.value = arguments[1];"
        "field.setSelectionRange(field.value.length, field.value.length);"
        "field.dispatchEvent(new Event('input', { bubbles: true })); return null;",
        Json::array({selector, text}));
}

void PageDriver::press_enter(const std::string& selector) {
    // Only a bubbling keydown is dispatched; handlers that listen for keyup or keypress see
    // nothing.
    m_session.execute(
        "const field = document.querySelector(arguments[0]); field.focus();"
        "field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));"
        "return null;",
        Json::array({selector}));
}

void PageDriver::choose(const std::string& selector, const std::string& value) {
    // Setting a value no option has leaves the list on a different value, which is how a missing
    // option is caught and thrown as a script error before any change event.
    m_session.execute(
        "const list = document.querySelector(arguments[0]); list.value = arguments[1];"
        "if (list.value !== arguments[1]) throw new Error('no option ' + arguments[1]);"
        "list.dispatchEvent(new Event('change', { bubbles: true })); return null;",
        Json::array({selector, value}));
}

void PageDriver::press(const std::string& key) {
    // Names are matched exactly against the table, so "tab" throws invalid_argument.
    for (const NamedKey& named : k_keys) {
        if (named.name != key) continue;
        m_session.press_key(std::string(named.code), named.shift);
        return;
    }
    throw std::invalid_argument("no key named " + key);
}

void PageDriver::tab_to(const std::string& selector, const std::string& part, Direction direction) {
    std::string passed;
    // Each press is followed by a check of the focused element against both selector and part,
    // e.g. tab_to("button", "Save") stops on a button whose text contains Save.
    for (int i = 0; i < 40; ++i) {
        press(direction == Direction::Forward ? "Tab" : "Shift+Tab");
        const bool there =
            m_session
                .execute(
                    "const e = document.activeElement; return e.matches(arguments[0])"
                    " && e.textContent.includes(arguments[1]);",
                    Json::array({selector, part}))
                .get<bool>();
        if (there) return;
        // Each element passed is noted for the error, in the order the focus visited them.
        passed += "\n  " + focused();
    }
    throw std::runtime_error("Tab never reached " + selector + " \"" + part +
                             "\"; passed:" + passed);
}

void PageDriver::wait_for_focus(const std::string& selector, std::chrono::milliseconds limit) {
    try {
        // wait_for gets only an expression, so the selector is embedded in it as a quoted literal.
        m_session.wait_for("document.activeElement.matches(" + literal(selector) + ")", limit);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("the focus never came to " + selector + "; it is on " + focused());
    }
}

bool PageDriver::has_focus(const std::string& selector) {
    return m_session
        .execute("return document.activeElement.matches(arguments[0]);", Json::array({selector}))
        .get<bool>();
}

std::string PageDriver::focused() {
    // Gives e.g. button.primary "Save changes": the lowercase tag joined to its classes by dots,
    // then the trimmed text cut to 40 characters.
    return m_session
        .execute(
            "const e = document.activeElement;"
            "return [e.tagName.toLowerCase(), ...e.classList].join('.') + ' \"' +"
            " e.textContent.trim().slice(0, 40) + '\"';")
        .get<std::string>();
}

}  // namespace zavlin::test_support
