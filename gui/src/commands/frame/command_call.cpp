/*
 * Opens the core context for a command body, turning its failure into the command's error text,
 * and formats the "{runtime}@{version}" answers.
 */
#include "commands/frame/command_call.hpp"

#include <fmt/format.h>

namespace zavlin::gui {

Expected<CoreContext, CommandError> load_config_for_command() {
    auto context = open_core_context();
    if (!context) return CommandError(context.error());
    return std::move(*context);
}

std::string runtime_at(RuntimeKind kind, const Version& version) {
    return fmt::format("{}@{}", runtime_kind_name(kind), version_to_string(version));
}

}  // namespace zavlin::gui
