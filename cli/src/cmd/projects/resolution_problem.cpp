/*
 * Builds the messages shown when a command cannot run under a KindResolution. A resolved kind
 * means the version exists but lacks the command, so the message suggests reinstalling it. An
 * unresolved kind has either a declaration that could not be parsed or one that no installed
 * version satisfies. An undeclared kind reads the installed versions of `home` to suggest one.
 * default_origin_label names where a declaration came from, and each message reuses it.
 */
#include "cmd/projects/resolution_problem.hpp"

#include <fmt/format.h>

#include <variant>

#include "model/installed.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"

namespace zavlin {
namespace {

// A failed listing is treated like an empty one. Otherwise the version suggested is the first that
// list_installed returns: the test with 18.20.4 and 20.18.0 installed expects 20.18.0.
std::string undeclared_problem(const std::filesystem::path& home, RuntimeKind kind) {
    const std::string_view name = runtime_kind_name(kind);
    auto listed = list_installed(home, kind);
    if (!listed || listed->empty()) {
        return fmt::format(
            "nothing here declares a {0} version and none is installed.\n"
            "  Install one: zv install {0}@latest",
            name);
    }
    return fmt::format(
        "nothing here declares a {0} version, and none of the {1} installed version(s) is the "
        "default.\n"
        "  Use it everywhere: zv use {0}@{2}\n"
        "  Or just here:      zv pin {0}@{2}",
        name, listed->size(), version_to_string(listed->front().version));
}

}  // namespace

// A declaration from a file gives e.g. "/p/.nvmrc (.nvmrc)". One without a file gives its label
// followed by "(config.json)".
std::string default_origin_label(const Declaration& declaration) {
    const std::string_view label = source_kind_label(declaration.source_kind);
    if (declaration.source) return fmt::format("{} ({})", display_path(*declaration.source), label);
    return fmt::format("{} (config.json)", label);
}

std::string resolution_problem(const std::filesystem::path& home, const KindResolution& resolution,
                               std::string_view command) {
    const std::string_view kind = runtime_kind_name(resolution.kind);
    // The version resolved, so the command itself is absent from that install. The message
    // suggests uninstalling and reinstalling that exact version.
    if (const auto* resolved = resolution.resolved()) {
        return fmt::format(
            "{0} v{1} is resolved from {2}, but `{3}` is missing from that install.\n"
            "  Reinstall it: zv uninstall {0}@{1} && zv install {0}@{1}",
            kind, version_to_string(resolved->version), default_origin_label(resolved->declaration),
            command);
    }
    if (const auto* unresolved = resolution.unresolved()) {
        const Declaration& declaration = unresolved->declaration;
        // A problem text means the declared request could not be parsed at all.
        if (unresolved->problem) {
            return fmt::format("{} version `{}` in {} could not be understood: {}", kind,
                               display_text(declaration.declared),
                               default_origin_label(declaration),
                               display_text(*unresolved->problem));
        }
        // The install argument is shell-quoted, so ">=99" becomes 'node@>=99' while "9" stays
        // node@9.
        return fmt::format(
            "{0} requires {1} `{2}`, and no installed version satisfies it.\n"
            "  Declared in: {3}\n"
            "  Install one: zv install {4}",
            bold("this directory"), kind, display_text(declaration.declared),
            default_origin_label(declaration),
            display_text(shell_quote(fmt::format("{}@{}", kind, declaration.declared))));
    }
    // Neither resolved nor unresolved, so nothing declared a version for this kind.
    return undeclared_problem(home, resolution.kind);
}

}  // namespace zavlin
