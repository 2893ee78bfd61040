#include "run_shim.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include "cache_image.hpp"
#include "executable_path.hpp"
#include "freshness.hpp"
#include "hand_over.hpp"
#include "invocation.hpp"
#include "lexical_path.hpp"
#include "output.hpp"
#include "util/utf8.hpp"

namespace zavlin::shim {
namespace {

// The entry that applies to `cwd`, and where version files stop mattering for it.
struct ChosenEntry {
    FoundEntry entry;
    SearchStop stop;
};

// Whether `home` names the folder a cache recorded as `written` with its real path `real`, by
// their texts alone.
bool names_home(std::string_view home, std::string_view written, std::string_view real) {
    return same_path(home, written) || same_path(home, real);
}

// The nearest folder with an entry, else the global defaults. Nothing means the slow path.
// `user_home` is where resolution stops (unset without $HOME).
std::optional<ChosenEntry> choose_entry(const CacheImage& cache, const Invocation& call,
                                        const std::string& cwd,
                                        const std::optional<SearchStop>& user_home) {
    for (std::optional<std::string> dir{cwd}; dir; dir = parent_folder(*dir)) {
        // Entries are keyed by UTF-8 text: a name that is not UTF-8 has none, and its mended
        // text could name another folder. The slow path resolves such a folder by its bytes.
        if (is_valid_utf8(*dir)) {
            if (const auto entry = cache.lookup_entry(*dir)) {
                trace(call.debug, "cache hit for " + *dir);
                // The entry's own version files are its stamps.
                return ChosenEntry{*entry, {*dir, *dir, StopFolder::excluded}};
            }
        }
        // Resolution reads no folder above the user's home for the folders inside it, so no
        // entry above it answers there.
        if (user_home && user_home->is(*dir)) break;
    }
    const auto defaults = cache.lookup_entry("");
    if (!defaults) return std::nullopt;
    trace(call.debug, "no project entry, using global defaults");
    // A version file in the user's home folder decides for the folders below it, as resolution
    // reads the home too; the global defaults hold only where no folder up to and including it
    // declares anything. Without $HOME, the zavlin home is where the search stops.
    const std::string zavlin_home = lexical_text(call.home);
    SearchStop stop = user_home.value_or(SearchStop{zavlin_home, zavlin_home});
    stop.folder = StopFolder::included;
    return ChosenEntry{*defaults, std::move(stop)};
}

// Every watched file as recorded. Traces the first one that changed.
bool stamps_hold(const CacheImage& cache, const Invocation& call, const ShimDbEntry& entry) {
    const auto stamps = cache.stamps(entry);
    if (!stamps) return false;
    for (const Stamp& stamp : *stamps) {
        if (!stamp_unchanged(stamp.path, stamp.mtime_ns, stamp.size)) {
            trace(call.debug, std::string(stamp.path) + " changed since the cache was built");
            return false;
        }
    }
    return true;
}

}  // namespace

void run_shim(int argc, char** argv) {
    Invocation call{argc, argv, debug_flag(), {}, {}};

    // The tool: argv[0]'s name, else the name the executable was started under.
    const auto started_in = system_working_directory();
    std::optional<std::string> exe = executable_path();
    if (exe) exe = absolute_executable_path(*exe, started_in);
    std::optional<std::string> tool = argc > 0 && argv[0] ? tool_name_from(argv[0]) : std::nullopt;
    if (!tool && exe) tool = tool_name_from(*exe);
    if (!tool)
        shim_fatal(
            "zavlin-shim was invoked directly.\nIt stands in for a command such as `node`; run "
            "that command instead, or `zavlin setup` to install the shims.");
    call.tool = std::move(*tool);

    // The home: $ZAVLIN_HOME, else two levels above the executable.
    auto home = find_home(exe);
    if (!home)
        shim_fatal("could not locate ~/.zavlin (set ZAVLIN_HOME, or run `zavlin setup` again).");
    call.home = std::move(*home);

    // Where we are; a deleted folder starts the walk at the root.
    const std::string cwd = started_in.value_or("/");
    trace(call.debug, "tool=" + call.tool);
    trace(call.debug, "home=" + utf8_lossy(call.home));
    trace(call.debug, "cwd=" + utf8_lossy(cwd));

    // The cache, whole; without a usable one even its CLI path is not trusted.
    const auto cache = CacheImage::load(join_path(call.home, "shim.db"));
    if (!cache) {
        trace(call.debug, "no usable shim.db, taking the slow path");
        exec_via_cli(call, std::nullopt);
    }

    // The cache answers only for the homes it was built for. Under another zavlin home (a copy)
    // its executables, its watched config.json and its CLI are the other home's; under another
    // $HOME (a job's own, sudo's) its entries stopped at another folder. Texts are compared, so
    // this costs no system call: the real paths were resolved when the cache was built.
    const auto built_for = cache->built_for();
    if (!built_for || !names_home(call.home, built_for->zavlin_home, built_for->zavlin_home_real)) {
        trace(call.debug, "shim.db was built for another zavlin home; slow path");
        exec_via_cli(call, std::nullopt);
    }
    std::optional<SearchStop> user_home;
    if (const char* home_env = std::getenv("HOME"); home_env && *home_env) {
        // A relative $HOME names a folder by the working folder of whoever reads it: the real
        // path a rebuild recorded for it was worked out from another folder than this one, where
        // the tool works it out afresh. The tool decides.
        if (*home_env != '/') {
            trace(call.debug, "HOME is not an absolute path; slow path");
            exec_via_cli(call, cache->cli_path());
        }
        if (!names_home(home_env, built_for->user_home, built_for->user_home_real)) {
            trace(call.debug, "shim.db was built for another HOME; slow path");
            exec_via_cli(call, cache->cli_path());
        }
        // The home as $HOME writes it, and by its real path, which is how a working folder
        // below a home reached through a link meets it.
        user_home = SearchStop{lexical_text(home_env), lexical_text(built_for->user_home_real)};
    }

    // The entry that applies, whole, and checked for version files added below it.
    const auto chosen = choose_entry(*cache, call, cwd, user_home);
    if (!chosen) exec_via_cli(call, cache->cli_path());
    if (!cache->runs_are_sound(chosen->entry)) {
        trace(call.debug, "the cached entry is damaged; slow path");
        exec_via_cli(call, cache->cli_path());
    }
    if (config_file_between(cwd, chosen->stop)) {
        trace(call.debug, "a config file exists below the cached entry; slow path");
        exec_via_cli(call, cache->cli_path());
    }

    // Watched files unchanged.
    if (!stamps_hold(*cache, call, chosen->entry.record)) exec_via_cli(call, cache->cli_path());

    // The answer, and the exec; an executable that has gone sends the call to the slow path.
    const auto path = cache->find_tool(chosen->entry.record, call.tool);
    if (!path) {
        trace(call.debug, "the cached entry has no answer for `" + call.tool + "`");
        exec_via_cli(call, cache->cli_path());
    }
    trace(call.debug, "exec " + std::string(*path));
    exec_resolved(call, *path, cache->cli_path());
}

}  // namespace zavlin::shim
