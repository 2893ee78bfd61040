#include "model/dir_resolution.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "model/release_match.hpp"
#include "model/version_spec.hpp"
#include "util/ancestors.hpp"
#include "util/join_path.hpp"
#include "util/path_compare.hpp"
#include "util/read_file.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// A package.json may be a long manifest; every other version file is a few lines.
std::size_t version_file_limit(const VersionFileFormat& format) {
    return format.reader == VersionFileFormat::Reader::package_json ? k_document_limit
                                                                    : k_line_file_limit;
}

// The nearest declaration of `kind` on the walk from `dir` up to the stop folder.
std::optional<Declaration> find_declaration(const DirResolver& resolver, RuntimeKind kind,
                                            const fs::path& dir, VersionFileCache& cache) {
    const std::vector<fs::path>& folders = cache.walk(dir, resolver.stop);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        for (const VersionFileProbe& probe : version_files_for(kind)) {
            const ParsedVersionFile* parsed = cache.load(i, probe.name, probe.format);
            if (parsed == nullptr) continue;
            for (const VersionDeclaration& d : parsed->declarations)
                if (d.kind == kind)
                    return Declaration{d.text, folders[i] / probe.name, d.source_kind};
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

const std::vector<fs::path>& VersionFileCache::walk(const fs::path& dir, const WalkStop& stop) {
    if (!m_folders.empty() && dir == m_dir && stop == m_stop) return m_folders;
    m_dir_fd = -1;
    if (stop == m_stop && enter_sibling(dir)) {
        m_dir = dir;
        return m_folders;
    }
    m_dir = dir;
    m_stop = stop;
    m_folders = ancestors_up_to(dir, stop);
    m_folder_keys.clear();
    for (const fs::path& folder : m_folders)
        m_folder_keys.push_back(normalize_lexically_keep_dotdot(folder).native());
    return m_folders;
}

bool VersionFileCache::enter_sibling(const fs::path& dir) {
    // The folders above the last walk's first one were worked out from its parent alone, and are
    // written the way the walk writes them. A folder named by that parent's text, a slash and one
    // plain name has the same parent, so the same folders above it.
    if (m_folders.size() < 2 || m_stop.is(m_folders[0])) return false;
    const std::string& parent = m_folders[1].native();
    const std::string& text = dir.native();
    const std::size_t name_start = parent.size() + (parent.ends_with('/') ? 0 : 1);
    if (text.size() <= name_start || !text.starts_with(parent) || text[name_start - 1] != '/')
        return false;
    const std::string_view name = std::string_view(text).substr(name_start);
    if (name == "." || name == ".." || name.find('/') != std::string_view::npos) return false;
    if (m_stop.is(dir)) return false;
    m_folders[0] = dir;
    const std::string& parent_key = m_folder_keys[1];
    m_folder_keys[0] = parent_key;
    if (!parent_key.ends_with('/')) m_folder_keys[0] += '/';
    m_folder_keys[0] += name;
    return true;
}

void VersionFileCache::enter(const fs::path& dir, const WalkStop& stop, int dir_fd) {
    walk(dir, stop);
    m_dir_fd = dir_fd;
}

int VersionFileCache::locate(std::size_t folder_index, std::string_view name,
                             std::string& path) const {
    if (folder_index == 0 && m_dir_fd >= 0) {
        path = name;
        return m_dir_fd;
    }
    path = join_path_text(m_folders[folder_index], name);
    return AT_FDCWD;
}

std::string_view VersionFileCache::key(std::size_t folder_index, std::string_view name) const {
    m_key = m_folder_keys[folder_index];
    m_key += '/';
    m_key += name;
    return m_key;
}

const ParsedVersionFile* VersionFileCache::load(std::size_t folder_index, std::string_view name,
                                                const VersionFileFormat& format) {
    auto it = m_files.find(key(folder_index, name));
    const bool inserted = it == m_files.end();
    if (inserted) it = m_files.emplace(m_key, LoadedFile{}).first;
    LoadedFile& file = it->second;
    if (inserted) {
        std::string path;
        const int dir_fd = locate(folder_index, name, path);
        const auto text = read_file_if_exists(
            path.c_str(),
            {.max_bytes = version_file_limit(format), .dir_fd = dir_fd, .seen = &file.seen});
        // Warnings name the file by its whole path, even when it was read through its folder.
        const auto warn = [&](std::string message) {
            m_warnings.push_back(
                {join_path_text(m_folders[folder_index], name), std::move(message)});
        };
        if (text && *text && is_valid_utf8(**text)) {
            ParsedVersionFile parsed = parse_version_file(format, **text);
            for (const std::string& message : parsed.warnings) warn(message);
            file.parsed = std::move(parsed);
        } else if (!text && is_unfit_file(text.error())) {
            // Absent like any unreadable file; but a pipe, a device or a giant file where a
            // version file belongs is worth a word.
            warn("skipped: " + text.error().message());
        }
    }
    return file.parsed ? &*file.parsed : nullptr;
}

FileSeen VersionFileCache::look(std::size_t folder_index, std::string_view name) const {
    const auto it = m_files.find(key(folder_index, name));
    if (it != m_files.end() && it->second.seen) return *it->second.seen;
    std::string path;
    const int dir_fd = locate(folder_index, name, path);
    struct ::stat st {};
    if (::fstatat(dir_fd, path.c_str(), &st, 0) != 0) return FileSeen{};
    return file_seen(st);
}

namespace {

// The installed version that answers `declaration` of `kind`.
KindResolution resolve_declaration(const DirResolver& resolver, RuntimeKind kind,
                                   std::optional<Declaration> declaration) {
    if (!declaration) return {kind, KindResolution::Undeclared{}};

    const auto spec = parse_version_spec(declaration->declared);
    if (!spec)
        return {kind, KindResolution::Unresolved{std::move(*declaration), spec.error().message()}};

    static const std::vector<IndexedVersion> k_nothing_installed;
    const auto installed = resolver.index->find(kind);
    const auto& candidates =
        installed == resolver.index->end() ? k_nothing_installed : installed->second;
    const auto chosen = best_matching_release(kind, *spec, candidates);
    if (!chosen) return {kind, KindResolution::Unresolved{std::move(*declaration), std::nullopt}};
    return {kind, KindResolution::Resolved{std::move(*declaration), chosen->version}};
}

}  // namespace

KindResolution resolve_kind(const DirResolver& resolver, RuntimeKind kind, const fs::path& dir,
                            VersionFileCache& cache) {
    return resolve_declaration(resolver, kind, find_declaration(resolver, kind, dir, cache));
}

DirResolution resolve_dir_runtimes(const DirResolver& resolver, const fs::path& dir) {
    VersionFileCache cache;
    return resolve_dir_runtimes(resolver, dir, cache);
}

DirResolution resolve_dir_runtimes(const DirResolver& resolver, const fs::path& dir,
                                   VersionFileCache& cache) {
    DirResolution out{dir, {}, {}};
    out.runtimes.reserve(std::size(k_all_kinds));
    for (RuntimeKind kind : k_all_kinds)
        out.runtimes.push_back(resolve_kind(resolver, kind, dir, cache));
    out.warnings = cache.take_warnings();
    return out;
}

DirResolution resolve_defaults(const DirResolver& resolver, const fs::path& dir) {
    DirResolution out{dir, {}, {}};
    out.runtimes.reserve(std::size(k_all_kinds));
    for (RuntimeKind kind : k_all_kinds) {
        std::optional<Declaration> declaration;
        if (const auto it = resolver.defaults.find(kind); it != resolver.defaults.end())
            declaration = Declaration{it->second, std::nullopt, SourceKind::global_default};
        out.runtimes.push_back(resolve_declaration(resolver, kind, std::move(declaration)));
    }
    return out;
}

}  // namespace zavlin
