/*
 * Turns a folder into one outcome per runtime kind in two stages. First it asks the version file
 * cache for the nearest declaration on the walk from the folder up to the resolver's stop folder,
 * falling back to the resolver's configured default. Then it matches the declared text against the
 * installed index. find_declaration and resolve_declaration are kept apart so resolve_defaults can
 * run the matching stage on defaults alone, and resolve_kind can answer a single kind. Warnings
 * from the files read go into the returned DirResolution, or into the cache through keep_warnings
 * for resolve_kind. A cache failure aborts the whole resolution with its error.
 */
#include "model/dir_resolution.hpp"

#include "model/release_match.hpp"
#include "model/version_spec.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// The configured global default of `kind`, when there is one.
std::optional<Declaration> default_declaration(const DirResolver& resolver, RuntimeKind kind) {
    // A kind missing from the defaults map yields no declaration, which resolve_declaration turns
    // into Undeclared.
    const auto it = resolver.defaults.find(kind);
    if (it == resolver.defaults.end()) return std::nullopt;
    // The default comes from no file, so its source stays empty.
    return Declaration{it->second, std::nullopt, SourceKind::global_default};
}

// The nearest declaration of `kind` on the walk from the cache's `start`, else the global
// default; the warnings of the files read go to `warnings`.
Result<std::optional<Declaration>> find_declaration(const DirResolver& resolver, RuntimeKind kind,
                                                    const VersionFileCache::Start& start,
                                                    VersionFileCache& cache,
                                                    std::vector<FileWarning>& warnings) {
    // The cache walks outward from `start` and answers with the first file declaring `kind`;
    // warnings of every file it reads on the way are appended to `warnings`.
    auto found = cache.find(start, kind, warnings);
    // A read failure is passed up unchanged, so no answer is built from a walk that passed over an
    // unreadable file.
    if (!found) return std::move(found).error();
    // The global default counts only when no file on the walk declares the kind.
    if (!*found) return default_declaration(resolver, kind);
    // The file is moved out of the cache's answer, while the text and source kind are copied from
    // the declaration it points at.
    return std::optional<Declaration>(Declaration{(*found)->declaration->text,
                                                  std::move((*found)->file),
                                                  (*found)->declaration->source_kind});
}

// The installed version that answers `declaration` of `kind`.
KindResolution resolve_declaration(const DirResolver& resolver, RuntimeKind kind,
                                   std::optional<Declaration> declaration) {
    if (!declaration) return {kind, KindResolution::Undeclared{}};

    // A malformed request stays Unresolved with the parser's message; it is not retried against
    // outer files or the default.
    const auto spec = parse_version_spec(declaration->declared);
    if (!spec)
        return {kind, KindResolution::Unresolved{std::move(*declaration), spec.error().message()}};

    // A shared empty list lets `candidates` be a reference whether or not the kind has anything
    // installed; being static, it outlives the call.
    static const std::vector<IndexedVersion> k_nothing_installed;
    const auto installed = resolver.index->find(kind);
    const auto& candidates =
        installed == resolver.index->end() ? k_nothing_installed : installed->second;
    const auto chosen = best_matching_release(kind, *spec, candidates);
    // Any failure of the match, whatever its error, becomes Unresolved with no problem text, so an
    // unsatisfiable request does not fall back to the default either.
    if (!chosen) return {kind, KindResolution::Unresolved{std::move(*declaration), std::nullopt}};
    return {kind, KindResolution::Resolved{std::move(*declaration), chosen->version}};
}

}  // namespace

const Declaration* KindResolution::declaration() const {
    if (const auto* r = resolved()) return &r->declaration;
    if (const auto* u = unresolved()) return &u->declaration;
    // Undeclared carries no declaration.
    return nullptr;
}

Result<KindResolution> resolve_kind(const DirResolver& resolver, RuntimeKind kind,
                                    const fs::path& dir, VersionFileCache& cache) {
    std::vector<FileWarning> warnings;
    // The start is computed for this one call from `dir` and the resolver's stop folder.
    auto declaration =
        find_declaration(resolver, kind, cache.start(dir, resolver.stop), cache, warnings);
    // Warnings are handed to the cache before the error check, so they are kept even when the
    // lookup failed.
    cache.keep_warnings(std::move(warnings));
    if (!declaration) return std::move(declaration).error();
    return resolve_declaration(resolver, kind, std::move(*declaration));
}

Result<DirResolution> resolve_dir_runtimes(const DirResolver& resolver, const fs::path& dir) {
    // A cache local to this call has read nothing before, so every warning of every file it reads
    // is reported.
    VersionFileCache cache;
    return resolve_dir_runtimes(resolver, dir, cache);
}

Result<DirResolution> resolve_dir_runtimes(const DirResolver& resolver, const fs::path& dir,
                                           VersionFileCache& cache, int dir_fd) {
    DirResolution out{dir, {}, {}};
    out.runtimes.reserve(std::size(k_all_kinds));
    // The start is computed once and shared by all kinds, so each file on the walk is reached the
    // same way for every kind.
    const VersionFileCache::Start start = cache.start(dir, resolver.stop, dir_fd);
    for (RuntimeKind kind : k_all_kinds) {
        auto declaration = find_declaration(resolver, kind, start, cache, out.warnings);
        // The first failing kind aborts the call; the kinds already resolved are discarded.
        if (!declaration) return std::move(declaration).error();
        // Outcomes are pushed in k_all_kinds order, so a kind's position in `runtimes` follows
        // that order.
        out.runtimes.push_back(resolve_declaration(resolver, kind, std::move(*declaration)));
    }
    return out;
}

// No cache and no file are involved: each kind gets its default or Undeclared, and `warnings`
// stays empty.
DirResolution resolve_defaults(const DirResolver& resolver, const fs::path& dir) {
    DirResolution out{dir, {}, {}};
    out.runtimes.reserve(std::size(k_all_kinds));
    for (RuntimeKind kind : k_all_kinds)
        out.runtimes.push_back(
            resolve_declaration(resolver, kind, default_declaration(resolver, kind)));
    return out;
}

}  // namespace zavlin
