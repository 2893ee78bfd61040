// Walks the given roots with the project scan's walker settings and does the scan's per-folder
// work (marker checks, reading package.json), then prints how many folders and projects it saw.
// Used by run.sh to time the walk against find(1). With --walk-only the visitor only counts
// folders, which times the walker alone.

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/dir_walker.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 9> k_markers = {
    "package.json", "deno.json",     "deno.jsonc",   "bunfig.toml",   ".zavlinrc",
    ".nvmrc",       ".node-version", ".bun-version", ".tool-versions"};

bool has_marker(const fs::path& dir) {
    struct stat st {};
    for (const char* marker : k_markers) {
        if (::stat((dir / marker).c_str(), &st) == 0) return true;
    }
    return false;
}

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
    options.skip_names = {"node_modules", ".git",   "dist",    "build",  ".next",  ".nuxt",
                          "target",       "vendor", "Library", ".Trash", ".cache", "coverage"};

    std::atomic<std::uint64_t> visited{0};
    std::mutex found_mutex;
    std::vector<std::pair<fs::path, std::string>> found;
    const auto report = zavlin::walk_dirs(roots, options, {}, [&](const zavlin::WalkEntry& entry) {
        if (!entry.is_dir()) return;
        ++visited;
        if (walk_only || !has_marker(entry.path)) return;
        std::string text;
        if (std::FILE* file = std::fopen((entry.path / "package.json").c_str(), "rb")) {
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
            std::fclose(file);
        }
        std::lock_guard lock(found_mutex);
        found.emplace_back(entry.path, std::move(text));
    });
    std::printf("%llu folders, %zu projects, %zu errors\n",
                static_cast<unsigned long long>(visited.load()), found.size(),
                report.errors.size());
    return 0;
}
