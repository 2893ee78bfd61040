#pragma once
// Which version of each runtime a folder asks for, and which installed version answers.
// Resolution never fails: unreadable files are absent, malformed ones give warnings, and a
// request nothing satisfies is reported as unresolved.

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "model/installed_index.hpp"
#include "model/version_file.hpp"
#include "util/ancestors.hpp"
#include "util/read_file.hpp"
#include "util/text_hash.hpp"

namespace zavlin {

struct FileWarning {
    std::filesystem::path file;
    std::string message;
};

// The declaration that decided a kind: its text, its file (none for the global default) and
// where it came from.
struct Declaration {
    std::string declared;
    std::optional<std::filesystem::path> source;
    SourceKind source_kind;
};

struct KindResolution {
    // The declared request names an installed version.
    struct Resolved {
        Declaration declaration;
        Version version;
    };
    // The request is malformed (`problem` holds why) or no installed version satisfies it.
    struct Unresolved {
        Declaration declaration;
        std::optional<std::string> problem;
    };
    // Nothing declared anywhere and no global default.
    struct Undeclared {};

    RuntimeKind kind;
    std::variant<Resolved, Unresolved, Undeclared> outcome;

    const Resolved* resolved() const { return std::get_if<Resolved>(&outcome); }
    const Unresolved* unresolved() const { return std::get_if<Unresolved>(&outcome); }
    // The declaration of a resolved or unresolved kind.
    const Declaration* declaration() const;
};

struct DirResolution {
    std::filesystem::path dir;             // as the caller passed it
    std::vector<KindResolution> runtimes;  // the five kinds in kind order
    std::vector<FileWarning> warnings;     // in the order their files were first read
};

// Parsed files and warnings shared by the kinds of one resolution call. Files that could not be
// read are remembered too, so each version file is looked at once per call.
class VersionFileCache {
public:
    // The folders the kinds walk for `dir`, computed once per call.
    const std::vector<std::filesystem::path>& walk(const std::filesystem::path& dir,
                                                   const WalkStop& stop);
    // walk(dir, stop), with `dir` open at `dir_fd` (O_PATH will do), which the caller keeps open
    // while it resolves `dir` through the cache: the files of `dir` itself are then opened and
    // looked at through it, by name, instead of through a walk down the whole path each.
    void enter(const std::filesystem::path& dir, const WalkStop& stop, int dir_fd);
    // The parsed file `name` in `folder` (the walk's i-th folder), reading it on first use; nothing
    // when it cannot be read as UTF-8 text (missing, a folder, unreadable, not UTF-8). Something
    // other than a regular file, or a file over its kind's size limit, also gives a warning.
    const ParsedVersionFile* load(std::size_t folder_index, std::string_view name,
                                  const VersionFileFormat& format);
    std::vector<FileWarning> take_warnings() { return std::move(m_warnings); }
    // File `name` in the walk's i-th folder as its read saw it; when it was not read, or the read
    // could not tell (a file it could not open), as stat sees it now (not present when stat
    // fails).
    FileSeen look(std::size_t folder_index, std::string_view name) const;

private:
    struct LoadedFile {
        std::optional<ParsedVersionFile> parsed;
        std::optional<FileSeen> seen;
    };
    // The map key of file `name` in the walk's i-th folder, built in m_key so that a look-up
    // allocates nothing; valid until the next call.
    std::string_view key(std::size_t folder_index, std::string_view name) const;
    // Moves the walk to `dir` when it lies beside the last walk's first folder, keeping the
    // folders above; false when it does not.
    bool enter_sibling(const std::filesystem::path& dir);
    // The folder descriptor for the *at() calls that reach file `name` in the walk's i-th folder,
    // with `path` set to the path relative to it.
    int locate(std::size_t folder_index, std::string_view name, std::string& path) const;

    std::filesystem::path m_dir;
    WalkStop m_stop;
    std::vector<std::filesystem::path> m_folders;
    std::vector<std::string> m_folder_keys;  // the folders compared component by component
    int m_dir_fd = -1;                       // m_dir open, when the caller gave it
    mutable std::string m_key;
    std::unordered_map<std::string, LoadedFile, TextHash, std::equal_to<>> m_files;
    std::vector<FileWarning> m_warnings;
};

// All five kinds for `dir` with one fresh cache.
DirResolution resolve_dir_runtimes(const DirResolver& resolver, const std::filesystem::path& dir);

// All five kinds for `dir` through a cache that outlives the call, for callers that resolve many
// folders at one moment (the rehash); the answer carries the warnings of files first read now.
DirResolution resolve_dir_runtimes(const DirResolver& resolver, const std::filesystem::path& dir,
                                   VersionFileCache& cache);

// All five kinds as the global defaults alone answer them, for `dir` where no version file
// declares anything; no file is read.
DirResolution resolve_defaults(const DirResolver& resolver, const std::filesystem::path& dir);

// One kind for `dir`; the files read add their warnings to `cache`.
KindResolution resolve_kind(const DirResolver& resolver, RuntimeKind kind,
                            const std::filesystem::path& dir, VersionFileCache& cache);

}  // namespace zavlin
