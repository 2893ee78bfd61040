#include "args/cli_args.hpp"

namespace zavlin {

std::string_view output_format_text(OutputFormat format) {
    return k_output_format_choices[static_cast<std::size_t>(format)].text;
}

std::string_view fail_on_text(FailOn level) {
    return k_fail_on_choices[static_cast<std::size_t>(level)].text;
}

std::optional<OutputFormat> parse_output_format(std::string_view text) {
    const auto index = parse_choice(k_output_format_choices, text);
    if (!index) return std::nullopt;
    return static_cast<OutputFormat>(*index);
}

std::optional<FailOn> parse_fail_on(std::string_view text) {
    const auto index = parse_choice(k_fail_on_choices, text);
    if (!index) return std::nullopt;
    return static_cast<FailOn>(*index);
}

Install Install::read(ArgReader& r) {
    return {r.text("spec"), r.flag("json")};
}

Uninstall Uninstall::read(ArgReader& r) {
    return {r.text("spec")};
}

Ls Ls::read(ArgReader& r) {
    return {r.flag("all"), r.flag("unused"), r.flag("json")};
}

LsRemote LsRemote::read(ArgReader& r) {
    return {r.text("runtime"), r.flag("lts"),    r.optional_text("line"),
            r.flag("all"),     r.count("limit"), r.flag("json")};
}

Use Use::read(ArgReader& r) {
    return {r.text("spec")};
}

Pin Pin::read(ArgReader& r) {
    return {r.texts("specs"), r.optional_path("dir")};
}

Unpin Unpin::read(ArgReader& r) {
    return {r.texts("runtimes"), r.optional_path("dir")};
}

Which Which::read(ArgReader& r) {
    return {r.text("executable"), r.optional_path("dir")};
}

Current Current::read(ArgReader& r) {
    return {r.optional_path("dir"), r.flag("all"), r.flag("json")};
}

Setup Setup::read(ArgReader& r) {
    return {r.optional_text("shell"), r.flag("no_rc"), r.flag("no_runtime"), r.flag("dry_run"),
            r.flag("json")};
}

UninstallShell UninstallShell::read(ArgReader& r) {
    return {r.optional_text("shell")};
}

Scan Scan::read(ArgReader& r) {
    return {r.paths("roots"),   r.choice<OutputFormat>("format", k_output_format_choices),
            r.flag("json"),     r.flag("sizes"),
            r.flag("hidden"),   r.optional_count("max_depth"),
            r.paths("excludes")};
}

Ignore Ignore::read(ArgReader& r) {
    return {r.paths("paths"), r.flag("list"), r.flag("json"), r.flag("clear")};
}

Unignore Unignore::read(ArgReader& r) {
    return {r.paths("paths")};
}

Audit Audit::read(ArgReader& r) {
    return {r.choice<FailOn>("fail_on", k_fail_on_choices), r.flag("json"), r.flag("refresh"),
            r.flag("all")};
}

Rehash Rehash::read(ArgReader&) {
    return {};
}

Doctor Doctor::read(ArgReader& r) {
    return {r.flag("json")};
}

Status Status::read(ArgReader& r) {
    return {r.flag("json")};
}

Projects Projects::read(ArgReader& r) {
    return {r.flag("json")};
}

Dashboard Dashboard::read(ArgReader&) {
    return {};
}

Commands Commands::read(ArgReader& r) {
    return {r.flag("json")};
}

Exec Exec::read(ArgReader& r) {
    return {r.text("executable"), r.raw("args")};
}

}  // namespace zavlin
