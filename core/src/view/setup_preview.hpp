#pragma once
// SetupPreview: what setup would do to a home folder and the user's shell, without doing it.

#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "login_shell/setup_status.hpp"
#include "util/json_record.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// Fields in the order they are shown and serialized; paths as text (invalid UTF-8 as U+FFFD).
struct SetupPreview {
    std::string shell;
    std::string rc_file;
    std::string bin_dir;
    std::string block;  // the rc block setup would write, every line ending in "\n"
    bool already_configured = false;
    bool shims_installed = false;
    bool will_install_runtime = false;  // no node version is installed (other kinds do not count)
    std::vector<std::string> shim_names;

    bool operator==(const SetupPreview&) const = default;
};

// The preview for the shell of $SHELL (zsh when it names none), whatever options a later setup
// gets. Fails only when the installed node versions cannot be listed.
Result<SetupPreview> build_setup_preview(const CoreContext& context, const SetupStatus& status);

template <>
struct JsonRecord<SetupPreview> {
    static constexpr std::string_view name = "SetupPreview";
    static constexpr auto fields = std::tuple{
        json_field("shell", &SetupPreview::shell),
        json_field("rc_file", &SetupPreview::rc_file),
        json_field("bin_dir", &SetupPreview::bin_dir),
        json_field("block", &SetupPreview::block),
        json_field("already_configured", &SetupPreview::already_configured),
        json_field("shims_installed", &SetupPreview::shims_installed),
        json_field("will_install_runtime", &SetupPreview::will_install_runtime),
        json_field("shim_names", &SetupPreview::shim_names),
    };
};

}  // namespace zavlin
