/*
 * Implements `current`, which resolves every runtime kind for a target folder and prints the
 * result as a JSON document or as a table. run_current opens the core context, builds the
 * installed index and a DirResolver, and gets one DirResolution. It hands that resolution either
 * to render_json or to the table path. resolution_json turns each kind's outcome into an object,
 * and any failing path_json or declaration_source_json aborts the whole document. The JSON form
 * returns 0 even with unsatisfied kinds. The table form returns 1 when a declared kind is
 * unresolved.
 */
#include "cmd/projects/current.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "cmd/projects/declaration_source.hpp"
#include "cmd/projects/resolution_problem.hpp"
#include "cmd/projects/target_dir.hpp"
#include "model/installed.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "ui/table.hpp"
#include "util/json_record.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {
namespace {

// One kind's object: kind and status first, then what its outcome carries.
Expected<nlohmann::ordered_json, CliError> resolution_json(const KindResolution& resolution) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["kind"] = std::string(runtime_kind_name(resolution.kind));
    const Declaration* declaration = resolution.declaration();
    // No declaration means nothing declares the kind and no default applies. Such an object
    // carries only kind and status, e.g. yarn in an otherwise declared folder.
    if (declaration == nullptr) {
        object["status"] = "undeclared";
        return object;
    }
    // The source is built before the branch because resolved and unsatisfied objects both carry
    // it. A failure here fails the whole document, not just this kind.
    auto source = declaration_source_json(declaration_source(*declaration));
    if (!source) return std::move(source).error();
    if (const auto* resolved = resolution.resolved()) {
        object["status"] = "resolved";
        object["version"] = version_to_string(resolved->version);
        object["source"] = std::move(*source);
        return object;
    }
    const auto& problem = resolution.unresolved()->problem;
    object["status"] = "unsatisfied";
    object["source"] = std::move(*source);
    // A problem text marks a request that could not be parsed. For example, `.nvmrc` holding
    // "banana" gives "malformed" with the parse message as detail. Without a problem text, the
    // request was valid but no installed version satisfies it, which gives "not-installed".
    object["reason"] = problem ? "malformed" : "not-installed";
    if (problem) object["detail"] = *problem;
    return object;
}

Expected<std::string, CliError> render_json(const DirResolution& resolution) {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    auto dir = path_json(resolution.dir);
    // Paths are encoded through path_json, which can refuse one. The error then replaces the whole
    // output, so nothing partial reaches standard output.
    if (!dir) return std::move(dir).error();
    document["dir"] = std::move(*dir);
    document["resolutions"] = nlohmann::ordered_json::array();
    for (const KindResolution& kind : resolution.runtimes) {
        auto object = resolution_json(kind);
        if (!object) return std::move(object).error();
        document["resolutions"].push_back(std::move(*object));
    }
    document["warnings"] = nlohmann::ordered_json::array();
    for (const FileWarning& warning : resolution.warnings) {
        auto file = path_json(warning.file);
        if (!file) return std::move(file).error();
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["file"] = std::move(*file);
        object["message"] = warning.message;
        document["warnings"].push_back(std::move(object));
    }
    auto text = dump_json(document, JsonStyle::pretty);
    if (!text) return CliError(text.error().message());
    // The trailing newline ends the printed document, since dump_json's pretty form is followed by
    // nothing else.
    return *text + "\n";
}

}  // namespace

CommandResult run_current(const Current& args) {
    // The folder, the context and the answers of all five kinds.
    auto dir = resolve_target_dir(args.dir);
    if (!dir) return std::move(dir).error();
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    auto index = build_installed_index(context->home);
    if (!index) return CliError(index.error());
    const DirResolver resolver(context->user_home, *index, context->config.defaults);
    const auto answers = resolve_dir_runtimes(resolver, *dir);
    if (!answers) return CliError(answers.error());
    const DirResolution& resolution = *answers;

    // The machine form reports everything the resolution found, unresolved kinds included.
    if (args.json) {
        // JSON goes out even when kinds are unsatisfied, and this path always returns 0; the
        // reasons travel inside the document instead.
        auto text = render_json(resolution);
        if (!text) return std::move(text).error();
        print_out(*text);
        return ExitStatus{0};
    }

    // The folder, then one row per declared kind (every kind with --all).
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> problems;
    for (const KindResolution& kind : resolution.runtimes) {
        const std::string name(runtime_kind_name(kind.kind));
        if (const auto* resolved = kind.resolved()) {
            rows.push_back({name, version_to_string(resolved->version),
                            dim(default_origin_label(resolved->declaration))});
        } else if (const auto* unresolved = kind.unresolved()) {
            rows.push_back(
                {name, red("unresolved"), dim(default_origin_label(unresolved->declaration))});
            // The problem text is collected now and printed after the table, so standard output
            // holds only the table and standard error holds the explanations in kind order.
            problems.push_back(resolution_problem(context->home, kind, name));
        } else if (args.all) {
            rows.push_back({name, dim("\u2014"), dim("not declared, no global default")});
        }
    }
    std::string out = bold(display_path(*dir)) + "\n\n";
    if (rows.empty()) {
        out +=
            "  nothing declared here and no global defaults are set.\n"
            "  Pin one with `zv pin node@lts`, or set a default with `zv use node@lts`.\n";
    } else {
        out += indented(render_table({"runtime", "version", "source"}, rows));
    }
    print_out(out);

    // Warnings of the version files read, then the problems in kind order.
    std::string err;
    for (const FileWarning& warning : resolution.warnings) {
        err += fmt::format("\n{} {}\n  {}\n", yellow("warning:"), display_path(warning.file),
                           display_text(warning.message));
    }
    for (const std::string& problem : problems) err += fmt::format("\n{}\n", problem);
    // Called even when err is empty; warnings come first, then problems, each preceded by a blank
    // line.
    print_err(err);

    // A declared runtime that cannot run fails the command quietly.
    return static_cast<ExitStatus>(problems.empty() ? 0 : 1);
}

}  // namespace zavlin
