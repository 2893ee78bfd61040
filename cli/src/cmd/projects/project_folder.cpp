#include "cmd/projects/project_folder.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include "model/registry.hpp"
#include "model/version_file.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "util/ancestors.hpp"
#include "workflow/scan.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// Any kind of file counts, as long as its status can be read through links.
bool holds_version_file(const fs::path& folder) {
    for (std::string_view name : k_version_file_names) {
        struct ::stat status {};
        if (::stat((folder / name).c_str(), &status) == 0) return true;
    }
    return false;
}

}  // namespace

std::optional<fs::path> nearest_project_folder(const fs::path& dir, const WalkStop& user_home) {
    for (const fs::path& folder : ancestors(dir)) {
        if (holds_version_file(folder)) return folder;
        if (user_home.is(folder)) return std::nullopt;
    }
    return std::nullopt;
}

Result<void> register_project_folder(const fs::path& home, const fs::path& folder) {
    if (!is_registrable(folder)) return {};
    auto registry = load_registry(home);
    if (!registry) return std::move(registry).error();
    if (find_project_by_path(registry->projects, folder) != nullptr) return {};
    // Registering only speeds up later calls: the tool runs without it, so a lock that is busy or
    // fails, or a save that fails, is ignored.
    const auto add = [&](ProjectRegistry& stored) -> Result<SaveChoice> {
        if (find_project_by_path(stored.projects, folder) != nullptr) return SaveChoice::keep;
        upsert_project(stored.projects, new_project_record(folder));
        return SaveChoice::save;
    };
    (void)update_registry(home, add, LockWait::skip_when_busy);
    return {};
}

void warn_not_registered(const fs::path& folder) {
    print_err(fmt::format("{} {}\n", yellow("warning:"), skipped_project_warning(folder)));
}

}  // namespace zavlin
