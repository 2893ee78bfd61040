/*
 * Renders and runs the doctor command. It opens the core context, computes the setup status,
 * builds the report of checks, and then prints the report as text or JSON. The exit status is 1
 * whenever the report counts a problem, whichever form is printed.
 */
#include "cmd/setup/doctor.hpp"

#include <fmt/format.h>

#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

std::string render_doctor(const DoctorReport& report) {
    std::string out = fmt::format("{}\n\n", bold("zavlin doctor"));
    for (const Check& check : report.checks) {
        // Each check gets a green tick or a red cross. Indented lines follow it: the detail only
        // when it is non-empty, and the fix only when one is present.
        const std::string mark = check.ok ? green("\u2713") : red("\u2717");
        out += fmt::format("{} {}\n", mark, check.label);
        if (!check.detail.empty()) out += fmt::format("    {}\n", dim(display_text(check.detail)));
        if (check.fix) out += fmt::format("    {} {}\n", dim("fix:"), bold(*check.fix));
    }
    out += "\n";
    if (report.problems == 0) {
        out += fmt::format("{} everything looks right.\n", green("ok"));
    } else {
        out += fmt::format("{} {} problem(s) found.\n", red("\u2717"), report.problems);
    }
    return out;
}

CommandResult run_doctor(const Doctor& args) {
    auto context = open_core_context();
    if (!context) return context.error();
    auto status = compute_setup_status(context->home);
    if (!status) return status.error();
    auto report = build_doctor_report(*context, *status);
    if (!report) return report.error();

    if (args.json) {
        auto text = json_document_text(*report, "the doctor report");
        if (!text) return std::move(text).error();
        print_out(*text);
    } else {
        print_out(render_doctor(*report));
    }
    return report->problems > 0 ? ExitStatus{1} : ExitStatus{0};
}

}  // namespace zavlin
