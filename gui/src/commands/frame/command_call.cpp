#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

Expected<CoreContext, CommandError> load_config_for_command() {
    auto context = open_core_context();
    if (!context) return CommandError(context.error());
    return std::move(*context);
}

}  // namespace zavlin::gui
