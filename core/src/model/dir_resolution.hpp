#pragma once
// Which version of each runtime a folder asks for, and which installed version answers.
// Missing files and files the user may not read are absent, malformed ones give warnings, and a
// request nothing satisfies is reported as unresolved. Resolution fails only when a version file
// it needs could not be read for another reason (no descriptor left, an I/O error): CoreError::Io
// naming the file, never an answer that passed over it.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "error/core_error.hpp"
#include "model/installed_index.hpp"
#include "model/version_file.hpp"
#include "model/version_file_cache.hpp"

namespace zavlin {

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

// All five kinds for `dir` with one fresh cache.
Result<DirResolution> resolve_dir_runtimes(const DirResolver& resolver,
                                           const std::filesystem::path& dir);

// All five kinds for `dir` through a cache that outlives the call, for callers that resolve many
// folders at one moment (the scan, the rehash), from any number of threads; the answer is a
// fresh one's, but carries only the warnings that no earlier resolution through the cache did.
// `dir_fd`, when the caller has `dir` open, is the handle its own files are read through.
Result<DirResolution> resolve_dir_runtimes(const DirResolver& resolver,
                                           const std::filesystem::path& dir,
                                           VersionFileCache& cache, int dir_fd = -1);

// All five kinds as the global defaults alone answer them, for `dir` where no version file
// declares anything; no file is read.
DirResolution resolve_defaults(const DirResolver& resolver, const std::filesystem::path& dir);

// One kind for `dir`; the warnings of the files read are kept in `cache` (take_warnings).
Result<KindResolution> resolve_kind(const DirResolver& resolver, RuntimeKind kind,
                                    const std::filesystem::path& dir, VersionFileCache& cache);

}  // namespace zavlin
