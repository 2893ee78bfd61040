#pragma once
// A parallel directory walk over a list of roots.
//
// A fixed set of worker threads shares one queue of folders to list. Each entry found is checked
// in this order: hidden names, the skip list, the excludes, the ignore files, then the caller's
// filter; an entry that passes is handed to the visitor and, when it is a folder above the depth
// limit, queued for listing. An entry left out is not visited and nothing below it is walked.
// The roots themselves are subject to the skip list, the excludes and the filter, but never to
// the hidden rule or ignore files: a root is walked because it was named.
//
// Folders are entered by name through the open folder above them, never through a symbolic link
// unless links are followed: a folder swapped for a link after its parent was listed is passed
// over like any link. A listed folder stays open while folders found in it wait in the queue, up
// to `open_folders` such folders at once; past that, a waiting folder is opened name by name from
// its root, which stays open (whatever the limit) until everything below it is listed. Unless the
// caller sets them, the number of workers and of folders kept open follow the descriptors the
// process may still open, so that a low limit slows the walk down rather than failing its reads.
//
// A folder whose path reaches PATH_MAX bytes is neither visited nor entered: no call could use
// that path, nor any path below it. It is reported as an error (ENAMETOOLONG).
//
// Nothing is promised about the order of visits; the visitor and the filter run on several
// threads at once. Errors (a root or folder that cannot be read, a symbolic-link loop, an
// exception thrown by a callback) never stop the walk: they are collected in the report.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/file_descriptor.hpp"

namespace zavlin {

// The most descriptors a walk keeps open for waiting folders by default: a small share of the
// usual limit of 1024 per process (fewer when the process may open fewer).
inline constexpr std::size_t k_walk_open_folders = 128;

enum class WalkEntryType { directory, file, symlink, other };

// One entry handed to the filter and the visitor, valid for that call only.
struct WalkEntry {
    std::string_view path;                      // the root as given, joined with the names below it
    unsigned depth = 0;                         // 0 for a root
    WalkEntryType type = WalkEntryType::other;  // a followed link to a folder is a directory
    bool is_link = false;                       // the entry itself is a symbolic link
    int parent_fd = -1;  // the open folder that holds the entry; -1 for a root

    bool is_dir() const { return type == WalkEntryType::directory; }
};

struct WalkOptions {
    std::optional<unsigned> max_depth;  // deepest level listed entries may have; none = no limit
    bool follow_links = false;  // descend into symbolic links to folders (loops are detected)
    bool hidden = false;        // also walk entries whose name begins with "."
    bool dot_ignore = true;     // honour `.ignore` files
    bool git_ignore = false;    // honour git's ignore rules inside repositories, and the ignore
                                // files of the folders above each root
    std::vector<std::string> skip_names;          // names never visited nor entered
    std::vector<std::filesystem::path> excludes;  // left out with everything below them, compared
                                                  // component by component with the entry paths
    unsigned threads = 0;  // 0 = `default_walk_threads()`, fewer when descriptors are short
    // How many listed folders may stay open for the folders waiting below them (a few more may
    // while the workers race for the last ones); none = what the descriptor limit leaves, at most
    // k_walk_open_folders.
    std::optional<std::size_t> open_folders;
    // The user's global git excludes file; none = ask git once per walk.
    std::optional<std::filesystem::path> global_excludes_file;
};

// Decides whether an entry is visited and, for a folder, entered. Empty = keep everything.
using WalkFilter = std::function<bool(const WalkEntry&)>;
// Receives every kept entry, the roots included.
using WalkVisitor = std::function<void(const WalkEntry&)>;
// Receives every folder the walk lists, once its whole listing is read: the folder's path, its
// descriptor (open for reading) and the names of all its entries ("." and ".." aside), hidden
// ones too, before any rule leaves one out; all of them for the call only. A folder that could
// not be opened or read whole comes with the descriptor -1 and no names.
using WalkListing =
    std::function<void(std::string_view folder, int fd, std::span<const std::string_view> names)>;

// What went wrong: the system refused something (an unreadable folder, a vanished root), a
// symbolic link led back to a folder above it, or the walk itself failed (an exception thrown
// by a callback or by the walker, such as running out of memory): entries may then be missing.
enum class WalkErrorKind { io, link_loop, failure };

struct WalkError {
    std::filesystem::path path;
    std::string message;
    WalkErrorKind kind = WalkErrorKind::io;
    int error_number = 0;  // the system's errno for an io error, else 0
};

// What a finished walk reports besides its visits.
struct WalkReport {
    std::vector<WalkError> errors;  // in no particular order
    bool failed = false;       // a failure happened, even one whose error could not be recorded
    bool interrupted = false;  // the program asked its work to end (interrupt_requested): the
                               // folders still waiting then were not listed
};

// The number of processors this process may run on, at least 1 and at most 12.
unsigned default_walk_threads();

// Opens the entry as the walk opens folders: by its name in the open folder above it, through a
// symbolic link only when the entry is a link the walk follows; a root by its path, as named.
// Valid for the visitor's call only (the folder above may be closed afterwards); not valid on
// failure, with errno telling why.
FileDescriptor open_walk_entry(const WalkEntry& entry, int flags);

// Walks `roots` (each one a folder, a file, or a link followed to either) and returns once every
// worker has finished. A root that does not exist is an error in the report.
WalkReport walk_dirs(const std::vector<std::filesystem::path>& roots, const WalkOptions& options,
                     const WalkFilter& filter, const WalkVisitor& visitor);
// The same, also handing each folder's listing to `listing` (on the walk's threads).
WalkReport walk_dirs(const std::vector<std::filesystem::path>& roots, const WalkOptions& options,
                     const WalkFilter& filter, const WalkVisitor& visitor,
                     const WalkListing& listing);

}  // namespace zavlin
