/*
 * Renders and runs the security audit. run_audit fetches data through run_security_audit, always
 * with --refresh and otherwise only when stale. It then prints one of three things: JSON, a
 * no-data warning, or the human report followed by its footnotes. The human report walks the
 * findings in their given order and starts a titled section whenever the priority changes, so the
 * findings are expected to arrive grouped by priority. Dormant findings are counted rather than
 * shown unless `all` is set. The exit status is derived last, from the same report and data.
 */
#include "cmd/security/audit.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "model/activity.hpp"
#include "security/audit_json.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "workflow/core_context.hpp"
#include "workflow/security_audit.hpp"

namespace zavlin {
namespace {

// Findings beyond this many projects are summed up in an "and {} more" line.
constexpr std::size_t k_projects_listed = 3;
// Six spaces indent every line under a finding's two-space header line.
constexpr std::string_view k_indent = "      ";

// Dormant leaves the switch and reaches the final return, so every path yields a title.
std::string_view section_title(FindingPriority priority) {
    switch (priority) {
        case FindingPriority::active_and_vulnerable:
            return "active project, known vulnerability";
        case FindingPriority::active_and_unsupported:
            return "active project, unsupported runtime";
        case FindingPriority::critical_anywhere:
            return "critical vulnerability";
        case FindingPriority::losing_support_soon:
            return "losing security support soon";
        case FindingPriority::dormant:
            break;
    }
    return "dormant project on an old runtime";
}

// Unknown severity becomes dim of an empty string. In plain output the header then ends in a bare
// space, as in "EOL in 12d \n"; on a terminal only the escape codes appear.
std::string severity_badge(Severity severity) {
    switch (severity) {
        case Severity::unknown:
            return dim("");
        case Severity::low:
            return dim("low");
        case Severity::medium:
            return yellow("medium");
        case Severity::high:
            return red("high");
        case Severity::critical:
            break;
    }
    return red("critical");
}

// The two end-of-life states are checked first because they carry day counts. Any state that is
// not one of the four named ones shows as "unknown support".
std::string support_text(const SupportState& support) {
    if (const auto* soon = support.get_if<SupportState::EolSoon>())
        return yellow(fmt::format("EOL in {}d", soon->days_left));
    if (const auto* eol = support.get_if<SupportState::Eol>())
        return red(fmt::format("EOL {}d ago", eol->days_since));
    if (support.is<SupportState::Current>()) return dim("current");
    if (support.is<SupportState::Maintenance>()) return dim("maintenance");
    return dim("unknown support");
}

// "zv use {}" for a recommendation with every leading "zv install " removed.
std::string use_command(std::string_view recommendation) {
    constexpr std::string_view install = "zv install ";
    while (recommendation.starts_with(install)) recommendation.remove_prefix(install.size());
    return fmt::format("zv use {}", recommendation);
}

std::string render_projects_of(const Finding& finding) {
    if (finding.projects.empty())
        return fmt::format("{}{}\n", k_indent, dim("not used by any registered project"));
    std::string out;
    // At most three projects are listed. With five projects, p1 to p3 are shown, followed by "and
    // 2 more" (5 − 3).
    const std::size_t listed = std::min(finding.projects.size(), k_projects_listed);
    for (std::size_t index = 0; index < listed; ++index) {
        const AffectedProject& project = finding.projects[index];
        out += fmt::format("{}{} {}{}\n", k_indent, bold(display_text(project.name)),
                           dim(display_text(project.path)),
                           project.inherited ? dim(" (inherits the default)") : std::string());
    }
    if (finding.projects.size() > k_projects_listed)
        out += fmt::format("{}{}\n", k_indent,
                           dim(fmt::format("and {} more", finding.projects.size() - listed)));
    // The inheriting clause is added only when at least one project inherits; otherwise the
    // activity line ends after "days".
    const std::string inheriting =
        finding.inherited_projects == 0
            ? std::string()
            : fmt::format(", {} inherit the global default", finding.inherited_projects);
    out +=
        fmt::format("{}{}\n", k_indent,
                    dim(fmt::format("{} of {} worked on in the last 90 days{}",
                                    finding.active_projects, finding.projects.size(), inheriting)));
    return out;
}

std::string render_finding(const Finding& finding) {
    // {:<10} pads the version to ten columns. A longer version such as "1.2.3-beta.10" is not cut;
    // it pushes the support text to the right.
    std::string out = fmt::format("  {} {:<10} {} {}\n", runtime_kind_name(finding.kind),
                                  version_to_string(finding.version), support_text(finding.support),
                                  severity_badge(finding_highest_severity(finding)));
    for (const Advisory& advisory : finding.risk.advisories) {
        out += fmt::format("{}{} {} {}\n", k_indent, dim(severity_name(advisory.severity)),
                           advisory.id, advisory.summary);
        if (advisory.url) out += fmt::format("{}{}\n", k_indent, dim(*advisory.url));
    }
    out += render_projects_of(finding);
    if (finding.recommendation) {
        out += fmt::format("{}\u2192 {}\n", k_indent, bold(*finding.recommendation));
        // The second arrow appears only alongside a recommendation, and only when also_set_default
        // is set; its command is derived from that same recommendation.
        if (finding.also_set_default)
            out += fmt::format(
                "{}\u2192 {}  {}\n", k_indent, bold(use_command(*finding.recommendation)),
                dim(fmt::format("({} project(s) inherit the default and are fixed by this alone)",
                                finding.inherited_projects)));
    }
    out += "\n";
    return out;
}

}  // namespace

bool fail_on_triggered(std::span<const Finding> findings, FailOn level) {
    const auto any = [&](auto test) { return std::any_of(findings.begin(), findings.end(), test); };
    // This comparison relies on Severity's enumerators being ordered from unknown up to critical,
    // so each level also fires for every severity above it.
    const auto at_least = [&](Severity lowest) {
        return any([&](const Finding& f) { return finding_highest_severity(f) >= lowest; });
    };
    switch (level) {
        case FailOn::critical:
            return at_least(Severity::critical);
        case FailOn::high:
            return at_least(Severity::high);
        case FailOn::medium:
            return at_least(Severity::medium);
        case FailOn::low:
            return at_least(Severity::low);
        case FailOn::eol:
            // Only a support state of Eol counts; EolSoon never triggers this level.
            return any([](const Finding& f) { return f.support.is<SupportState::Eol>(); });
        case FailOn::never:
            break;
    }
    return false;
}

bool has_no_security_data(const SecurityData& data) {
    return data.advisories.empty() && data.eol.empty();
}

std::string render_no_security_data(const AuditReport& report) {
    std::string out = fmt::format(
        "{} no security data available yet, and it could not be fetched.\n", yellow("warning:"));
    if (report.data_error) out += fmt::format("  {}\n", dim(*report.data_error));
    out += "  Connect to the network and run `zv audit --refresh`.\n";
    return out;
}

std::string render_audit_report(const AuditReport& report, bool all) {
    std::string out = bold("zavlin audit") + "\n";
    out += dim(fmt::format("{} projects, {} runtime versions examined \u00b7 data fetched {}",
                           report.projects_examined, report.versions_examined, report.data_age)) +
           "\n";
    if (report.data_error)
        out +=
            fmt::format("{} using cached data: {}\n", yellow("warning:"), dim(*report.data_error));
    out += "\n";
    // Only an empty list gets the check mark. A list made up only of dormant findings, without
    // `all`, prints no sections, just the hidden-count line.
    if (report.findings.empty())
        return out + fmt::format("{} nothing to act on.\n", green("\u2713"));

    std::size_t hidden = 0;
    // Starting empty guarantees the first shown finding prints a title. Because each finding is
    // compared only with the previous shown one, a priority that recurs after a different one
    // would get a second title.
    std::optional<FindingPriority> section;
    for (const Finding& finding : report.findings) {
        if (finding.priority == FindingPriority::dormant && !all) {
            ++hidden;
            continue;
        }
        if (section != finding.priority) {
            section = finding.priority;
            out += bold(section_title(finding.priority)) + "\n";
        }
        out += render_finding(finding);
    }
    if (hidden > 0)
        out += dim(fmt::format(
                   "{} informational finding(s) hidden \u2014 show them with `zv audit --all`",
                   hidden)) +
               "\n";
    return out;
}

std::string audit_footnotes_text(std::span<const RuntimeKind> without_advisory_source) {
    std::string out;
    for (const RuntimeKind kind : without_advisory_source)
        out += fmt::format(
            "{} no public advisory database exists for {}. Its end-of-life status is reported, "
            "but \"no findings\" is not the same as \"no vulnerabilities\".\n",
            yellow("note:"), runtime_kind_name(kind));
    out += dim("zavlin audit examines the runtime, not your dependency tree. It does not replace "
               "`npm audit`.") +
           "\n";
    return out;
}

void print_audit_footnotes(std::span<const RuntimeKind> without_advisory_source) {
    print_out(audit_footnotes_text(without_advisory_source));
}

ExitStatus audit_exit_status(const AuditReport& report, const SecurityData& data,
                             const Audit& args) {
    // Without data, the human report always exits 1, even with never. JSON with never falls
    // through to fail_on_triggered, which returns 0 for never.
    if (has_no_security_data(data)) {
        // Nothing was checked: a gate asking for any level must not pass.
        if (!args.json || args.fail_on != FailOn::never) return 1;
    }
    return fail_on_triggered(report.findings, args.fail_on) ? 1 : 0;
}

CommandResult run_audit(const Audit& args) {
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    const AuditRefresh refresh = args.refresh ? AuditRefresh::always : AuditRefresh::when_stale;
    // The audit is run for the current UTC day with the activity window that decides which
    // projects count as active.
    auto audit = run_security_audit(*context, k_activity_window_days, today_utc(), refresh);
    if (!audit) return CliError(audit.error());
    const AuditReport& report = audit->report;

    if (args.json) {
        auto text = json_document_text(report, "audit report");
        // The JSON serialization error is moved out and returned as the command result.
        if (!text) return std::move(text).error();
        print_out(*text);
    } else if (has_no_security_data(audit->data)) {
        print_out(render_no_security_data(report));
    } else {
        print_out(render_audit_report(report, args.all));
        print_audit_footnotes(report.without_advisory_source);
    }
    // The exit status is computed after printing, so the output appears even when the process
    // fails.
    return audit_exit_status(report, audit->data, args);
}

}  // namespace zavlin
