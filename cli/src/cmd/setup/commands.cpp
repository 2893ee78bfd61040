#include "cmd/setup/commands.hpp"

#include <fmt/format.h>

#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "view/command_catalogue.hpp"
#include "view/command_reference.hpp"

namespace zavlin {
namespace {

// Usages are padded to this many characters; a longer one is followed by a single space.
constexpr int k_usage_width = 48;

}  // namespace

std::string render_commands_text() {
    std::string out;
    for (const auto group : k_all_command_groups) {
        out += bold(group_name(group));
        out += '\n';
        for (const auto& doc : command_catalogue()) {
            if (doc.group != group) continue;
            out += fmt::format("  {:<{}} {}\n", doc.usage, k_usage_width, dim(doc.summary));
        }
        out += '\n';
    }
    return out;
}

std::string render_commands_json() {
    // Every text in the catalogue is valid UTF-8, so dumping cannot throw.
    return command_reference_json().dump(2) + "\n";
}

CommandResult run_commands(const Commands& args) {
    print_out(args.json ? render_commands_json() : render_commands_text());
    return ExitStatus{0};
}

}  // namespace zavlin
