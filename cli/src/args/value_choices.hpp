#pragma once
// The argument record of every subcommand, and the two enumerated value types.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "args/arg_parser.hpp"
#include "args/arg_reader.hpp"

namespace zavlin {

// `scan --format`.
enum class OutputFormat { table, json, csv };
inline constexpr std::array<ChoiceDef, 3> k_output_format_choices = {
    {{"table"}, {"json"}, {"csv"}}};

// `audit --fail-on`: the lowest level that makes the audit fail.
enum class FailOn { critical, high, medium, low, eol, never };
inline constexpr std::array<ChoiceDef, 6> k_fail_on_choices = {{
    {"critical"},
    {"high"},
    {"medium"},
    {"low"},
    {"eol", "Any version that no longer receives security patches"},
    {"never", "Never fail"},
}};

// The text of a value ("csv", "eol").
std::string_view output_format_text(OutputFormat format);
std::string_view fail_on_text(FailOn level);
// The value whose text is exactly `text`; nothing otherwise.
std::optional<OutputFormat> parse_output_format(std::string_view text);
std::optional<FailOn> parse_fail_on(std::string_view text);

// Each record reads its values back from a parsed command line with `read`.

struct Install {
    std::string spec;
    bool json = false;
    static Install read(ArgReader& r);
    bool operator==(const Install&) const = default;
};

struct Uninstall {
    std::string spec;
    static Uninstall read(ArgReader& r);
    bool operator==(const Uninstall&) const = default;
};

struct Ls {
    bool all = false;
    bool unused = false;
    bool json = false;
    static Ls read(ArgReader& r);
    bool operator==(const Ls&) const = default;
};

struct LsRemote {
    std::string runtime;
    bool lts = false;
    std::optional<std::string> line;
    bool all = false;
    std::size_t limit = 20;
    bool json = false;
    static LsRemote read(ArgReader& r);
    bool operator==(const LsRemote&) const = default;
};

struct Use {
    std::string spec;
    static Use read(ArgReader& r);
    bool operator==(const Use&) const = default;
};

struct Pin {
    std::vector<std::string> specs;
    std::optional<std::filesystem::path> dir;
    static Pin read(ArgReader& r);
    bool operator==(const Pin&) const = default;
};

struct Unpin {
    std::vector<std::string> runtimes;
    std::optional<std::filesystem::path> dir;
    static Unpin read(ArgReader& r);
    bool operator==(const Unpin&) const = default;
};

struct Which {
    std::string executable;
    std::optional<std::filesystem::path> dir;
    static Which read(ArgReader& r);
    bool operator==(const Which&) const = default;
};

struct Current {
    std::optional<std::filesystem::path> dir;
    bool all = false;
    bool json = false;
    static Current read(ArgReader& r);
    bool operator==(const Current&) const = default;
};

struct Setup {
    std::optional<std::string> shell;
    bool no_rc = false;
    bool no_runtime = false;
    bool dry_run = false;
    bool json = false;
    static Setup read(ArgReader& r);
    bool operator==(const Setup&) const = default;
};

struct UninstallShell {
    std::optional<std::string> shell;
    static UninstallShell read(ArgReader& r);
    bool operator==(const UninstallShell&) const = default;
};

struct Scan {
    std::vector<std::filesystem::path> roots;
    OutputFormat format = OutputFormat::table;
    bool json = false;
    bool sizes = false;
    bool hidden = false;
    std::optional<std::size_t> max_depth;
    std::vector<std::filesystem::path> excludes;
    static Scan read(ArgReader& r);
    bool operator==(const Scan&) const = default;
};

struct Ignore {
    std::vector<std::filesystem::path> paths;
    bool list = false;
    bool json = false;
    bool clear = false;
    static Ignore read(ArgReader& r);
    bool operator==(const Ignore&) const = default;
};

struct Unignore {
    std::vector<std::filesystem::path> paths;
    static Unignore read(ArgReader& r);
    bool operator==(const Unignore&) const = default;
};

struct Audit {
    FailOn fail_on = FailOn::never;
    bool json = false;
    bool refresh = false;
    bool all = false;
    static Audit read(ArgReader& r);
    bool operator==(const Audit&) const = default;
};

struct Rehash {
    static Rehash read(ArgReader& r);
    bool operator==(const Rehash&) const = default;
};

struct Doctor {
    bool json = false;
    static Doctor read(ArgReader& r);
    bool operator==(const Doctor&) const = default;
};

struct Status {
    bool json = false;
    static Status read(ArgReader& r);
    bool operator==(const Status&) const = default;
};

struct Projects {
    bool json = false;
    static Projects read(ArgReader& r);
    bool operator==(const Projects&) const = default;
};

struct Dashboard {
    static Dashboard read(ArgReader& r);
    bool operator==(const Dashboard&) const = default;
};

struct Commands {
    bool json = false;
    static Commands read(ArgReader& r);
    bool operator==(const Commands&) const = default;
};

// `__exec`: the launcher's hand-over. `args` are the user's words byte for byte.
struct Exec {
    std::string executable;
    std::vector<std::string> args;
    static Exec read(ArgReader& r);
    bool operator==(const Exec&) const = default;
};

// The chosen subcommand with its values, alternatives in dispatch order.
using Subcommand = std::variant<Install, Uninstall, Ls, LsRemote, Use, Pin, Unpin, Which, Current,
                                Setup, UninstallShell, Scan, Ignore, Unignore, Audit, Rehash,
                                Doctor, Status, Projects, Dashboard, Commands, Exec>;

// The parsed command line.
struct Cli {
    Subcommand command;
    bool operator==(const Cli&) const = default;
};

}  // namespace zavlin
