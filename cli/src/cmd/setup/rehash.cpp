/*
 * Runs the rehash command: opens the core context, rebuilds shim.db, and prints the entries, tool
 * paths, bytes and path. A dim note follows when registered projects were dropped. Errors return
 * before anything is printed.
 */
#include "cmd/setup/rehash.hpp"

#include <fmt/format.h>

#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

std::string render_rehash(const RehashSummary& summary) {
    std::string out =
        fmt::format("{} {} entries, {} tool paths, {} bytes \u2192 {}\n", green("rebuilt"),
                    summary.entries, summary.tool_paths, summary.bytes, display_path(summary.path));
    // With no dropped projects, the summary is a single line.
    if (summary.dropped > 0) {
        out += "  " +
               dim(fmt::format("{} registered project(s) no longer exist and were dropped",
                               summary.dropped)) +
               "\n";
    }
    return out;
}

CommandResult run_rehash(const Rehash&) {
    auto context = open_core_context();
    if (!context) return context.error();
    auto summary = rebuild_shim_db(*context);
    if (!summary) return summary.error();
    print_out(render_rehash(*summary));
    return ExitStatus{0};
}

}  // namespace zavlin
