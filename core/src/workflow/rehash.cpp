#include "workflow/rehash.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include "error/try.hpp"
#include "model/home.hpp"
#include "shimdb/layout.hpp"
#include "util/ancestors.hpp"
#include "util/file_descriptor.hpp"
#include "util/join_path.hpp"
#include "util/parallel_for.hpp"
#include "util/path_compare.hpp"
#include "util/path_text.hpp"
#include "util/read_file.hpp"
#include "util/real_path.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// The fewest projects one thread takes at a time: neighbours mostly share their parent folder,
// whose real path each run looks up once.
constexpr std::size_t k_rehash_run_length = 64;

// The folder part of a file's path text, as parent_path() names it when compared component by
// component: "/a/b" for "/a/b/.nvmrc", "/" for "/.nvmrc", "" for a bare name.
std::string_view folder_text(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string_view::npos) return {};
    return slash == 0 ? file.substr(0, 1) : file.substr(0, slash);
}

// The number of components of a path text, as path_components counts them: no empty and no "."
// ones.
std::size_t component_count(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t slash = text.find('/');
        const std::string_view piece = text.substr(0, slash);
        if (!piece.empty() && piece != ".") ++count;
        text.remove_prefix(slash == std::string_view::npos ? text.size() : slash + 1);
    }
    return count;
}

// The positions of k_version_file_names in byte order of the names.
const std::array<std::size_t, std::size(k_version_file_names)>& names_in_byte_order() {
    static const auto order = [] {
        std::array<std::size_t, std::size(k_version_file_names)> out{};
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
        std::sort(out.begin(), out.end(), [](std::size_t a, std::size_t b) {
            return k_version_file_names[a] < k_version_file_names[b];
        });
        return out;
    }();
    return order;
}

// The stamps of the six version files of the walk's folders 0 to `last`, in path order; the
// error of a file whose read failed.
//
// Path order compares component by component, so a folder's files and everything below its
// child on the walk sort by the file names against that child's name, and the whole is: the
// files of the last folder that sort before its child's name, those of the next folder down
// likewise, and so on; all files of the first folder; then the files after the child's name, from
// the second folder back up to the last. Built in that order, no path is compared whole.
Result<std::vector<ShimStamp>> walk_stamps(const std::vector<fs::path>& walk, std::size_t last,
                                           VersionFileCache& files, const WalkStop& stop) {
    struct Folder {
        std::string_view child;  // the last component of the folder below on the walk
        std::array<LookedFile, std::size(k_version_file_names)> looked;
    };
    std::vector<Folder> folders(last + 1);
    for (std::size_t i = 0; i <= last; ++i) {
        auto looked = files.look(walk[i], stop);
        if (!looked) return std::move(looked).error();
        folders[i].looked = *looked;
        if (i > 0) folders[i].child = path_components(walk[i - 1]).back();
    }
    std::vector<ShimStamp> stamps;
    stamps.reserve(std::size(k_version_file_names) * (last + 1));
    const auto add = [&](std::size_t i, std::size_t name) {
        const LookedFile& looked = folders[i].looked[name];
        const FileSeen& seen = looked.seen;
        std::string path = join_path_text(walk[i].native(), k_version_file_names[name]);
        if (!seen.present) {
            stamps.push_back({std::move(path), 0, 0});
            return;
        }
        // What it declares is unknown: the launcher must never take it for unchanged.
        if (looked.unread) {
            stamps.push_back({std::move(path), 0, k_shim_db_unread_size});
            return;
        }
        stamps.push_back(
            {std::move(path), mtime_nanos(seen.mtime_seconds, seen.mtime_nanoseconds), seen.size});
    };
    // A file named as the child folder is a prefix of the paths below it, so it comes first.
    const auto before_child = [&](std::size_t i, std::size_t name) {
        return k_version_file_names[name] <= folders[i].child;
    };
    for (std::size_t i = last; i > 0; --i)
        for (std::size_t name : names_in_byte_order())
            if (before_child(i, name)) add(i, name);
    for (std::size_t name : names_in_byte_order()) add(0, name);
    for (std::size_t i = 1; i <= last; ++i)
        for (std::size_t name : names_in_byte_order())
            if (!before_child(i, name)) add(i, name);
    return stamps;
}

// Adds `stamp` to stamps in path order, unless its path is there already.
void insert_stamp(std::vector<ShimStamp>& stamps, ShimStamp stamp) {
    const auto at = std::lower_bound(stamps.begin(), stamps.end(), stamp,
                                     [](const ShimStamp& a, const ShimStamp& b) {
                                         return compare_path_texts(a.path, b.path) < 0;
                                     });
    if (at != stamps.end() && compare_path_texts(at->path, stamp.path) == 0) return;
    stamps.insert(at, std::move(stamp));
}

// Removes the elements whose flag is set, keeping the others in their order, in place; returns
// how many went.
template <class T>
std::size_t erase_marked(std::vector<T>& items, const std::vector<char>& marked) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (marked[i]) continue;
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    const std::size_t removed = items.size() - kept;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
    return removed;
}

// A registered project's folder, opened once: whether it is still a folder (or gone, rather than
// just not opened), the real path its entry goes under, and the handle its own version files are
// read through.
struct ProjectFolder {
    bool exists = false;
    bool gone = false;
    fs::path real;
    FileDescriptor handle;
};

// The real path of the folder that held the last project opened: the projects of one run are
// neighbours, mostly in one folder, which is then looked up once for all of them.
struct ParentRealPath {
    std::string parent;  // as the records write it
    std::optional<fs::path> real;
};

ProjectFolder open_project_folder(const fs::path& path, ParentRealPath& last_parent) {
    ProjectFolder folder;
    const std::string& text = path.native();
    // The system would read a path with a NUL byte only up to it; such a record is judged by that
    // shorter path but keeps its own text.
    if (text.find('\0') != std::string::npos) {
        std::error_code ec;
        folder.exists = fs::is_directory(path, ec);
        folder.gone = !folder.exists && (!ec || folder_gone_error(ec.value()));
        folder.real = path;
        return folder;
    }
    // A folder that is no symbolic link itself, named by a plain last name, really lies in its
    // parent's real folder.
    const std::size_t slash = text.rfind('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view() : std::string_view(text).substr(slash + 1);
    if (!name.empty() && name != "." && name != "..") {
        folder.handle =
            FileDescriptor(::open(text.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.handle.valid()) {
            folder.exists = true;
            const std::string_view parent =
                slash == 0 ? std::string_view("/") : std::string_view(text).substr(0, slash);
            if (parent != last_parent.parent) {
                last_parent.parent = parent;
                auto real = real_path(fs::path(last_parent.parent));
                last_parent.real = real ? std::optional<fs::path>(std::move(*real)) : std::nullopt;
            }
            if (last_parent.real) {
                folder.real = *last_parent.real / name;
                return folder;
            }
        }
    }
    // A link, or a path written otherwise: the system names the folder it reaches.
    if (!folder.handle.valid())
        folder.handle = FileDescriptor(::open(text.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    folder.exists = folder.handle.valid();
    if (!folder.exists) {
        folder.gone = folder_gone_error(errno);
        return folder;
    }
    if (auto real = path_of_open_file(folder.handle.get())) {
        folder.real = std::move(*real);
    } else {
        folder.handle.reset();
        auto resolved = real_path(path);
        folder.real = resolved ? std::move(*resolved) : path;
    }
    return folder;
}

}  // namespace

std::uint64_t mtime_nanos(std::int64_t seconds, std::int64_t nanoseconds) {
    if (seconds < 0 || nanoseconds < 0 || nanoseconds >= 1'000'000'000) return 0;
    constexpr std::uint64_t k_max = std::numeric_limits<std::uint64_t>::max();
    constexpr std::uint64_t k_per_second = 1'000'000'000u;
    const auto whole = static_cast<std::uint64_t>(seconds);
    const auto fraction = static_cast<std::uint64_t>(nanoseconds);
    // Saturate instead of wrapping: whole * 1e9 + fraction must not pass the largest u64.
    if (whole > (k_max - fraction) / k_per_second) return k_max;
    return whole * k_per_second + fraction;
}

ShimStamp stamp_file(const fs::path& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return {path, 0, 0};
    return {path, mtime_nanos(st.st_mtim.tv_sec, st.st_mtim.tv_nsec),
            static_cast<std::uint64_t>(st.st_size)};
}

namespace {

// The executables of the kinds `resolution` resolves, kind by kind.
std::vector<ShimTool> resolved_tools(const DirResolution& resolution,
                                     const InstalledExecutables& executables) {
    std::array<const std::vector<ShimTool>*, std::size(k_all_kinds)> kind_tools{};
    std::size_t kinds_with_tools = 0, tool_count = 0;
    for (const KindResolution& kind : resolution.runtimes) {
        const auto* resolved = kind.resolved();
        if (resolved == nullptr) continue;
        const auto tools = executables.find({kind.kind, resolved->version});
        if (tools != executables.end() && kinds_with_tools < kind_tools.size()) {
            kind_tools[kinds_with_tools++] = &tools->second;
            tool_count += tools->second.size();
        }
    }
    std::vector<ShimTool> out;
    out.reserve(tool_count);
    for (std::size_t k = 0; k < kinds_with_tools; ++k)
        out.insert(out.end(), kind_tools[k]->begin(), kind_tools[k]->end());
    return out;
}

}  // namespace

Result<ShimEntry> build_shim_entry(const DirResolution& resolution,
                                   const InstalledExecutables& executables,
                                   const EntryWatch& watch, VersionFileCache& files) {
    const fs::path& dir = resolution.dir;
    const std::size_t dir_depth = component_count(dir.native());
    ShimEntry entry;
    entry.tools = resolved_tools(resolution, executables);
    std::vector<ShimStamp> outside;  // declaring files that lie off the walk

    // How far up each resolved kind's declaration was found: the walk's k-th folder has k
    // components fewer than the first. A version file created in any folder up to there, or
    // earlier in the probing order in that folder, would take the kind's place.
    struct Declared {
        std::string_view folder;
        std::size_t position;
        const fs::path* file;
    };
    std::vector<Declared> declared;
    bool took_default = false;
    for (const KindResolution& kind : resolution.runtimes) {
        const auto* resolved = kind.resolved();
        if (resolved == nullptr) continue;
        if (const auto& source = resolved->declaration.source) {
            const std::string_view folder = folder_text(source->native());
            const std::size_t depth = component_count(folder);
            if (!folder.empty() && depth <= dir_depth)
                declared.push_back({folder, dir_depth - depth, &*source});
            else
                outside.push_back(stamp_file(*source));
        } else {
            took_default = true;
        }
    }

    // The walk's folders up to the farthest declaration; a default holds only while no folder of
    // the walk declares the kind, and while config.json says the same.
    std::size_t limit = 1;
    for (const Declared& d : declared) limit = std::max(limit, d.position + 1);
    const std::vector<fs::path> walk = files.walk(dir, watch.stop, took_default ? SIZE_MAX : limit);
    std::size_t farthest = took_default ? walk.size() - 1 : 0;
    for (const Declared& d : declared) {
        if (d.position < walk.size() &&
            compare_path_texts(walk[d.position].native(), d.folder) == 0)
            farthest = std::max(farthest, d.position);
        else
            outside.push_back(stamp_file(*d.file));
    }
    if (took_default) outside.push_back(stamp_file(watch.config_file));

    // The six version files of the folder itself and of the folders up to the farthest, present
    // or not, then the others, each path once, all in path order.
    auto stamps = walk_stamps(walk, farthest, files, watch.stop);
    if (!stamps) return std::move(stamps).error();
    entry.stamps = std::move(*stamps);
    for (ShimStamp& stamp : outside) insert_stamp(entry.stamps, std::move(stamp));
    return entry;
}

InstalledExecutables installed_executables(const std::vector<InstalledRuntime>& installed) {
    InstalledExecutables executables;
    for (const InstalledRuntime& runtime : installed) {
        std::vector<ShimTool>& tools = executables[{runtime.kind, runtime.version}];
        for (std::string_view command : managed_commands(runtime.kind)) {
            const fs::path executable = runtime.bin / command;
            std::error_code ec;
            if (fs::is_regular_file(executable, ec))
                tools.push_back({std::string(command), executable});
        }
    }
    return executables;
}

std::uint64_t prune_missing_projects(ProjectRegistry& registry) {
    // The folders are looked at on several threads, runs of neighbours each; the registry's lock
    // is held meanwhile, so its other users wait no longer than they must.
    std::vector<ProjectRecord>& projects = registry.projects;
    std::vector<char> missing(projects.size());
    const std::size_t runs = (projects.size() + k_rehash_run_length - 1) / k_rehash_run_length;
    parallel_for(runs, [&](std::size_t run) {
        const std::size_t end = std::min(projects.size(), (run + 1) * k_rehash_run_length);
        for (std::size_t i = run * k_rehash_run_length; i < end; ++i)
            missing[i] = project_folder_gone(projects[i].path);
    });
    return static_cast<std::uint64_t>(erase_marked(projects, missing));
}

ShimDbHomes shim_db_homes(const fs::path& home, const WalkStop& user_home) {
    auto home_real = real_path(home);
    return {path_to_text(home), path_to_text(home_real ? *home_real : home),
            path_to_text(user_home.named), path_to_text(user_home.real)};
}

namespace {

// The cache's entries: the global defaults under the empty text, then the registered projects
// that still exist, each under its real path. Projects whose folder is gone are dropped from
// projects.json under its lock (taken as `wait` says), which is saved only when one was; their
// count goes to `summary`, with the projects' tool pairs.
Result<ShimEntryMap> build_shim_entries(const CoreContext& context, const DirResolver& resolver,
                                        const InstalledExecutables& executables, LockWait wait,
                                        RehashSummary& summary) {
    // The global defaults, watched through config.json alone. The launcher takes them only where
    // no folder up to the user's home (or up to the root, outside it) holds a version file, so
    // no version file decides them, not even one in "/".
    const EntryWatch watch{resolver.stop, config_path(context.home)};
    ShimEntryMap entries;
    entries.emplace("", ShimEntry{resolved_tools(resolve_defaults(resolver, "/"), executables),
                                  {stamp_file(watch.config_file)}});

    // The projects' entries are built under the registry's lock, from the registry as it stands:
    // opening each folder once tells whether it exists, names its real path and reads its version
    // files.
    //
    // Each project's entry depends on nothing but its own folders, so runs of neighbouring
    // projects are built on several threads. Projects share their outer folders (the user's
    // home, a code folder, the folders of a deep tree): one cache for all of them reads each
    // version file once, and resolves each folder once on top of its parent.
    //
    // A project whose entry would rest on a version file that could not be read (no descriptor
    // left, an I/O error) gets none: the launcher then finds the folder's version files between
    // it and an entry above, and hands the call to the tool, which resolves afresh.
    VersionFileCache version_files;
    std::vector<std::pair<std::string, ShimEntry>> built;
    const auto build_entries = [&](ProjectRegistry& stored) -> Result<SaveChoice> {
        const std::vector<ProjectRecord>& projects = stored.projects;
        built.resize(projects.size());
        std::vector<char> missing(projects.size());
        const std::size_t run_length =
            std::max<std::size_t>(k_rehash_run_length, projects.size() / (4 * usable_processors()));
        parallel_for((projects.size() + run_length - 1) / run_length, [&](std::size_t run) {
            ParentRealPath last_parent;
            const std::size_t end = std::min(projects.size(), (run + 1) * run_length);
            for (std::size_t i = run * run_length; i < end; ++i) {
                const ProjectFolder folder = open_project_folder(projects[i].path, last_parent);
                missing[i] = folder.gone;
                // A folder whose name is not UTF-8 gets no entry: the launcher never looks such a
                // folder up, and a key mended with U+FFFD would name another folder.
                if (!folder.exists || !is_valid_utf8(folder.real.native())) continue;
                const auto resolution = resolve_dir_runtimes(resolver, folder.real, version_files,
                                                             folder.handle.get());
                if (!resolution) continue;
                auto entry = build_shim_entry(*resolution, executables, watch, version_files);
                if (!entry) continue;
                built[i] = {path_to_text(folder.real), std::move(*entry)};
            }
        });
        erase_marked(built, missing);
        summary.dropped = erase_marked(stored.projects, missing);
        return summary.dropped != 0 ? SaveChoice::save : SaveChoice::keep;
    };
    auto registry = update_registry(context.home, build_entries, wait);
    if (!registry) return std::move(registry).error();
    // In registry order, so that of two projects with one real folder the later one counts.
    for (auto& [folder, entry] : built) {
        if (folder.empty()) continue;  // left without an entry
        summary.tool_paths += entry.tools.size();
        entries.insert_or_assign(std::move(folder), std::move(entry));
    }
    return entries;
}

}  // namespace

Result<RehashSummary> rebuild_shim_db(const CoreContext& context, LockWait wait,
                                      ShimDbWrite write) {
    const fs::path& home = context.home;
    // The home skeleton, then the resolver and the executables of every installed version, from
    // one reading of the inventory.
    ZV_TRY(ensure_home_dirs(home));
    auto installed = list_all_installed(home);
    if (!installed) return std::move(installed).error();
    const InstalledIndex index = installed_index(*installed);
    const DirResolver resolver(context.user_home, index, context.config.defaults);
    const InstalledExecutables executables = installed_executables(*installed);

    // The header: the generation, the command-line tool the launcher hands over to, and the homes
    // the entries answer for.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::uint32_t generation = shim_db_generation(now);
    const fs::path cli = cli_binary_path(home);
    const ShimDbHomes homes = shim_db_homes(home, resolver.stop);

    // The entries.
    RehashSummary summary;
    auto entries = build_shim_entries(context, resolver, executables, wait, summary);
    if (!entries) return std::move(entries).error();

    // Write the cache (unless it says this already and need not be rewritten), then clear the
    // stale marker: the cache in place is as current as a rewrite would make it.
    const fs::path db = shim_db_path(home);
    const std::string bytes = encode_shim_db(*entries, generation, path_to_text(cli), homes);
    const auto held = write == ShimDbWrite::when_changed
                          ? read_file(db, {.max_bytes = bytes.size()})
                          : std::nullopt;
    if (!held || !same_shim_db_apart_from_generation(*held, bytes))
        ZV_TRY(write_file_atomically_or_error(db, bytes));
    std::error_code ignored;
    fs::remove(shim_stale_path(home), ignored);

    // The summary.
    std::error_code size_ec;
    const auto size = fs::file_size(db, size_ec);
    summary.path = db;
    summary.entries = entries->size();
    summary.bytes = size_ec ? 0 : size;
    return summary;
}

}  // namespace zavlin
