/*
 * Carries out set_default, pin and unpin: each reads its arguments, loads the configuration, turns
 * spec or runtime texts into values, then calls one workflow step, and returns the first error it
 * meets. Every spec or name is parsed before that step, and for pin every spec is also matched
 * against the installed versions, so a bad entry anywhere leaves the files untouched.
 */
#include "commands/bodies/default_pin_commands.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include "commands/frame/command_args.hpp"
#include "model/installed.hpp"
#include "model/version_spec.hpp"
#include "util/path_text.hpp"
#include "workflow/default_switch.hpp"
#include "workflow/pin_edit.hpp"

namespace zavlin::gui {
namespace fs = std::filesystem;
namespace {

// Folders only, a symbolic link to one included.
bool is_folder(const fs::path& path) {
    struct ::stat status {};
    // stat follows a symbolic link, so a link to a folder counts and a dangling one does not.
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The installed version each spec selects, in order. Nothing is written before all of them are
// known: the first spec that does not parse or matches nothing installed stops it.
Expected<std::vector<PinRequest>, CommandError> match_pins(const CoreContext& context,
                                                           const std::vector<std::string>& specs) {
    // Every text is parsed before any lookup, so an unknown runtime fails even after a spec that
    // matches something.
    std::vector<RuntimeSpec> parsed;
    for (const std::string& text : specs) {
        auto spec = command_step(parse_runtime_spec(text));
        if (!spec) return std::move(spec).error();
        parsed.push_back(std::move(*spec));
    }
    std::vector<PinRequest> pins;
    for (const RuntimeSpec& spec : parsed) {
        auto match = command_step(best_installed_match(context.home, spec.kind, spec.version));
        if (!match) return std::move(match).error();
        // An empty match means no installed version fits; for node@16 the error reads "no node
        // release matches `16`".
        if (!*match) {
            return CommandError(CoreError(CoreError::NoMatchingRelease{
                runtime_kind_to_string(spec.kind), version_spec_to_string(spec.version)}));
        }
        pins.push_back({spec.kind, (*match)->version});
    }
    return pins;
}

}  // namespace

CommandOutcome set_default_body(const CommandCall& call) {
    auto text = CommandArgs(call).text("spec");
    if (!text) return std::move(text).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto spec = command_step(parse_runtime_spec(*text));
    if (!spec) return std::move(spec).error();

    auto match = command_step(best_installed_match(context->home, spec->kind, spec->version));
    if (!match) return std::move(match).error();
    // The error repeats the spec text as given, spaces included, so " node@16 " shows them.
    if (!*match) return CommandError(fmt::format("no installed runtime matches {}", *text));
    const InstalledRuntime& runtime = **match;
    // The default stays saved when the rehash fails.
    ZV_TRY(command_step(switch_default(*context, runtime.kind, runtime.version)));
    return runtime_at(runtime.kind, runtime.version);
}

CommandOutcome pin_body(const CommandCall& call) {
    const CommandArgs args(call);
    auto project = args.text("project");
    if (!project) return std::move(project).error();
    auto specs = args.texts("specs");
    if (!specs) return std::move(specs).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();

    const fs::path folder(*project);
    // This is checked before matching, so a file or a missing path writes nothing, not even a
    // registry record.
    if (!is_folder(folder)) return CommandError(fmt::format("{} is not a directory", *project));
    auto pins = match_pins(*context, *specs);
    if (!pins) return std::move(pins).error();

    // The file (read strictly: one that is not text is left alone), the record, the cache.
    ZV_TRY(command_step(pin_project(*context, folder, *pins, PinFileRead::strict)));
    return path_to_text(pin_file_path(folder));
}

CommandOutcome unpin_body(const CommandCall& call) {
    const CommandArgs args(call);
    auto project = args.text("project");
    if (!project) return std::move(project).error();
    auto names = args.texts("runtimes");
    if (!names) return std::move(names).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();

    // All names are parsed before the file is touched, so "npm" anywhere in the list stops the
    // command with the file as it was.
    std::vector<RuntimeKind> kinds;
    for (const std::string& name : *names) {
        auto kind = command_step(parse_runtime_kind(name));
        if (!kind) return std::move(kind).error();
        kinds.push_back(*kind);
    }
    auto outcome =
        command_step(unpin_project(*context, fs::path(*project), kinds, PinFileRead::strict));
    if (!outcome) return std::move(outcome).error();
    // The answer is an array even when nothing was removed, so the page gets a list in every case.
    nlohmann::ordered_json removed = nlohmann::ordered_json::array();
    for (RuntimeKind kind : outcome->removed) removed.push_back(runtime_kind_to_string(kind));
    return removed;
}

}  // namespace zavlin::gui
