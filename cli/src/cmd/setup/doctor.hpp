#pragma once
// `zavlin doctor`: nine health checks of the home folder, with the fix for each failure.

#include <string>

#include "ui/cli_error.hpp"
#include "view/doctor_report.hpp"

namespace zavlin {

// The arguments of `doctor`.
struct Doctor {
    bool json = false;
    bool operator==(const Doctor&) const = default;
};

// Prints the report, as JSON with --json. Exit 1 when a check failed, else 0.
CommandResult run_doctor(const Doctor& args);

// The report as text for people: one mark and label per check with its detail and fix, then the
// closing line.
std::string render_doctor(const DoctorReport& report);

}  // namespace zavlin
