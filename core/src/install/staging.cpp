/*
 * Makes, takes over, deletes and sweeps the hidden staging folders of an install, each held under
 * an exclusive flock. create makes a new folder under a random name, retrying while the name is
 * taken, and locks it. take locks an existing folder and then renames it to a new hidden name in
 * one step. A StagingFolder holds the path and the locked descriptor, and remove deletes the tree
 * before the lock is dropped. remove_abandoned_staging deletes only folders whose lock it can
 * take, so a folder whose owner is still running is left alone.
 */
#include "install/staging.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "install/remove_dir_tree.hpp"
#include "util/dir_handle.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view k_suffix_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// There are 62 characters in 6 places, which gives 62^6 suffixes per kind and version; a clash
// only costs another attempt.
constexpr std::size_t k_suffix_length = 6;
// Names already taken are skipped; this many in a row means something else is wrong.
constexpr int k_name_attempts = 100;

class NameSource {
public:
    NameSource(RuntimeKind kind, std::string_view version) : m_kind(kind), m_version(version) {
        std::uint64_t seed = 0;
        // getentropy fills the 64-bit seed; if it fails, a single value from random_device seeds
        // the generator instead.
        if (::getentropy(&seed, sizeof seed) != 0) seed = std::random_device{}();
        m_rng.seed(seed);
    }

    std::string next() {
        std::uniform_int_distribution<std::size_t> pick(0, k_suffix_chars.size() - 1);
        std::string suffix;
        for (std::size_t i = 0; i < k_suffix_length; ++i) suffix += k_suffix_chars[pick(m_rng)];
        return staging_folder_name(m_kind, m_version, suffix);
    }

private:
    RuntimeKind m_kind;
    // A view only: the version string must outlive the NameSource, which create and take use only
    // within the call.
    std::string_view m_version;
    std::mt19937_64 m_rng;
};

FileDescriptor open_folder(const fs::path& path) {
    // O_DIRECTORY and O_NOFOLLOW make open fail with ENOTDIR or ELOOP on a file or a link, and
    // take relies on those errno values.
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool try_lock(const FileDescriptor& folder) {
    // LOCK_NB returns false at once if the lock is held elsewhere; the lock lasts until the
    // descriptor closes.
    return ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0;
}

// The folder just made at `path`, opened and locked; invalid when a sweep of abandoned folders
// took it between its making and its locking.
FileDescriptor lock_new_folder(const fs::path& path) {
    FileDescriptor folder = open_folder(path);
    // Each check can fail if a sweep races with the folder's making: the folder may be gone before
    // open, locked by the sweep, or no longer reached by `path`.
    if (!folder.valid() || !try_lock(folder) ||
        !name_leads_to(AT_FDCWD, path.c_str(), folder.get()))
        return {};
    return folder;
}

bool is_suffix_char(char c) {
    return k_suffix_chars.find(c) != std::string_view::npos;
}

}  // namespace

std::string staging_folder_name(RuntimeKind kind, std::string_view version,
                                std::string_view suffix) {
    // For node, "22.11.0" and "Xa81Qz" this gives ".node-22.11.0-Xa81Qz".
    std::string name = ".";
    name.append(runtime_kind_name(kind)).append("-").append(version).append("-").append(suffix);
    return name;
}

bool is_staging_folder_name(std::string_view name) {
    if (!name.starts_with('.')) return false;
    name.remove_prefix(1);
    // A kind matches only when "-" follows its name, so ".cache-22.11.0-Ab12Cd" matches no kind.
    const auto kind = std::find_if(k_all_kinds.begin(), k_all_kinds.end(), [&](RuntimeKind k) {
        return name.starts_with(runtime_kind_name(k)) &&
               name.substr(runtime_kind_name(k).size()).starts_with('-');
    });
    if (kind == k_all_kinds.end()) return false;
    name.remove_prefix(runtime_kind_name(*kind).size() + 1);
    // A version, "-" and the suffix.
    if (name.size() < k_suffix_length + 2) return false;
    const std::string_view suffix = name.substr(name.size() - k_suffix_length);
    // The version part is not checked beyond being present; ".node-1-Ab12C!" fails only because
    // "!" is not a suffix character.
    return name[name.size() - k_suffix_length - 1] == '-' &&
           std::all_of(suffix.begin(), suffix.end(), is_suffix_char);
}

Result<StagingFolder> StagingFolder::create(const fs::path& runtimes, RuntimeKind kind,
                                            std::string_view version) {
    NameSource names(kind, version);
    int error = EEXIST;
    // The loop goes on only while the last failure was a taken name; any other mkdir error, such
    // as ENOENT for a missing `runtimes`, ends it at once.
    for (int attempt = 0; attempt < k_name_attempts && error == EEXIST; ++attempt) {
        fs::path candidate = runtimes / names.next();
        if (::mkdir(candidate.c_str(), 0777) != 0) {
            error = errno;
            continue;
        }
        FileDescriptor lock = lock_new_folder(candidate);
        if (lock.valid()) return StagingFolder(std::move(candidate), std::move(lock));
        // Taken for abandoned by another install's sweep: that one deletes it.
        error = EEXIST;
    }
    // After 100 clashes in a row, the error reported is EEXIST.
    return io_error_at(runtimes, IoError::from_errno(error));
}

Result<std::optional<StagingFolder>> StagingFolder::take(const fs::path& runtimes, RuntimeKind kind,
                                                         std::string_view version,
                                                         const fs::path& folder) {
    FileDescriptor lock = open_folder(folder);
    // errno still holds the failure of open, because nothing runs between that call and this
    // check.
    if (!lock.valid()) {
        if (errno == ENOENT) return std::optional<StagingFolder>();
        if (errno != ENOTDIR && errno != ELOOP) return io_error_at_errno(folder);
        // A file or a link: gone in one step anyway.
        if (::unlink(folder.c_str()) != 0 && errno != ENOENT) return io_error_at_errno(folder);
        return std::optional<StagingFolder>();
    }
    // Locked before it moves, so that no sweep takes it for abandoned once it is hidden.
    if (!try_lock(lock)) return io_error_at_errno(folder);
    NameSource names(kind, version);
    int error = EEXIST;
    // Renaming onto an existing non-empty folder fails with EEXIST or ENOTEMPTY depending on the
    // system; both are treated as a taken name.
    for (int attempt = 0; attempt < k_name_attempts && (error == EEXIST || error == ENOTEMPTY);
         ++attempt) {
        fs::path candidate = runtimes / names.next();
        // The descriptor, and the lock on it, refer to the folder itself, so both follow it
        // through the rename.
        if (::rename(folder.c_str(), candidate.c_str()) == 0) {
            return std::optional<StagingFolder>(
                StagingFolder(std::move(candidate), std::move(lock)));
        }
        error = errno;
    }
    return io_error_at(folder, IoError::from_errno(error));
}

StagingFolder::~StagingFolder() {
    (void)remove();
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_lock(std::move(other.m_lock)) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
    if (this != &other) {
        (void)remove();
        m_path = std::exchange(other.m_path, {});
        m_lock = std::move(other.m_lock);
    }
    return *this;
}

Result<void> StagingFolder::remove() {
    if (m_path.empty()) return {};
    // Deleted while still locked, so no sweep works on it at the same time; a stopped deletion
    // leaves it unlocked, for the sweep.
    auto removed = remove_dir_tree(std::exchange(m_path, {}));
    m_lock.reset();
    if (!removed) return std::move(removed).error();
    return {};
}

Result<void> remove_out_of_sight(const fs::path& runtimes, RuntimeKind kind,
                                 std::string_view version, const fs::path& folder) {
    auto taken = StagingFolder::take(runtimes, kind, version, folder);
    if (!taken) return std::move(taken).error();
    // When there was no folder to take, the folder counts as removed.
    if (!*taken) return {};
    return (*taken)->remove();
}

void remove_abandoned_staging(const fs::path& runtimes) {
    // All names are collected, and the listing is closed, before anything is deleted, so no entry
    // is removed while the listing is still being read.
    std::vector<std::string> names;
    {
        DirHandle listing = DirHandle::open(runtimes);
        if (!listing.valid()) return;
        while (const dirent* entry = listing.next()) {
            if (is_staging_folder_name(entry->d_name)) names.emplace_back(entry->d_name);
        }
    }
    for (const std::string& name : names) {
        const fs::path path = runtimes / name;
        // A folder whose owner is alive is locked; the lock of a killed process went with it.
        FileDescriptor folder = open_folder(path);
        // Any failure skips that folder: it may be gone, its owner may still hold the lock, or its
        // name may lead elsewhere. The descriptor stays open through the deletion, so the folder
        // stays locked until the end of the iteration.
        if (!folder.valid() || !try_lock(folder) ||
            !name_leads_to(AT_FDCWD, path.c_str(), folder.get()))
            continue;
        const auto removed = remove_dir_tree(path);
        // Only a deletion that reports stopped ends the sweep; failures on single folders are
        // ignored and the loop moves on.
        if (removed && *removed == TreeRemoval::stopped) return;
    }
}

}  // namespace zavlin
