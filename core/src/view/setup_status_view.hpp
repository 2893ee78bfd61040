#pragma once
// SetupStatusView: where a home folder's files live and how far it is wired into the shell, as
// both front ends show it.

#include <string>

#include "login_shell/setup_status.hpp"
#include "util/json_record.hpp"

namespace zavlin {

// Fields in the order they are shown and serialized; paths as text (invalid UTF-8 as U+FFFD).
struct SetupStatusView {
    bool shims_installed = false;
    bool configured = false;
    bool on_path = false;
    std::string shell;
    std::string rc_file;
    std::string bin_dir;
    std::string home;
    std::string cli_path;
    bool stale_cache = false;

    bool operator==(const SetupStatusView&) const = default;
};

// The fields of `status`, copied.
SetupStatusView setup_status_view(const SetupStatus& status);

template <>
struct JsonRecord<SetupStatusView> {
    static constexpr std::string_view name = "SetupStatusView";
    static constexpr auto fields = std::tuple{
        json_field("shims_installed", &SetupStatusView::shims_installed),
        json_field("configured", &SetupStatusView::configured),
        json_field("on_path", &SetupStatusView::on_path),
        json_field("shell", &SetupStatusView::shell),
        json_field("rc_file", &SetupStatusView::rc_file),
        json_field("bin_dir", &SetupStatusView::bin_dir),
        json_field("home", &SetupStatusView::home),
        json_field("cli_path", &SetupStatusView::cli_path),
        json_field("stale_cache", &SetupStatusView::stale_cache),
    };
};

}  // namespace zavlin
