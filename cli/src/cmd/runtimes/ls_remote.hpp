#pragma once
// `zv ls-remote RUNTIME`: the releases a family's publisher offers, newest first, limited to the
// newest few unless a line or `--all` is asked for.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/runtime_kind.hpp"
#include "ui/cli_error.hpp"
#include "view/remote_version_view.hpp"

namespace zavlin {

// The arguments of `ls-remote`.
struct LsRemote {
    std::string runtime;
    bool lts = false;
    std::optional<std::string> line;
    bool all = false;
    std::size_t limit = 20;
    bool json = false;
    bool operator==(const LsRemote&) const = default;
};

// The line `--line` asks for: every trailing ".x" removed, then ".x" ("18" and "18.x" give
// "18.x").
std::string wanted_line(std::string_view value);

// The views to print, in release order: LTS ones only with `lts`, the wanted line's only when
// one is given; at most `limit` unless a line or `all` is given.
std::vector<RemoteVersionView> select_remote_views(std::span<const RemoteVersionView> views,
                                                   const LsRemote& args);

// The human listing of `shown` out of `all_views`: the table and its legend with the truncation
// note, or the "no releases" line.
std::string render_remote(RuntimeKind kind, std::span<const RemoteVersionView> all_views,
                          std::span<const RemoteVersionView> shown, const LsRemote& args);

// Reads the release index (cached for an hour) and the cached security data; exit 0.
CommandResult run_ls_remote(const LsRemote& args);

}  // namespace zavlin
