#pragma once
// DoctorReport: the nine health checks of a home folder (home, shims, shell, path, shadow,
// shim-db, cache, runtimes, projects), in that order.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "login_shell/setup_status.hpp"
#include "util/json_record.hpp"
#include "view/check.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

struct DoctorReport {
    std::vector<Check> checks;
    std::uint64_t problems = 0;  // checks whose ok is false

    bool operator==(const DoctorReport&) const = default;
};

// The report for the context's home folder and its setup status. Missing or corrupt files only
// fail their check; fails only when the installed versions cannot be listed or the project
// registry cannot be loaded.
Result<DoctorReport> build_doctor_report(const CoreContext& context, const SetupStatus& status);

// The first `node` that a search of the PATH value `path_list` finds before reaching `bin_dir`:
// the entry joined with "node" when that is a regular file (links followed). None when `bin_dir`
// comes first, nothing is found, or `path_list` is none (PATH unset).
std::optional<std::filesystem::path> node_ahead_of(const std::filesystem::path& bin_dir,
                                                   std::optional<std::string_view> path_list);

template <>
struct JsonRecord<DoctorReport> {
    static constexpr std::string_view name = "DoctorReport";
    static constexpr auto fields = std::tuple{
        json_field("checks", &DoctorReport::checks),
        json_field("problems", &DoctorReport::problems),
    };
};

}  // namespace zavlin
