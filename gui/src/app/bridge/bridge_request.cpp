/*
 * Turns a page message into one BridgeRequest or a refusal text. parse checks in a fixed order:
 * the body must be an object, its "key" must match, and then "op" selects one decoder. The helpers
 * read optional and required members and return at the first bad one, so a message gets a single
 * refusal.
 */
#include "app/bridge/bridge_request.hpp"

#include <fmt/format.h>

namespace zavlin::gui {
namespace {

using Json = nlohmann::json;

// Why a message was refused; becomes the text the page's call rejects with.
struct Refusal {
    std::string text;
};

// Refusal is its own type, so in Checked<std::string> a decoded string and a refusal text never
// share a type.
template <class T>
using Checked = Expected<T, Refusal>;

Refusal malformed(std::string_view what) {
    return Refusal{fmt::format("malformed bridge request: {}", what)};
}

// The string member `name`; none when it is missing or null.
Checked<std::optional<std::string>> optional_string(const Json& object, const char* name) {
    const auto it = object.find(name);
    // A null member counts as absent, so the page may send null for any optional string.
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return malformed(fmt::format("{} is not a string", name));
    return std::optional<std::string>{it->get<std::string>()};
}

Checked<std::string> required_string(const Json& object, const char* name) {
    auto text = optional_string(object, name);
    if (!text) return std::move(text).error();
    // A member that is present but null also lands here and is reported as missing.
    if (!*text) return malformed(fmt::format("{} is missing", name));
    return std::move(**text);
}

Checked<bool> optional_flag(const Json& object, const char* name) {
    const auto it = object.find(name);
    // Absent or null means false, so an empty options object leaves both flags off.
    if (it == object.end() || it->is_null()) return false;
    if (!it->is_boolean()) return malformed(fmt::format("{} is not a boolean", name));
    return it->get<bool>();
}

Checked<BridgeRequest> folder_dialog(const Json& message) {
    const auto it = message.find("options");
    // Absent or null options read as an empty object, so every field takes its default.
    const Json options = it == message.end() || it->is_null() ? Json::object() : *it;
    if (!options.is_object()) return malformed("options is not an object");
    auto directory = optional_flag(options, "directory");
    if (!directory) return std::move(directory).error();
    auto multiple = optional_flag(options, "multiple");
    if (!multiple) return std::move(multiple).error();
    auto title = optional_string(options, "title");
    if (!title) return std::move(title).error();
    auto default_path = optional_string(options, "defaultPath");
    if (!default_path) return std::move(default_path).error();
    return BridgeRequest{
        FolderDialogRequest{*directory, *multiple, std::move(*title), std::move(*default_path)}};
}

Checked<BridgeRequest> theme(const Json& message) {
    auto name = optional_string(message, "theme");
    if (!name) return std::move(name).error();
    // No theme, or a null one, yields a request with no theme.
    if (!*name) return BridgeRequest{ThemeRequest{}};
    if (**name == "light") return BridgeRequest{ThemeRequest{WindowTheme::Light}};
    if (**name == "dark") return BridgeRequest{ThemeRequest{WindowTheme::Dark}};
    // An unknown name is refused without the "malformed" prefix.
    return Refusal{fmt::format("unknown theme: {}", **name)};
}

Checked<BridgeRequest> parse(const Json& message, const InvokeKey& key) {
    if (!message.is_object()) return malformed("not an object");
    const auto key_it = message.find("key");
    // The key is checked before the op, so a message without the right key gets the same refusal
    // whatever it asks for.
    if (key_it == message.end() || !key_it->is_string() ||
        !key.matches(key_it->get_ref<const std::string&>()))
        return Refusal{"the bridge request does not carry the invoke key"};

    auto op = required_string(message, "op");
    if (!op) return std::move(op).error();
    if (*op == "invoke") {
        auto name = required_string(message, "name");
        if (!name) return std::move(name).error();
        const auto args = message.find("args");
        // Missing or null args become {}; any other JSON value, arrays and scalars included, is
        // passed on unchanged.
        return BridgeRequest{InvokeRequest{
            std::move(*name), args == message.end() || args->is_null() ? Json::object() : *args}};
    }
    if (*op == "dialog.open") return folder_dialog(message);
    if (*op == "opener.openUrl") {
        auto url = required_string(message, "url");
        if (!url) return std::move(url).error();
        return BridgeRequest{OpenUrlRequest{std::move(*url)}};
    }
    if (*op == "app.getVersion") return BridgeRequest{VersionRequest{}};
    if (*op == "window.setTheme") return theme(message);
    return Refusal{fmt::format("unknown bridge request: {}", *op)};
}

}  // namespace

Expected<BridgeRequest, std::string> parse_bridge_request(const Json& message,
                                                          const InvokeKey& key) {
    auto request = parse(message, key);
    // Only the refusal's text reaches callers.
    if (!request) return std::move(request).error().text;
    return std::move(*request);
}

}  // namespace zavlin::gui
