/*
 * Builds the app's fixed configuration from compile-time values; parsing the build's version
 * string is the one step that can fail.
 */
#include "app/context/app_context.hpp"

#include <fmt/format.h>

namespace zavlin::gui {

Expected<AppContext, std::string> build_app_context(
    const EmbeddedAssetTable& assets, std::span<const unsigned char> window_icon_png) {
    const auto version = parse_version(ZAVLIN_VERSION);
    if (!version)
        return fmt::format("the app version {} is not a semantic version", ZAVLIN_VERSION);

    // Designated initializers must follow the members' declaration order. The asset table is kept
    // by address and the icon as a span, so neither is copied and both must outlive the context.
    // The policy loads content only from the app's own origin, except inline styles and data:
    // images.
    return AppContext{
        .package =
            {
                .product_name = "zavlin",
                .main_binary = "zavlin-gui",
                .identifier = ZAVLIN_GUI_IDENTIFIER,
                .name = "zavlin",
                .version = *version,
                .description = "zavlin's desktop app",
                .authors = "",
                .program_name = "zavlin-gui",
            },
        .window =
            {
                .label = "main",
                .page = "index.html",
                .title = "zavlin",
                .width = 1120,
                .height = 760,
                .min_width = 860,
                .min_height = 560,
                .title_bar = TitleBarStyle::Transparent,
                .hidden_title = true,
            },
        .content_security_policy =
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:",
        .assets = &assets,
        .window_icon_png = window_icon_png,
    };
}

}  // namespace zavlin::gui
