#include "model/dir_resolution.hpp"

#include "model/release_match.hpp"
#include "model/version_spec.hpp"
#include "util/ancestors.hpp"
#include "util/path_compare.hpp"
#include "util/read_file.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// The nearest declaration of `kind` on the walk from `dir` up to the stop folder.
std::optional<Declaration> find_declaration(const DirResolver& resolver, RuntimeKind kind, const fs::path& dir,
                                            VersionFileCache& cache) {
    for (const fs::path& folder : ancestors_up_to(dir, resolver.stop_dir)) {
        for (const VersionFileProbe& probe : version_files_for(kind)) {
            const fs::path file = folder / probe.name;
            const ParsedVersionFile* parsed = cache.load(file, probe.format);
            if (parsed == nullptr) continue;
            for (const VersionDeclaration& d : parsed->declarations)
                if (d.kind == kind) return Declaration{d.text, file, d.source_kind};
        }
    }
    if (const auto it = resolver.defaults.find(kind); it != resolver.defaults.end())
        return Declaration{it->second, std::nullopt, SourceKind::global_default};
    return std::nullopt;
}

}  // namespace

const Declaration* KindResolution::declaration() const {
    if (const auto* r = resolved()) return &r->declaration;
    if (const auto* u = unresolved()) return &u->declaration;
    return nullptr;
}

const ParsedVersionFile* VersionFileCache::load(const fs::path& path, const VersionFileFormat& format) {
    for (const auto& [cached_path, parsed] : m_files)
        if (same_path(cached_path, path)) return &parsed;
    const auto text = read_file_if_exists(path);
    if (!text || !*text || !is_valid_utf8(**text)) return nullptr;
    ParsedVersionFile parsed = parse_version_file(format, **text);
    for (const std::string& message : parsed.warnings) m_warnings.push_back({path, message});
    m_files.emplace_back(path, std::move(parsed));
    return &m_files.back().second;
}

KindResolution resolve_kind(const DirResolver& resolver, RuntimeKind kind, const fs::path& dir,
                            VersionFileCache& cache) {
    std::optional<Declaration> declaration = find_declaration(resolver, kind, dir, cache);
    if (!declaration) return {kind, KindResolution::Undeclared{}};

    const auto spec = parse_version_spec(declaration->declared);
    if (!spec) return {kind, KindResolution::Unresolved{std::move(*declaration), spec.error().message()}};

    static const std::vector<IndexedVersion> k_nothing_installed;
    const auto installed = resolver.index->find(kind);
    const auto& candidates = installed == resolver.index->end() ? k_nothing_installed : installed->second;
    const auto chosen = best_matching_release(kind, *spec, candidates);
    if (!chosen) return {kind, KindResolution::Unresolved{std::move(*declaration), std::nullopt}};
    return {kind, KindResolution::Resolved{std::move(*declaration), chosen->version}};
}

DirResolution resolve_dir_runtimes(const DirResolver& resolver, const fs::path& dir) {
    VersionFileCache cache;
    DirResolution out{dir, {}, {}};
    for (RuntimeKind kind : k_all_kinds) out.runtimes.push_back(resolve_kind(resolver, kind, dir, cache));
    out.warnings = cache.take_warnings();
    return out;
}

}  // namespace zavlin
