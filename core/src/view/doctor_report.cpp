#include "view/doctor_report.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "model/home.hpp"
#include "model/installed.hpp"
#include "model/registry.hpp"
#include "model/runtime_kind.hpp"
#include "shimdb/read.hpp"
#include "util/path_compare.hpp"
#include "util/path_list.hpp"
#include "util/path_text.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view k_fix_setup = "zavlin setup";
constexpr std::string_view k_fix_rehash = "zv rehash";

bool is_directory_following_links(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_following_links(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Appends a check whose detail depends on the outcome; the fix is kept only when it failed.
void push_outcome(std::vector<Check>& checks, std::string_view id, bool ok, std::string_view label,
                  std::string passing, std::string failing,
                  std::optional<std::string_view> fix = std::nullopt) {
    push_check(checks, id, ok, label, ok ? std::move(passing) : std::move(failing),
               ok ? std::nullopt : fix);
}

std::optional<std::string_view> path_variable() {
    const char* value = std::getenv("PATH");
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

// "kind@version" of each installed version whose folder of executables is gone, in inventory
// order.
std::vector<std::string> broken_installs(const std::vector<InstalledRuntime>& installed) {
    std::vector<std::string> broken;
    for (const InstalledRuntime& runtime : installed) {
        if (is_directory_following_links(runtime.bin)) continue;
        broken.push_back(fmt::format("{}@{}", runtime_kind_name(runtime.kind),
                                     version_to_string(runtime.version)));
    }
    return broken;
}

}  // namespace

std::optional<fs::path> node_ahead_of(const fs::path& bin_dir,
                                      std::optional<std::string_view> path_list) {
    if (!path_list) return std::nullopt;
    for (const std::string_view entry : split_path_list(*path_list)) {
        const fs::path folder(entry);
        if (same_path(folder, bin_dir)) return std::nullopt;
        fs::path node = folder / "node";
        if (is_regular_following_links(node)) return node;
    }
    return std::nullopt;
}

Result<DoctorReport> build_doctor_report(const CoreContext& context, const SetupStatus& status) {
    const fs::path& home = context.home;
    const fs::path bin_dir = shims_dir(home);
    DoctorReport report;
    auto& checks = report.checks;

    // The home folder itself.
    const std::string home_text = path_to_text(home);
    push_check(checks, "home", is_directory_following_links(home), "zavlin home exists", home_text,
               std::nullopt);

    // The wiring, as the setup status saw it.
    push_outcome(checks, "shims", status.shims_installed, "shims are installed",
                 fmt::format("{} shims in {}", sorted_managed_commands().size(),
                             path_to_text(status.bin_dir)),
                 "nothing resolves through zavlin until they are", k_fix_setup);
    const std::string rc_text = path_to_text(status.rc_file);
    push_outcome(checks, "shell", status.configured, "your shell config puts zavlin on PATH",
                 rc_text, fmt::format("{} has no zavlin block", rc_text), k_fix_setup);
    push_outcome(checks, "path", status.on_path, "this process has ~/.zavlin/bin on PATH", "",
                 "open a new terminal; a GUI app never sees your shell's PATH");

    // Another node found on PATH before the shims.
    const auto shadow = node_ahead_of(bin_dir, path_variable());
    push_outcome(checks, "shadow", !shadow, "no other node is ahead of zavlin on PATH", "",
                 shadow ? fmt::format("{} would win instead", path_to_text(*shadow)) : "");

    // The resolution cache.
    const auto db = read_shim_db(shim_db_path(home));
    push_outcome(
        checks, "shim-db", db.has_value(), "shim.db is readable",
        db ? fmt::format("{} entries, generation {}", db->entries.size(), db->generation) : "",
        db ? "" : db.error().message(), k_fix_rehash);
    push_outcome(checks, "cache", !status.stale_cache, "shim.db is up to date", "",
                 "a shim took the slow path", k_fix_rehash);

    // Installed versions whose executables are gone; the inventory must be readable.
    auto installed = list_all_installed(home);
    if (!installed) return std::move(installed).error();
    const std::vector<std::string> broken = broken_installs(*installed);
    push_outcome(checks, "runtimes", broken.empty(), "installed runtimes are intact",
                 fmt::format("{} installed", installed->size()),
                 fmt::format("broken: {}", fmt::join(broken, ", ")));

    // Registered projects whose folder is gone; the registry must load.
    auto registry = load_registry(home);
    if (!registry) return std::move(registry).error();
    std::size_t missing = 0;
    for (const ProjectRecord& project : registry->projects) {
        if (!is_directory_following_links(project.path)) ++missing;
    }
    push_outcome(checks, "projects", missing == 0, "registered projects still exist",
                 fmt::format("{} registered", registry->projects.size()),
                 fmt::format("{} no longer exist", missing), k_fix_rehash);

    for (const Check& check : checks) {
        if (!check.ok) ++report.problems;
    }
    return report;
}

}  // namespace zavlin
