#pragma once
// AppContext: the desktop app's whole configuration, compiled in and built once at start-up.
// Nothing of it is read from a file; it does not change once built.

#include <span>
#include <string>

#include "app/assets/embedded_assets.hpp"
#include "model/semver.hpp"
#include "util/expected.hpp"

namespace zavlin::gui {

struct PackageInfo {
    std::string product_name;  // "zavlin": the window title
    std::string main_binary;   // "zavlin-gui"
    std::string identifier;    // reverse-DNS identifier, a build setting
    std::string name;          // "zavlin"
    Version version;           // the project's version, what app.getVersion answers
    std::string description;
    std::string authors;
    std::string program_name;  // "zavlin-gui"
};

// How the title bar looks. On this platform "transparent" is a header bar without title text.
enum class TitleBarStyle { Visible, Transparent, Overlay };

struct WindowConfig {
    std::string label;  // "main"
    std::string page;   // the asset the window opens, "index.html"
    std::string title;
    int width = 0;  // inner size at creation, in logical pixels
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    TitleBarStyle title_bar = TitleBarStyle::Visible;
    bool hidden_title = false;  // no title text in the title bar
};

struct AppContext {
    PackageInfo package;
    WindowConfig window;
    std::string content_security_policy;  // before the build's script hashes are added
    const EmbeddedAssetTable* assets = nullptr;
    std::span<const unsigned char> window_icon_png;
};

// The context around the given page assets and window icon; fails with a message when one of
// the fixed values is malformed (the version is not a semantic version).
Expected<AppContext, std::string> build_app_context(const EmbeddedAssetTable& assets,
                                                    std::span<const unsigned char> window_icon_png);

}  // namespace zavlin::gui
