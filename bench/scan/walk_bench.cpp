// Walks the given roots with the project scan's walker settings and does the scan's per-folder
// work (marker checks, reading package.json, workspace members), then prints how many folders
// and projects it saw. Used by run.sh to time the walk apart from the rest of `zv scan`. With
// --walk-only the visitor only counts folders, which times the walker alone.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "util/dir_walker.hpp"
#include "workflow/project_walk.hpp"

namespace {

namespace fs = std::filesystem;

}  // namespace

int main(int argc, char** argv) {
    const bool walk_only = argc > 1 && std::string_view(argv[1]) == "--walk-only";
    const int first_root = walk_only ? 2 : 1;
    if (argc <= first_root) {
        std::fprintf(stderr, "usage: walk_bench [--walk-only] ROOT...\n");
        return 2;
    }
    const std::vector<fs::path> roots(argv + first_root, argv + argc);

    zavlin::WalkOptions options;
    options.git_ignore = true;

    if (walk_only) {
        options.skip_names.assign(zavlin::k_scan_skip_names.begin(),
                                  zavlin::k_scan_skip_names.end());
        std::atomic<std::uint64_t> visited{0};
        const auto report =
            zavlin::walk_dirs(roots, options, {}, [&](const zavlin::WalkEntry& entry) {
                if (entry.is_dir()) ++visited;
            });
        std::printf("%llu folders, %zu errors\n", static_cast<unsigned long long>(visited.load()),
                    report.errors.size());
        return 0;
    }

    const auto walk = zavlin::walk_projects(roots, options);
    if (!walk) {
        std::fprintf(stderr, "%s\n", walk.error().message().c_str());
        return 1;
    }
    std::printf("%llu folders, %zu projects\n", static_cast<unsigned long long>(walk->visited),
                walk->found.size());
    return 0;
}
