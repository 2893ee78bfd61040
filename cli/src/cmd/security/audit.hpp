#pragma once
// `zv audit`: the security audit for people (grouped by urgency, with advisories, affected
// projects and the fixing command) or as JSON, failing the process at a chosen level.

#include <span>
#include <string>

#include "args/value_choices.hpp"
#include "security/audit_report.hpp"
#include "security/security_data.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `audit`.
struct Audit {
    FailOn fail_on = FailOn::never;
    bool json = false;
    bool refresh = false;
    bool all = false;
    bool operator==(const Audit&) const = default;
};

// Whether some finding (dormant ones included) reaches `level`: its highest advisory severity
// for critical to low (unknown never counts), its support state for eol; never for never.
bool fail_on_triggered(std::span<const Finding> findings, FailOn level);

// Whether the data holds neither advisories nor end-of-life schedules.
bool has_no_security_data(const SecurityData& data);

// The warning printed instead of the report when there is no security data.
std::string render_no_security_data(const AuditReport& report);

// The human report: header, data line and the findings by section (dormant ones only with
// `all`), without the closing notes.
std::string render_audit_report(const AuditReport& report, bool all);

// The closing notes: one per kind without an advisory source, then what the audit does not
// examine.
std::string audit_footnotes_text(std::span<const RuntimeKind> without_advisory_source);
// Prints audit_footnotes_text on standard output.
void print_audit_footnotes(std::span<const RuntimeKind> without_advisory_source);

// The exit status of an audit: 1 when the level is met; also 1 when there is no security data
// and the human report is printed, or the JSON form is asked to fail at any level.
ExitStatus audit_exit_status(const AuditReport& report, const SecurityData& data,
                             const Audit& args);

// Runs the audit (fetching fresh data with `--refresh` or when stale) and prints it.
CommandResult run_audit(const Audit& args);

}  // namespace zavlin
