#pragma once
// The requests the page's bridge script sends to the shell, checked and decoded.
//
// Every message is a JSON object {"key": <invoke key>, "op": <operation>, …}; the fields after
// "op" depend on it:
//   "invoke"          name (string), args (any JSON; {} when the page passed none)
//   "dialog.open"     options {directory, multiple (booleans), title, defaultPath (string or null)}
//   "opener.openUrl"  url (string)
//   "app.getVersion"  nothing
//   "window.setTheme" theme ("light", "dark" or null)

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "app/bridge/invoke_key.hpp"
#include "app/window/file_dialog_request.hpp"
#include "app/window/theme.hpp"
#include "util/expected.hpp"

namespace zavlin::gui {

struct InvokeRequest {
    std::string name;
    nlohmann::json args;
};

struct OpenUrlRequest {
    std::string url;
};

struct VersionRequest {};

struct ThemeRequest {
    std::optional<WindowTheme> theme;  // none: follow the desktop
};

using BridgeRequest =
    std::variant<InvokeRequest, FolderDialogRequest, OpenUrlRequest, VersionRequest, ThemeRequest>;

// The request in `message`, when it carries `key`; otherwise the text the page's call rejects
// with.
Expected<BridgeRequest, std::string> parse_bridge_request(const nlohmann::json& message,
                                                          const InvokeKey& key);

}  // namespace zavlin::gui
