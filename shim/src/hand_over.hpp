#pragma once
// The two ways the launcher ends well: replacing itself with the resolved executable, or
// handing the command to the installed command-line tool.

#include <optional>
#include <string>
#include <string_view>

namespace zavlin::shim {

// The launcher's own command line and what it found out about itself.
struct Invocation {
    int argc = 0;
    char** argv = nullptr;
    bool debug = false;
    std::string tool;
    std::string home;
};

// Replaces the process with `path`, argv[0] = path, then the launcher's arguments unchanged.
// When `path` no longer names a file (ENOENT, ENOTDIR) the cache is out of date: the slow path
// with `header_cli` follows. Any other failure ends through shim_fatal.
[[noreturn]] void exec_resolved(const Invocation& call, std::string_view path,
                                std::optional<std::string_view> header_cli);

// The slow path: marks the cache stale, then runs `<cli> __exec <tool> -- <arguments…>` with the
// header's CLI path when it names a regular file, else <home>/libexec/zavlin; never PATH.
[[noreturn]] void exec_via_cli(const Invocation& call, std::optional<std::string_view> header_cli);

}  // namespace zavlin::shim
