#pragma once
// `zv install SPEC [--json]`: download, verify and install one runtime version, then rehash.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "model/installed.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `install`.
struct Install {
    std::string spec;
    bool json = false;
    bool operator==(const Install&) const = default;
};

// The result line of `install --json` (keys in ascending byte order): arch, event "done",
// is_default, path, rosetta, runtime, shim_entries, size_bytes, version.
nlohmann::json install_done_object(const InstalledRuntime& installed, bool is_default,
                                   std::uint64_t size_bytes, std::uint64_t shim_entries);

// Resolves the spec ("could not resolve {spec}" on failure), installs it with a progress bar
// on standard error or, with --json, JSON progress lines on standard output ("installing {kind}
// v{version}" on failure), measures the new folder, rehashes and reports. Exit 0.
CommandResult run_install(const Install& args);

}  // namespace zavlin
