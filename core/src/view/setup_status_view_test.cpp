#include "view/setup_status_view.hpp"

#include <gtest/gtest.h>

#include "model/json_document.hpp"

namespace zavlin {
namespace {

TEST(SetupStatusView, CopiesTheStatusAndSerializesInOrder) {
    const SetupStatus status{
        .shims_installed = true,
        .configured = false,
        .on_path = true,
        .shell = Shell::fish,
        .rc_file = "/u/.config/fish/config.fish",
        .bin_dir = "/u/.zavlin/bin",
        .home = "/u/.zavlin",
        .cli_path = "/u/.zavlin/libexec/zavlin",
        .stale_cache = true,
    };
    const SetupStatusView view = setup_status_view(status);
    auto json = encode_json_document(view, "status");
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, R"({
  "shims_installed": true,
  "configured": false,
  "on_path": true,
  "shell": "fish",
  "rc_file": "/u/.config/fish/config.fish",
  "bin_dir": "/u/.zavlin/bin",
  "home": "/u/.zavlin",
  "cli_path": "/u/.zavlin/libexec/zavlin",
  "stale_cache": true
})");
}

}  // namespace
}  // namespace zavlin
