// Times the rehash over N generated projects, each with a couple of version files resolving to
// an installed version. Prints the time per project for each N so growth can be read off.
//
//   rehash_bench [N...]      (default: 100 1000 10000)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/home.hpp"
#include "workflow/rehash.hpp"

namespace fs = std::filesystem;
using namespace zavlin;

namespace {

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

double time_rehash(std::size_t count) {
    std::string pattern = (fs::temp_directory_path() / "zavlin-bench-rehash-XXXXXX").native();
    const fs::path root = ::mkdtemp(pattern.data());
    CoreContext context;
    context.home = root / "zhome";
    context.user_home = root / "user";
    for (const char* version : {"18.20.0", "20.11.0", "22.11.0"})
        for (const char* command : {"node", "npm", "npx", "corepack"})
            write(version_dir(context.home, RuntimeKind::node, version) / "bin" / command,
                  "#!/bin/sh\n");
    write(version_dir(context.home, RuntimeKind::pnpm, "9.1.0") / "bin" / "pnpm", "#!/bin/sh\n");

    ProjectRegistry registry;
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path project = context.user_home / "code" / ("group" + std::to_string(i / 100)) /
                                 ("p" + std::to_string(i));
        write(project / ".nvmrc", i % 2 ? "20\n" : "lts\n");
        write(project / "package.json", R"({"packageManager":"pnpm@9.1.0"})");
        ProjectRecord record;
        record.path = project;
        record.name = project.filename().native();
        registry.projects.push_back(std::move(record));
    }
    if (!save_registry(context.home, registry)) std::abort();

    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const auto summary = rebuild_shim_db(context);
        const auto stop = std::chrono::steady_clock::now();
        if (!summary || summary->entries != count + 1) {
            std::fprintf(stderr, "rehash failed\n");
            std::abort();
        }
        runs.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    fs::remove_all(root);
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::stoul(argv[i]));
    if (counts.empty()) counts = {100, 1000, 10000};
    std::printf("%10s %12s %16s\n", "projects", "median ms", "us per project");
    for (std::size_t n : counts) {
        const double ms = time_rehash(n);
        std::printf("%10zu %12.2f %16.2f\n", n, ms, ms * 1000.0 / static_cast<double>(n));
    }
}
