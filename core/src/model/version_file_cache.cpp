#include "model/version_file_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <unordered_map>

#include "util/file_descriptor.hpp"
#include "util/join_path.hpp"
#include "util/path_compare.hpp"
#include "util/text_hash.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t k_file_count = std::size(k_version_file_names);
constexpr std::size_t k_kind_count = std::size(k_all_kinds);

// A kind's probes as positions in k_version_file_names, in its probing order.
struct KindFiles {
    std::array<std::uint8_t, k_file_count> files{};
    std::size_t count = 0;
};

std::uint8_t file_index(std::string_view name) {
    std::uint8_t i = 0;
    while (k_version_file_names[i] != name) ++i;
    return i;
}

// For each kind, the files it probes; and each file's reader.
struct ProbeTable {
    std::array<KindFiles, k_kind_count> kinds;
    std::array<VersionFileFormat, k_file_count> formats;

    ProbeTable() {
        for (RuntimeKind kind : k_all_kinds) {
            KindFiles& files = kinds[static_cast<std::size_t>(kind)];
            for (const VersionFileProbe& probe : version_files_for(kind)) {
                const std::uint8_t i = file_index(probe.name);
                files.files[files.count++] = i;
                formats[i] = probe.format;
            }
        }
    }
};

const ProbeTable& probes() {
    static const ProbeTable table;
    return table;
}

// The error of a file whose read failed with `failure` and left it unknown.
CoreError unread_error(const std::string& path, int failure) {
    return io_error_at(path, IoError::from_errno(failure));
}

// A package.json may be a long manifest; every other version file is a few lines.
std::size_t version_file_limit(const VersionFileFormat& format) {
    return format.reader == VersionFileFormat::Reader::package_json ? k_document_limit
                                                                    : k_line_file_limit;
}

// The folder above a path in its normal form (normal_path_text): "/a" for "/a/b", "/" for "/a",
// "" for "a"; none for "/" and "".
std::optional<std::string_view> parent_text(std::string_view text) {
    if (text.empty() || text == "/") return std::nullopt;
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) return std::string_view();
    return text.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

bool unread_file_counts_as_absent(const IoError& error) {
    switch (error.code.value()) {
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case ELOOP:
        case ENAMETOOLONG:
        case ENXIO:
        case ENODEV:
        case EACCES:
        case EPERM: return true;
        default: return false;
    }
}

// One folder of the walks made through the cache.
struct VersionFileCache::Folder {
    struct File {
        // Its declarations and the warnings reading it gave; none for a file that is absent
        // (missing or unreadable) and worth no word, as most are. Kept apart so that a folder
        // costs little when it holds few version files.
        std::unique_ptr<const ParsedVersionFile> read;
        std::optional<FileSeen> seen;  // when the read could tell
        // The error of a read that left the file unknown (unread_file_counts_as_absent false),
        // 0 otherwise.
        int failure = 0;
        mutable std::atomic<bool> reported{false};  // its warnings went to a resolution

        bool warns() const { return read && !read->warnings.empty(); }
    };
    // The nearest declaration of one kind from this folder up; or, when `unread`, the nearest
    // file on the way whose read failed, which leaves the kind unknown.
    struct Nearest {
        const Folder* folder = nullptr;
        std::uint8_t file = 0;
        const VersionDeclaration* declaration = nullptr;
        bool unread = false;
    };

    std::string path;          // its components joined, as the walk names the folders above
    Folder* parent = nullptr;  // the walk's next folder; none after the stop, "/" or ""
    std::once_flag read;
    std::array<File, k_file_count> files;

    // Set once the folder's files are read and its parent is settled.
    std::once_flag settle;
    std::atomic<bool> settled{false};
    std::array<Nearest, k_kind_count> nearest;
    // For each kind, the nearest folder from here up whose files a walk for the kind reads and
    // that gave warnings.
    std::array<const Folder*, k_kind_count> warned{};

    bool declares_here(RuntimeKind kind) const {
        return nearest[static_cast<std::size_t>(kind)].folder == this;
    }
};

// The folders of the walks that end at one stop folder, by their normal path text.
class VersionFileCache::Tree {
public:
    explicit Tree(const WalkStop& stop)
        : m_stop(stop),
          m_stop_named(normal_path_text(stop.named.native())),
          m_stop_real(normal_path_text(stop.real.native())) {}

    const WalkStop& stop() const { return m_stop; }

    // The folder with normal path text `text`, made on first use with the folders above it.
    Folder& folder(std::string_view text) {
        if (Folder* found = find(text)) return *found;
        // The folders not made yet, nearest first, up to one that is, or to the end of the walk;
        // then made from the top down, each knowing its parent.
        std::vector<std::string_view> missing;
        Folder* above = nullptr;
        for (std::string_view t = text;;) {
            if ((above = find(t)) != nullptr) break;
            missing.push_back(t);
            if (is_stop(t)) break;
            const auto parent = parent_text(t);
            if (!parent) break;
            t = *parent;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) above = &insert(*it, above);
        return *above;
    }

private:
    // The folders are spread over shards by their text's hash, each behind its own lock, so that
    // threads making folders of many projects at once seldom wait for one another.
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string_view, std::unique_ptr<Folder>, TextHash, std::equal_to<>>
            folders;  // keyed by each folder's own path text
    };
    static constexpr std::size_t k_shards = 64;

    Shard& shard(std::string_view text) { return m_shards[TextHash{}(text) % k_shards]; }

    Folder* find(std::string_view text) {
        Shard& s = shard(text);
        std::lock_guard lock(s.mutex);
        const auto it = s.folders.find(text);
        return it == s.folders.end() ? nullptr : it->second.get();
    }

    // The folder `text` below `parent`; the one another thread made meanwhile, if it did.
    Folder& insert(std::string_view text, Folder* parent) {
        Shard& s = shard(text);
        std::lock_guard lock(s.mutex);
        if (const auto it = s.folders.find(text); it != s.folders.end()) return *it->second;
        auto made = std::make_unique<Folder>();
        made->path = std::string(text);
        made->parent = parent;
        Folder& folder = *made;
        s.folders.emplace(std::string_view(folder.path), std::move(made));
        return folder;
    }

    bool is_stop(std::string_view text) const {
        return text == m_stop_named || text == m_stop_real;
    }

    WalkStop m_stop;
    std::string m_stop_named, m_stop_real;
    std::array<Shard, k_shards> m_shards;
};

namespace {

using Folder = VersionFileCache::Folder;

// A folder open to read its files through (by a handle of its own or one the caller lent), or
// why it could not be opened.
struct OpenFolder {
    FileDescriptor own;
    int fd = -1;
    int error = 0;
};

// Opens `folder` through the folder above it when that is open (`above`), else by its whole
// path: a chain of folders opened from the top down costs one walk down the path in all.
OpenFolder open_folder(const Folder& folder, const OpenFolder& above) {
    OpenFolder opened;
    if (above.fd >= 0) {
        const std::string name = folder.path.substr(folder.path.rfind('/') + 1);
        opened.own =
            FileDescriptor(::openat(above.fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    } else {
        const char* at = folder.path.empty() ? "." : folder.path.c_str();
        opened.own = FileDescriptor(::open(at, O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    opened.fd = opened.own.get();
    if (opened.fd < 0) opened.error = errno;
    return opened;
}

// The longest version file name.
constexpr std::size_t k_longest_name = [] {
    std::size_t longest = 0;
    for (std::string_view name : k_version_file_names) longest = std::max(longest, name.size());
    return longest;
}();

// Reads the six files of `folder` unless that was done, through a handle on the folder (`lent`
// when the caller has one, else opened through `above`), so that each costs one look-up of its
// name instead of a walk down the whole path. Returns that handle; none when the files were read
// before.
OpenFolder read_folder(Folder& folder, const OpenFolder& above, int lent,
                       const VersionFileReadObserver& observer) {
    OpenFolder opened;
    std::call_once(folder.read, [&] {
        if (lent >= 0) {
            opened.fd = lent;
        } else {
            opened = open_folder(folder, above);
        }
        // Files whose whole path the system would refuse as too long, or in a folder that could
        // not be opened for a reason other than its absence, are read by their whole paths: they
        // answer as they would without the cache.
        const bool whole_paths =
            opened.fd < 0 || folder.path.size() + 1 + k_longest_name >= PATH_MAX;
        for (std::size_t i = 0; i < k_file_count; ++i) {
            Folder::File& file = folder.files[i];
            // No folder there: none of its files is.
            if (opened.error == ENOENT || opened.error == ENOTDIR) {
                file.seen = FileSeen{};
                continue;
            }
            // The names are whole literals, so their text ends with a NUL.
            const char* name = k_version_file_names[i].data();
            if (observer) observer(join_path_text(folder.path, name));
            const std::string path = whole_paths ? join_path_text(folder.path, name) : name;
            const auto text = read_file_if_exists(
                path.c_str(), {.max_bytes = version_file_limit(probes().formats[i]),
                               .dir_fd = whole_paths ? AT_FDCWD : opened.fd,
                               .seen = &file.seen});
            if (text && *text && is_valid_utf8(**text)) {
                file.read = std::make_unique<const ParsedVersionFile>(
                    parse_version_file(probes().formats[i], **text));
            } else if (!text && is_unfit_file(text.error())) {
                // Absent like any unreadable file; but a pipe, a device or a giant file where a
                // version file belongs is worth a word.
                file.read = std::make_unique<const ParsedVersionFile>(ParsedVersionFile{
                    .declarations = {}, .warnings = {"skipped: " + text.error().message()}});
            } else if (!text && !unread_file_counts_as_absent(text.error())) {
                file.failure = text.error().code.value();
            }
        }
    });
    return opened;
}

// The first declaration of `kind` in the folder's own files, in the kind's probing order, or the
// first file on the way whose read failed; with `warned` set when a file read on the way (that
// one included) gave warnings.
Folder::Nearest own_declaration(const Folder& folder, RuntimeKind kind, bool* warned) {
    const KindFiles& files = probes().kinds[static_cast<std::size_t>(kind)];
    for (std::size_t p = 0; p < files.count; ++p) {
        const Folder::File& file = folder.files[files.files[p]];
        if (warned != nullptr && file.warns()) *warned = true;
        if (file.failure != 0) return {&folder, files.files[p], nullptr, true};
        if (!file.read) continue;
        for (const VersionDeclaration& d : file.read->declarations)
            if (d.kind == kind) return {&folder, files.files[p], &d};
    }
    return {};
}

// The folder's answers from its own files and, for the kinds they leave open, its parent's.
void settle_folder(Folder& folder) {
    for (RuntimeKind kind : k_all_kinds) {
        const auto k = static_cast<std::size_t>(kind);
        bool warned = false;
        folder.nearest[k] = own_declaration(folder, kind, &warned);
        const bool open = folder.nearest[k].folder == nullptr && folder.parent != nullptr;
        if (open) folder.nearest[k] = folder.parent->nearest[k];
        folder.warned[k] = warned ? &folder : open ? folder.parent->warned[k] : nullptr;
    }
}

// Settles the walk's first folder: reads the files of the folders from the first one above it
// that is settled already (or from the end of the walk) down to it, and settles them in that
// order, each on its parent's answers.
void settle_walk(const VersionFileCache::Start& start, const VersionFileReadObserver& observer) {
    if (start.folder->settled.load(std::memory_order_acquire)) return;
    std::vector<Folder*> unsettled;  // nearest first
    for (Folder* f = start.folder; f != nullptr && !f->settled.load(std::memory_order_acquire);
         f = f->parent)
        unsettled.push_back(f);
    OpenFolder above;
    for (auto it = unsettled.rbegin(); it != unsettled.rend(); ++it) {
        Folder& f = **it;
        OpenFolder opened = read_folder(f, above, &f == start.folder ? start.dir_fd : -1, observer);
        std::call_once(f.settle, [&] {
            settle_folder(f);
            f.settled.store(true, std::memory_order_release);
        });
        above = std::move(opened);
    }
}

}  // namespace

VersionFileCache::VersionFileCache() = default;
VersionFileCache::VersionFileCache(VersionFileReadObserver observer)
    : m_observer(std::move(observer)) {}
VersionFileCache::~VersionFileCache() = default;

VersionFileCache::Tree& VersionFileCache::tree(const WalkStop& stop) {
    // Nearly every walk through a cache ends at the same stop: its tree is found without a lock.
    if (Tree* last = m_last_tree.load(std::memory_order_acquire); last && last->stop() == stop)
        return *last;
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_trees.begin(), m_trees.end(),
                           [&](const std::unique_ptr<Tree>& tree) { return tree->stop() == stop; });
    if (it == m_trees.end()) it = m_trees.insert(it, std::make_unique<Tree>(stop));
    m_last_tree.store(it->get(), std::memory_order_release);
    return **it;
}

VersionFileCache::Start VersionFileCache::start(const fs::path& dir, const WalkStop& stop,
                                                int dir_fd) {
    return {&tree(stop).folder(normal_path_text(dir.native())), dir.native(), dir_fd};
}

Result<std::optional<VersionFileCache::Found>> VersionFileCache::find(
    const Start& start, RuntimeKind kind, std::vector<FileWarning>& warnings) {
    settle_walk(start, m_observer);
    const auto k = static_cast<std::size_t>(kind);
    // The first folder is named as the caller wrote it, the others by their components.
    const auto file_path = [&](const Folder& folder, std::uint8_t file) {
        const std::string_view named = &folder == start.folder ? start.dir : folder.path;
        return join_path_text(named, k_version_file_names[file]);
    };

    // The warnings of the files this walk reads, each file's reported once per cache: the walk
    // reads the kind's files in each folder up to the declaring one.
    const KindFiles& files = probes().kinds[k];
    for (const Folder* f = start.folder->warned[k]; f != nullptr;) {
        const bool declares = f->declares_here(kind);
        for (std::size_t p = 0; p < files.count; ++p) {
            const std::uint8_t i = files.files[p];
            const Folder::File& file = f->files[i];
            if (file.warns() && !file.reported.exchange(true)) {
                for (const std::string& message : file.read->warnings)
                    warnings.push_back({file_path(*f, i), message});
            }
            if (declares && f->nearest[k].file == i) break;
        }
        f = declares || f->parent == nullptr ? nullptr : f->parent->warned[k];
    }

    const Folder::Nearest& nearest = start.folder->nearest[k];
    if (nearest.unread)
        return unread_error(file_path(*nearest.folder, nearest.file),
                            nearest.folder->files[nearest.file].failure);
    if (nearest.declaration == nullptr) return std::optional<Found>();
    return std::optional<Found>(Found{nearest.declaration, file_path(*nearest.folder, nearest.file)});
}

std::vector<fs::path> VersionFileCache::walk(const fs::path& dir, const WalkStop& stop,
                                             std::size_t limit) {
    std::vector<fs::path> folders;
    if (limit == 0) return folders;
    const Start first = start(dir, stop);
    folders.push_back(dir);
    for (const Folder* f = first.folder->parent; f != nullptr && folders.size() < limit;
         f = f->parent)
        folders.emplace_back(f->path);
    return folders;
}

Result<std::array<LookedFile, k_file_count>> VersionFileCache::look(const fs::path& folder,
                                                                    const WalkStop& stop) {
    Folder& node = *start(folder, stop).folder;
    read_folder(node, {}, -1, m_observer);
    std::array<LookedFile, k_file_count> looked;
    for (std::size_t i = 0; i < k_file_count; ++i) {
        const Folder::File& file = node.files[i];
        const auto path = [&] { return join_path_text(node.path, k_version_file_names[i]); };
        if (file.failure != 0) return unread_error(path(), file.failure);
        if (file.seen) {
            looked[i].seen = *file.seen;
            continue;
        }
        // Not read, and not known to be missing: the user may not read it, or cannot even look.
        // Only a regular file has a content the read would have used.
        struct ::stat st {};
        if (::stat(path().c_str(), &st) != 0) continue;
        looked[i].seen = file_seen(st);
        looked[i].unread = S_ISREG(st.st_mode);
    }
    return looked;
}

void VersionFileCache::keep_warnings(std::vector<FileWarning> warnings) {
    std::lock_guard lock(m_mutex);
    m_warnings.insert(m_warnings.end(), std::make_move_iterator(warnings.begin()),
                      std::make_move_iterator(warnings.end()));
}

std::vector<FileWarning> VersionFileCache::take_warnings() {
    std::lock_guard lock(m_mutex);
    return std::move(m_warnings);
}

}  // namespace zavlin
