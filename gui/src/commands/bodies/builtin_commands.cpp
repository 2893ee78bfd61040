#include "commands/bodies/builtin_commands.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "commands/bodies/error_log.hpp"
#include "commands/frame/command_args.hpp"
#include "commands/notices/third_party_notices.hpp"
#include "console/stderr_writer.hpp"
#include "model/home.hpp"
#include "view/command_reference.hpp"

namespace zavlin::gui {
namespace fs = std::filesystem;

CommandOutcome third_party_notices_body(const CommandCall&) {
    const auto bytes = third_party_notices_md();
    return std::string(bytes.begin(), bytes.end());
}

CommandOutcome command_reference_body(const CommandCall&) {
    return nlohmann::ordered_json(command_reference_json());
}

CommandOutcome log_error_body(const CommandCall& call) {
    const CommandArgs args(call);
    auto message = args.text("message");
    if (!message) return std::move(message).error();
    auto source = args.optional_text("source");
    if (!source) return std::move(source).error();

    // Standard error first, shown safely; then the file, when there is a home folder.
    const std::string line = error_log_line(system_now(), *message, *source);
    print_escaped("interface error: " + line);
    if (auto home = resolve_home()) append_error_log(*home, line);
    return nullptr;
}

CommandOutcome reveal_body(const CommandCall& call) {
    auto text = CommandArgs(call).text("path");
    if (!text) return std::move(text).error();
    const fs::path path(*text);
    // Only an absolute path is handed on, so it can never be read as an option or against some
    // working folder; a link is shown as itself.
    if (!path.is_absolute())
        return CommandError(fmt::format("cannot reveal {}: the path is not absolute", *text));
    struct ::stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return CommandError(
            fmt::format("cannot reveal {}: {}", *text, os_error_text(IoError::from_errno(errno))));
    if (auto failed = call.host.reveal(path)) return CommandError(*failed);
    return nullptr;
}

CommandOutcome refresh_tray_body(const CommandCall& call) {
    // The tray keeps its old menu when the new one cannot be built; the page is not told.
    try {
        call.host.rebuild_tray();
    } catch (...) {
    }
    return nullptr;
}

}  // namespace zavlin::gui
