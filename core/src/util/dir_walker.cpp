#include "util/dir_walker.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "util/dir_handle.hpp"
#include "util/file_descriptor.hpp"
#include "util/ignore_files.hpp"
#include "util/interrupt_scope.hpp"
#include "util/io_error.hpp"
#include "util/open_below.hpp"
#include "util/parallel_for.hpp"
#include "util/path_compare.hpp"
#include "util/text_hash.hpp"

namespace zavlin {
namespace fs = std::filesystem;

namespace {

constexpr unsigned k_max_threads = 12;

// What one worker may hold open at once: the folder it lists, the two on its way down from a root
// when the folder above was let go, and what the callbacks open meanwhile (a folder, a file in it,
// a few folders of their own).
constexpr std::size_t k_worker_descriptors = 8;
// What the rest of the program keeps for itself while a walk runs.
constexpr std::size_t k_descriptor_margin = 16;

// The descriptors this process may still open: its soft limit less the ones open now (as
// /proc/self/fd lists them, else the three standard streams) and the margin. None without limit.
std::optional<std::size_t> spare_descriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    std::size_t open_now = 3;
    if (DirHandle listing = DirHandle::open("/proc/self/fd"); listing.valid()) {
        open_now = 0;
        while (listing.next() != nullptr) ++open_now;
        open_now -= std::min<std::size_t>(open_now, 3);  // ".", ".." and the listing itself
    }
    const std::size_t taken = open_now + k_descriptor_margin;
    return limit.rlim_cur > taken ? static_cast<std::size_t>(limit.rlim_cur) - taken : 0;
}

// How many workers walk and how many listed folders they keep open.
struct WalkShares {
    unsigned threads;
    std::size_t open_folders;
};

// The caller's choices, else shares that fit the descriptors left: at most half of them for the
// workers, the rest (up to k_walk_open_folders) for waiting folders.
WalkShares walk_shares(const WalkOptions& options) {
    const std::optional<std::size_t> spare = spare_descriptors();
    unsigned threads = options.threads;
    if (threads == 0) {
        threads = default_walk_threads();
        if (spare)
            threads = static_cast<unsigned>(
                std::clamp<std::size_t>(*spare / (2 * k_worker_descriptors), 1, threads));
    }
    std::size_t open_folders = k_walk_open_folders;
    if (options.open_folders) {
        open_folders = *options.open_folders;
    } else if (spare) {
        const std::size_t workers = threads * k_worker_descriptors;
        open_folders = std::min(open_folders, *spare > workers ? *spare - workers : 0);
    }
    return {threads, open_folders};
}

// Whether the path of `key` lies at or below the path of `prefix`, component by component.
bool key_starts_with(std::string_view key, std::string_view prefix) {
    if (prefix.empty()) return !key.starts_with('/');
    if (!key.starts_with(prefix)) return false;
    return key.size() == prefix.size() || prefix.back() == '/' || key[prefix.size()] == '/';
}

// Sets `path` to `parent` joined with a separator, unless it ends with one already (as
// std::filesystem joins), and returns its length: the place where names below it begin.
std::size_t start_below(std::string& path, std::string_view parent) {
    path.assign(parent);
    if (!path.empty() && path.back() != '/') path += '/';
    return path.size();
}

// The part of `path` below the walk root, "" for the root itself.
std::string_view below_root(std::string_view path, std::size_t root_length) {
    return path.substr(std::min(root_length, path.size()));
}

WalkEntryType type_of_mode(mode_t mode) {
    if (S_ISDIR(mode)) return WalkEntryType::directory;
    if (S_ISREG(mode)) return WalkEntryType::file;
    if (S_ISLNK(mode)) return WalkEntryType::symlink;
    return WalkEntryType::other;
}

// A folder on the way down from a root, kept while links are followed to recognise a link that
// leads back to one of them.
struct Ancestor {
    dev_t dev;
    ino_t ino;
    std::shared_ptr<const Ancestor> up;
};

// The open descriptor of a listed folder, shared by the folders found in it while they wait.
using HeldFolder = std::shared_ptr<const FileDescriptor>;

// Counts the listed folders held open, so that a long queue does not hold one descriptor per
// waiting folder's parent without bound.
class HeldFolders {
public:
    explicit HeldFolders(std::size_t limit) : m_limit(limit) {}

    // Keeps `folder` open for sharing; null (and `folder` closed) when the limit is reached.
    HeldFolder hold(FileDescriptor folder) {
        if (m_count.load(std::memory_order_relaxed) >= m_limit) return nullptr;
        return hold_always(std::move(folder));
    }

    // Keeps `folder` open whatever the count: a root's, which every folder below may need.
    HeldFolder hold_always(FileDescriptor folder) {
        const auto held = std::make_shared<Counted>(std::move(folder), m_count);
        return HeldFolder(held, &held->fd);
    }

private:
    struct Counted {
        Counted(FileDescriptor folder, std::atomic<std::size_t>& counter)
            : fd(std::move(folder)), count(counter) {
            count.fetch_add(1, std::memory_order_relaxed);
        }
        ~Counted() { count.fetch_sub(1, std::memory_order_relaxed); }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;

        FileDescriptor fd;
        std::atomic<std::size_t>& count;
    };

    std::size_t m_limit;
    std::atomic<std::size_t> m_count{0};
};

// A folder waiting to be listed (or a root waiting to be looked at).
struct Folder {
    std::string path;
    std::size_t root_length = 0;  // the bytes of the root and its separator at the path's start
    std::string key;              // `normal_path_text` of the path, kept only while there are
                                  // excludes
    unsigned depth = 0;
    IgnoreStack::Ptr ignore;                    // in force in the folder's parent
    std::shared_ptr<const Ancestor> ancestors;  // the folders above, while following links
    HeldFolder parent{};                        // the folder above, unless the limit left it closed
    HeldFolder root_folder{};  // the folder's root, to open it from when `parent` is closed
    bool root = false;
    bool link = false;  // reached through a symbolic link the walk follows
};

// The shared stack of folders. Work is finished when the stack is empty and no worker is busy
// with a folder (which could still add more).
class WorkQueue {
public:
    void push(std::vector<Folder> folders) {
        if (folders.empty()) return;
        const std::size_t count = folders.size();
        {
            std::lock_guard lock(m_mutex);
            for (auto& folder : folders) m_stack.push_back(std::move(folder));
        }
        if (count == 1)
            m_ready.notify_one();
        else
            m_ready.notify_all();
    }

    // The next folder, marking the caller busy; none once all work is done.
    std::optional<Folder> pop() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_stack.empty() || m_busy == 0; });
        if (m_stack.empty()) return std::nullopt;
        Folder folder = std::move(m_stack.back());
        m_stack.pop_back();
        ++m_busy;
        return folder;
    }

    void finish_one() {
        std::lock_guard lock(m_mutex);
        if (--m_busy == 0 && m_stack.empty()) m_ready.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<Folder> m_stack;  // last in, first out: a depth-first walk keeps it short
    std::size_t m_busy = 0;
};

// One entry of a folder's listing: where its name lies in the worker's names buffer.
struct ListedName {
    std::size_t offset;
    std::size_t length;
    unsigned char d_type;
};

// What a worker reuses from one folder to the next, so that a listing allocates nothing once
// these have grown: the names read (each followed by its NUL, for the *at() calls), views of
// them for the listing receiver, and the text of the entry being looked at.
struct WorkerScratch {
    std::string names;
    std::vector<ListedName> listed;
    std::vector<std::string_view> views;
    std::string entry_path;
    std::string entry_key;

    std::string_view name_of(const ListedName& item) const {
        return std::string_view(names.data() + item.offset, item.length);
    }
};

// The type of a listed entry, from its record or, where the file system gives none, its status.
WalkEntryType listed_type(int folder, const ListedName& item, const char* name) {
    switch (item.d_type) {
        case DT_DIR:
            return WalkEntryType::directory;
        case DT_REG:
            return WalkEntryType::file;
        case DT_LNK:
            return WalkEntryType::symlink;
        case DT_UNKNOWN: {
            struct stat st {};
            if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                return type_of_mode(st.st_mode);
            return WalkEntryType::other;
        }
        default:
            return WalkEntryType::other;
    }
}

constexpr int k_folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

class Walk {
public:
    Walk(const WalkOptions& options, const WalkShares& shares, const WalkFilter& filter,
         const WalkVisitor& visitor, const WalkListing& listing)
        : m_options(options),
          m_threads(shares.threads),
          m_filter(filter),
          m_visitor(visitor),
          m_listing(listing),
          m_ignore(
              IgnoreSettings{options.dot_ignore, options.git_ignore, options.global_excludes_file}),
          m_skip(options.skip_names.begin(), options.skip_names.end()),
          m_held(shares.open_folders) {
        for (const auto& exclude : options.excludes) {
            if (exclude.empty()) continue;  // an empty text names no folder
            m_exclude_list.push_back(normal_path_text(exclude.native()));
        }
        m_exclude_keys.insert(m_exclude_list.begin(), m_exclude_list.end());
    }

    WalkReport run(const std::vector<fs::path>& roots) {
        std::vector<Folder> start;
        // Pushed in reverse so that the first root is taken first.
        for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
            Folder folder;
            folder.path = root->native();
            folder.root = true;
            start.push_back(std::move(folder));
        }
        m_queue.push(std::move(start));

        {
            std::vector<std::jthread> workers;
            for (unsigned i = 1; i < m_threads; ++i) {
                try {
                    workers.emplace_back([this] { work(); });
                } catch (...) {
                    break;  // no more threads to be had: the others manage
                }
            }
            work();  // the calling thread is a worker too
        }
        return WalkReport{std::move(m_errors), m_failed.load(), m_interrupted.load()};
    }

private:
    void work() {
        WorkerScratch scratch;
        while (auto folder = m_queue.pop()) {
            // Once the program asks its work to end, the waiting folders are let go unlisted.
            if (interrupt_requested()) {
                m_interrupted = true;
                m_queue.finish_one();
                continue;
            }
            try {
                if (folder->root)
                    start_root(*folder, scratch);
                else
                    list(*folder, scratch);
            } catch (const std::exception& e) {
                report(folder->path, e.what());
            } catch (...) {
                report(folder->path, "unknown error");
            }
            m_queue.finish_one();
        }
    }

    void report(const fs::path& path, std::string message,
                WalkErrorKind kind = WalkErrorKind::failure, int error_number = 0) {
        if (kind == WalkErrorKind::failure) m_failed = true;
        try {
            std::lock_guard lock(m_errors_mutex);
            m_errors.push_back(WalkError{path, std::move(message), kind, error_number});
        } catch (...) {
            // Out of memory while reporting: the error is lost, the walk goes on.
        }
    }

    void report_errno(const fs::path& path, int error) {
        report(path, IoError::from_errno(error).message(), WalkErrorKind::io, error);
    }

    bool excluded_root(std::string_view key) const {
        return std::any_of(
            m_exclude_list.begin(), m_exclude_list.end(),
            [&](const std::string& exclude) { return key_starts_with(key, exclude); });
    }

    bool keep(const WalkEntry& entry) {
        if (!m_filter) return true;
        try {
            return m_filter(entry);
        } catch (const std::exception& e) {
            report(fs::path(entry.path), e.what());
        } catch (...) {
            report(fs::path(entry.path), "unknown error in the entry filter");
        }
        return false;
    }

    void visit(const WalkEntry& entry) {
        if (!m_visitor) return;
        try {
            m_visitor(entry);
        } catch (const std::exception& e) {
            report(fs::path(entry.path), e.what());
        } catch (...) {
            report(fs::path(entry.path), "unknown error in the visitor");
        }
    }

    void hand_over_listing(const std::string& folder, int fd,
                           std::span<const std::string_view> names) {
        if (!m_listing) return;
        try {
            m_listing(folder, fd, names);
        } catch (const std::exception& e) {
            report(folder, e.what());
        } catch (...) {
            report(folder, "unknown error in the listing receiver");
        }
    }

    bool below_depth_limit(unsigned depth) const {
        return !m_options.max_depth || depth < *m_options.max_depth;
    }

    // A root is followed when it is a link, and then listed like any folder.
    void start_root(Folder& folder, WorkerScratch& scratch) {
        struct stat st {};
        if (::stat(folder.path.c_str(), &st) != 0) return report_errno(folder.path, errno);
        struct stat lst {};
        const bool is_link = ::lstat(folder.path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);

        const std::string key = normal_path_text(folder.path);
        if (excluded_root(key)) return;
        const std::string_view name = std::string_view(key).substr(key.rfind('/') + 1);
        if (!name.empty() && m_skip.contains(name)) return;

        const WalkEntry entry{folder.path, 0, type_of_mode(st.st_mode), is_link};
        if (!keep(entry)) return;
        visit(entry);
        if (!entry.is_dir() || !below_depth_limit(0)) return;

        if (!m_exclude_keys.empty()) folder.key = key;
        // Every path below starts with the root as given and a separator, unless the root
        // already ends with one.
        folder.root_length = folder.path.size() + (folder.path.ends_with('/') ? 0 : 1);
        folder.ignore = IgnoreStack::above_root(fs::path(folder.path), m_ignore);
        list(folder, scratch);
    }

    // Opens a folder for listing. A root is opened by its path, through a link as it was named;
    // any other folder by its name in the open folder above it, or name by name from its root
    // when that one was closed, and never through a link the walk does not follow: a folder
    // swapped for a link after its parent was listed fails with ELOOP (or ENOTDIR).
    FileDescriptor open_folder(const Folder& folder) const {
        if (folder.root) return FileDescriptor(::open(folder.path.c_str(), k_folder_flags));
        const int flags = m_options.follow_links ? k_folder_flags : k_folder_flags | O_NOFOLLOW;
        const int last_flags = folder.link ? k_folder_flags : k_folder_flags | O_NOFOLLOW;
        if (folder.parent) {
            const char* const name = folder.path.c_str() + folder.path.rfind('/') + 1;
            return FileDescriptor(::openat(folder.parent->get(), name, last_flags));
        }
        return open_below(folder.root_folder->get(), below_root(folder.path, folder.root_length),
                          flags, last_flags);
    }

    void list(const Folder& folder, WorkerScratch& scratch) {
        FileDescriptor opened = open_folder(folder);
        if (!opened.valid()) {
            const int error = errno;
            // Not a folder any more: passed over like the link or file it has become.
            if (!folder.link && !folder.root && (error == ELOOP || error == ENOTDIR)) return;
            hand_over_listing(folder.path, -1, {});
            return report_errno(folder.path, error);
        }
        DirHandle dir = DirHandle::adopt(std::move(opened));
        const int fd = dir.fd();

        std::shared_ptr<const Ancestor> here;
        if (m_options.follow_links) {
            struct stat st {};
            if (::fstat(fd, &st) != 0) return report_errno(folder.path, errno);
            here =
                std::make_shared<const Ancestor>(Ancestor{st.st_dev, st.st_ino, folder.ancestors});
        }

        // The whole listing first: its ignore files apply to every entry beside them. The names
        // go into the worker's buffers, which the receiver of the listing sees as they are.
        FolderMarks marks;
        const bool whole = read_listing(dir, folder.path, scratch, marks);
        scratch.views.clear();
        if (m_listing && whole) {
            for (const ListedName& item : scratch.listed)
                scratch.views.push_back(scratch.name_of(item));
        }
        hand_over_listing(folder.path, whole ? fd : -1, scratch.views);
        const IgnoreStack::Ptr ignore =
            IgnoreStack::enter(folder.ignore, folder.path,
                               below_root(folder.path, folder.root_length), marks, m_ignore);

        std::vector<Folder> children = look_at_entries(folder, fd, here, ignore, scratch);
        queue_children(folder, std::move(children), dir);
    }

    // Reads the names of the open folder into the worker's buffers; false when the listing
    // could not be read whole (what was read is kept).
    bool read_listing(DirHandle& dir, const std::string& path, WorkerScratch& scratch,
                      FolderMarks& marks) {
        scratch.names.clear();
        scratch.listed.clear();
        for (;;) {
            const dirent* d = dir.next();
            if (d == nullptr) {
                if (errno == 0) return true;
                report_errno(path, errno);
                return false;
            }
            const std::string_view name = d->d_name;
            if (name == "." || name == "..") continue;
            if (name == ".git") marks.git = true;
            if (name == ".gitignore") marks.gitignore = true;
            if (name == ".ignore") marks.ignore = true;
            scratch.listed.push_back(ListedName{scratch.names.size(), name.size(), d->d_type});
            scratch.names.append(name.data(), name.size() + 1);
        }
    }

    // Whether the hidden rule, the skip list or the excludes leave out the entry `name`, whose
    // exclude key is built in `key` after `key_names_start` bytes.
    bool left_out_by_name(std::string_view name, std::string& key,
                          std::size_t key_names_start) const {
        if (!m_options.hidden && name.front() == '.') return true;
        if (m_skip.contains(name)) return true;
        if (m_exclude_keys.empty()) return false;
        // The folders above passed already, so only the entry's own path can match.
        key.resize(key_names_start);
        key += name;
        return m_exclude_keys.contains(key);
    }

    // Gives a link the type of what it leads to, when links are followed; true when it leads
    // back to a folder on the way down to it.
    bool follow_link(int fd, const char* name, WalkEntry& entry, const Ancestor* here) const {
        struct stat target {};
        if (::fstatat(fd, name, &target, 0) != 0) return false;
        entry.type = type_of_mode(target.st_mode);
        if (!entry.is_dir()) return false;
        for (const Ancestor* up = here; up != nullptr; up = up->up.get())
            if (up->dev == target.st_dev && up->ino == target.st_ino) return true;
        return false;
    }

    // Applies the rules to every listed entry of the folder open at `fd`, visits those kept and
    // returns the folders among them to walk next.
    std::vector<Folder> look_at_entries(const Folder& folder, int fd,
                                        const std::shared_ptr<const Ancestor>& here,
                                        const IgnoreStack::Ptr& ignore, WorkerScratch& scratch) {
        std::vector<Folder> children;
        const unsigned depth = folder.depth + 1;
        std::string& path = scratch.entry_path;
        std::string& key = scratch.entry_key;
        const std::size_t names_start = start_below(path, folder.path);
        const std::size_t key_names_start =
            m_exclude_keys.empty() ? 0 : start_below(key, folder.key);
        for (const ListedName& item : scratch.listed) {
            const std::string_view name = scratch.name_of(item);
            const char* const c_name = scratch.names.data() + item.offset;  // ends with its NUL
            if (left_out_by_name(name, key, key_names_start)) continue;
            path.resize(names_start);
            path += name;

            WalkEntry entry{path, depth, listed_type(fd, item, c_name), false, fd};
            entry.is_link = entry.type == WalkEntryType::symlink;
            const bool loop = entry.is_link && m_options.follow_links &&
                              follow_link(fd, c_name, entry, here.get());

            if (!ignore->empty() &&
                ignore->ignored(below_root(path, folder.root_length), entry.is_dir())) {
                continue;
            }
            if (loop) {
                report(path, "symbolic link loop", WalkErrorKind::link_loop);
                continue;
            }
            // The path could not be opened, nor any below it: a read error, not a folder to
            // hand on.
            if (entry.is_dir() && path.size() >= PATH_MAX) {
                report_errno(path, ENAMETOOLONG);
                continue;
            }
            if (!keep(entry)) continue;
            visit(entry);
            if (entry.is_dir() && below_depth_limit(depth)) {
                children.push_back(Folder{.path = path,
                                          .root_length = folder.root_length,
                                          .key = m_exclude_keys.empty() ? std::string() : key,
                                          .depth = depth,
                                          .ignore = ignore,
                                          .ancestors = here,
                                          .link = entry.is_link});
            }
        }
        return children;
    }

    // Queues the folders found in `folder`, keeping it open for them while the limit allows.
    void queue_children(const Folder& folder, std::vector<Folder> children, DirHandle& dir) {
        if (children.empty()) return;
        const HeldFolder held =
            folder.root ? m_held.hold_always(dir.take_folder()) : m_held.hold(dir.take_folder());
        const HeldFolder& root_folder = folder.root ? held : folder.root_folder;
        for (Folder& child : children) {
            child.parent = held;
            child.root_folder = root_folder;
        }
        m_queue.push(std::move(children));
    }

    const WalkOptions& m_options;
    unsigned m_threads;
    const WalkFilter& m_filter;
    const WalkVisitor& m_visitor;
    const WalkListing& m_listing;
    IgnoreContext m_ignore;
    std::unordered_set<std::string, TextHash, std::equal_to<>> m_skip;
    std::vector<std::string> m_exclude_list;
    std::unordered_set<std::string, TextHash, std::equal_to<>> m_exclude_keys;
    HeldFolders m_held;  // before the queue, whose folders hold its descriptors
    WorkQueue m_queue;
    std::mutex m_errors_mutex;
    std::vector<WalkError> m_errors;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_interrupted{false};
};

}  // namespace

unsigned default_walk_threads() {
    // The processors this process may run on: under `taskset -c 0,1` a walk on eight threads
    // would only take turns on two.
    const unsigned processors = usable_processors();
    return std::clamp(processors, 1u, k_max_threads);
}

WalkReport walk_dirs(const std::vector<fs::path>& roots, const WalkOptions& options,
                     const WalkFilter& filter, const WalkVisitor& visitor) {
    return walk_dirs(roots, options, filter, visitor, {});
}

WalkReport walk_dirs(const std::vector<fs::path>& roots, const WalkOptions& options,
                     const WalkFilter& filter, const WalkVisitor& visitor,
                     const WalkListing& listing) {
    Walk walk(options, walk_shares(options), filter, visitor, listing);
    return walk.run(roots);
}

FileDescriptor open_walk_entry(const WalkEntry& entry, int flags) {
    if (entry.parent_fd < 0) return FileDescriptor(::open(std::string(entry.path).c_str(), flags));
    const std::string name(entry.path.substr(entry.path.rfind('/') + 1));
    return FileDescriptor(
        ::openat(entry.parent_fd, name.c_str(), entry.is_link ? flags : flags | O_NOFOLLOW));
}

}  // namespace zavlin
