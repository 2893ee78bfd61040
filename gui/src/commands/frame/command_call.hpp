#pragma once
// What a command body receives and what it returns.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "commands/command_host.hpp"
#include "error/core_error.hpp"
#include "error/try.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "util/expected.hpp"
#include "util/json_record.hpp"
#include "workflow/core_context.hpp"

namespace zavlin::gui {

// A command's failure: the text the page receives.
struct CommandError {
    std::string text;

    explicit CommandError(std::string message) : text(std::move(message)) {}
    // A core error as its message alone, without causes.
    explicit CommandError(const CoreError& error) : text(error_string(error)) {}
};

// A body's result: the success value as JSON (keys in their documented order), or the error.
using CommandOutcome = Expected<nlohmann::ordered_json, CommandError>;

// One request as a body sees it.
struct CommandCall {
    std::string_view name;       // the command's name
    const nlohmann::json& args;  // the page's argument object
    CommandHost& host;
};

// The body of one command.
using CommandBody = CommandOutcome (*)(const CommandCall& call);

// A core step's result, its error turned into the command's: `ZV_TRY(command_step(...))`.
template <class T>
Expected<T, CommandError> command_step(Result<T> result) {
    if (!result) return CommandError(result.error());
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

// "{runtime}@{version}", the answer of the commands that name one installed version.
std::string runtime_at(RuntimeKind kind, const Version& version);

// `value` as the JSON a command answers with.
template <class T>
CommandOutcome json_answer(const T& value) {
    return to_json_value(value);
}

// The first step of every body that needs the core: the core context (home folder, config.json,
// HTTP agent), or the text of the error that prevents it.
Expected<CoreContext, CommandError> load_config_for_command();

}  // namespace zavlin::gui
