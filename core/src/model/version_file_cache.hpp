#pragma once
// The version files of folders as resolution reads them, shared by every resolution made through
// one cache: a scan's inspection workers all at once, the rehash's, or the kinds of one call.
//
// Each folder is a node holding its six version files, read once, and, for each kind, the
// nearest declaration from that folder up to the end of the walk. A folder's answer is built on
// its parent's, so a deep tree costs each folder's files one reading and each folder one step,
// however many projects lie below it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "model/version_file.hpp"
#include "util/ancestors.hpp"
#include "util/io_error.hpp"
#include "util/read_file.hpp"

namespace zavlin {

struct FileWarning {
    std::filesystem::path file;
    std::string message;
};

// Called with a version file's path each time the cache reads one (a seam for tests).
using VersionFileReadObserver = std::function<void(const std::filesystem::path& file)>;

// A version file as a cache entry of the launcher may stamp it: what reading it saw, or, for a
// regular file that is there but that the user may not read, that its content is unknown.
struct LookedFile {
    FileSeen seen;
    bool unread = false;
};

// Whether a version file that could not be read counts as absent: nothing is there (ENOENT,
// ENOTDIR), nothing there is a file to read (a folder, a link loop, a name too long, a socket),
// or the user may not read it (EACCES, EPERM). Any other failure (no descriptor left, an I/O
// error) tells nothing of what the file declares.
bool unread_file_counts_as_absent(const IoError& error);

// Thread-safe: any number of threads may resolve through one cache at once. Nothing it reads is
// looked at again while it lives, so a cache lives for one scan, one rehash or one call; a file
// whose read failed (unread_file_counts_as_absent false) fails every walk that needs it while the
// cache lives.
class VersionFileCache {
public:
    class Tree;     // the folders of the walks that end at one stop folder
    struct Folder;  // one folder: its files as read and its nearest declarations

    VersionFileCache();
    explicit VersionFileCache(VersionFileReadObserver observer);
    ~VersionFileCache();
    VersionFileCache(const VersionFileCache&) = delete;
    VersionFileCache& operator=(const VersionFileCache&) = delete;

    // Where the walk from a folder found a kind declared.
    struct Found {
        const VersionDeclaration* declaration;  // owned by the cache
        std::filesystem::path file;             // the declaring file, named as the walk names it
    };

    // `dir` as a walk up to `stop` starts from it; `dir` must outlive it. Its text as passed names
    // the walk's first folder, the others are named by their components ("." and extra slashes
    // dropped). `dir_fd`, when given, is `dir` open (O_PATH will do) and stays open while the
    // Start is used: the folder's own files, when they are read now, are read through it.
    struct Start {
        Folder* folder;
        std::string_view dir;
        int dir_fd = -1;
    };
    Start start(const std::filesystem::path& dir, const WalkStop& stop, int dir_fd = -1);

    // The nearest declaration of `kind` on the walk from `start`, reading the files of the
    // folders it reaches on first need; none when no folder declares the kind. The warnings of
    // the files this walk reaches that no earlier walk through the cache reported are appended to
    // `warnings`, in the order a walk reads them. Fails with CoreError::Io naming the file when
    // a file the walk reaches before the declaration could not be read for a reason that leaves
    // it unknown.
    Result<std::optional<Found>> find(const Start& start, RuntimeKind kind,
                                      std::vector<FileWarning>& warnings);

    // The folders a walk from `dir` up to `stop` reads, nearest first, at most `limit` of them.
    std::vector<std::filesystem::path> walk(const std::filesystem::path& dir, const WalkStop& stop,
                                            std::size_t limit = SIZE_MAX);

    // The six version files of `folder` (k_version_file_names order) as reading them saw them,
    // reading them now when the cache has not; a file the read could not tell of is looked at
    // with stat (not present when that fails; unread when it is a regular file). Fails as find
    // does for a file whose read failed.
    Result<std::array<LookedFile, std::size(k_version_file_names)>> look(
        const std::filesystem::path& folder, const WalkStop& stop);

    // Warnings kept for a caller that resolves kinds one at a time (resolve_kind), then taken.
    void keep_warnings(std::vector<FileWarning> warnings);
    std::vector<FileWarning> take_warnings();

private:
    Tree& tree(const WalkStop& stop);

    VersionFileReadObserver m_observer;
    std::mutex m_mutex;                          // guards the two members below
    std::vector<std::unique_ptr<Tree>> m_trees;  // one per stop folder, nearly always one
    std::vector<FileWarning> m_warnings;
    std::atomic<Tree*> m_last_tree{nullptr};  // the tree found last
};

}  // namespace zavlin
