/*
 * Handles the install root on disk: finding it from a running program, preparing it before an
 * update, clearing leftovers, checking an unpacked version, switching `current` and pruning old
 * versions. activate_version moves folders by rename inside the root and replaces `current`
 * through point_current, undoing each completed rename when a later step fails. entry_names gives
 * both removal functions a list of names read before anything is removed.
 */
#include "update/install_root.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "model/semver.hpp"
#include "update/temp_path.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view k_versions_folder = "versions";
constexpr std::string_view k_current_link = "current";
constexpr std::string_view k_new_link = ".current.new";
constexpr std::string_view k_replaced_prefix = ".replaced-";

CoreError not_writable(const fs::path& folder) {
    return CoreError::UpdateFailed{fmt::format(
        "cannot install the update: {} is not writable (an app installed for the whole system is "
        "updated the way it was installed); nothing was changed",
        folder.string())};
}

// EROFS counts too, so a read-only mount gets the not-writable message rather than a bare I/O
// error.
bool is_permission_error(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The folder exists: is it writable by this process (its effective ids, as a write would be)?
Result<void> require_writable(const fs::path& folder) {
    // Write and search permission are both needed to create or rename entries in the folder;
    // AT_EACCESS makes the check use the effective ids.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return {};
    if (is_permission_error(errno)) return not_writable(folder);
    return io_error_at_errno(folder);
}

// The name of the version `current` points at, when it is a link.
std::optional<std::string> current_version_name(const fs::path& root) {
    std::error_code error;
    const fs::path target = fs::read_symlink(root / k_current_link, error);
    // A target ending in a slash has an empty filename and gives nothing; "versions/0.2.0" gives
    // "0.2.0".
    if (error || target.filename().empty()) return std::nullopt;
    return target.filename().string();
}

// Replaces `current` by a link to `target` in one rename, so that it always names a version.
Result<void> point_current(const fs::path& root, const fs::path& target) {
    const fs::path link = root / k_current_link;
    const fs::path new_link = root / k_new_link;
    ::unlink(new_link.c_str());
    if (::symlink(target.c_str(), new_link.c_str()) != 0) return io_error_at_errno(new_link);
    // rename over the existing link replaces it atomically, so `current` never goes missing in
    // between.
    if (::rename(new_link.c_str(), link.c_str()) != 0) {
        // errno is saved before unlink can overwrite it.
        const int error = errno;
        ::unlink(new_link.c_str());
        return io_error_at(link, IoError::from_errno(error));
    }
    return {};
}

// The names in `folder`, read before anything in it is removed; none when it cannot be read.
std::vector<std::string> entry_names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    // An error while stepping ends the loop and keeps the names read so far.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    return names;
}

bool is_leftover(std::string_view name) {
    return name.starts_with(k_download_prefix) || name.starts_with(k_staging_prefix) ||
           name.starts_with(k_replaced_prefix) || name == k_new_link;
}

}  // namespace

fs::path stable_program_path(const fs::path& root) {
    return root / k_current_link / k_app_program;
}

std::optional<fs::path> install_root_of(const fs::path& program) {
    std::error_code error;
    const fs::path real = fs::canonical(program, error);
    if (error) return std::nullopt;
    // For /opt/z/versions/0.1.0/zavlin-gui the grandparent is /opt/z/versions, so /opt/z is
    // answered; canonical has already followed `current`, so the stable path gives the same root.
    const fs::path versions = real.parent_path().parent_path();
    if (versions.filename() != k_versions_folder) return std::nullopt;
    return versions.parent_path();
}

Result<std::optional<fs::path>> prepare_install_root(const fs::path& root) {
    std::optional<fs::path> created;
    std::error_code error;
    // Walks up from root and keeps the highest missing folder: for /a/b/c where only /a exists, it
    // records /a/b/c, then /a/b, and stops at /a. symlink_status makes a dangling link count as
    // existing.
    for (fs::path folder = root; folder.has_relative_path(); folder = folder.parent_path()) {
        if (fs::exists(fs::symlink_status(folder, error))) break;
        created = folder;
    }
    fs::create_directories(root, error);
    if (error) {
        if (is_permission_error(error.value())) return not_writable(root);
        return io_error_at(root, IoError{error, {}});
    }
    if (auto writable = require_writable(root); !writable) return writable.error();
    const fs::path versions = root / k_versions_folder;
    // A missing versions folder passes, since activate_version creates it.
    if (fs::is_directory(fs::symlink_status(versions, error))) {
        if (auto writable = require_writable(versions); !writable) return writable.error();
    }
    const fs::path current = root / k_current_link;
    const fs::file_status status = fs::symlink_status(current, error);
    // A missing `current` (a first install) passes; anything but a link is refused rather than
    // replaced.
    if (fs::exists(status) && !fs::is_symlink(status)) {
        return CoreError::UpdateFailed{fmt::format(
            "cannot install the update: {} is not a link to a version folder; nothing was changed",
            current.string())};
    }
    return created;
}

void remove_created_root(const fs::path& root, const fs::path& created) {
    ::unlink((root / k_lock_file).c_str());
    // rmdir fails on a folder that is not empty, which ends the walk; for root /a/b/c and created
    // /a/b it removes c, then b, and stops.
    for (fs::path folder = root; ::rmdir(folder.c_str()) == 0 && folder != created;
         folder = folder.parent_path()) {
    }
}

void remove_leftovers(const fs::path& root) {
    std::error_code ignored;
    for (const std::string& name : entry_names(root)) {
        if (is_leftover(name)) fs::remove_all(root / name, ignored);
    }
}

Result<void> check_version_folder(const fs::path& folder) {
    for (std::string_view name : k_version_programs) {
        struct stat info {};
        const fs::path program = folder / name;
        // lstat refuses a link in a program's place; only the owner's execute bit is required.
        if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            (info.st_mode & S_IXUSR) == 0) {
            return CoreError::UpdateFailed{fmt::format(
                "the update's archive holds no {} program at its top; nothing was installed",
                name)};
        }
    }
    return {};
}

Result<std::optional<std::string>> activate_version(const fs::path& root, const fs::path& staged,
                                                    std::string_view version) {
    const fs::path versions = root / k_versions_folder;
    if (::mkdir(versions.c_str(), 0755) != 0 && errno != EEXIST) return io_error_at_errno(versions);
    // `current` gets the relative target versions/<version>, which current_version_name reads
    // back.
    const fs::path relative_target = fs::path(k_versions_folder) / version;
    const fs::path target = root / relative_target;
    // Read before the switch, so it names the version that ran until now.
    const std::optional<std::string> previous = current_version_name(root);

    // A folder of the same version (left by an update whose restart failed, or placed by hand)
    // is moved aside, and comes back if the new one cannot take its place.
    std::optional<TempPath> aside;
    fs::path set_aside;
    if (struct stat info{}; ::lstat(target.c_str(), &info) == 0) {
        auto holder = TempPath::create_folder(root, k_replaced_prefix);
        if (!holder) return holder.error();
        // The old folder goes into a new ".replaced-" folder in the root, so the rename stays
        // inside the root and remove_leftovers finds it after a kill.
        set_aside = holder->path() / "old";
        if (::rename(target.c_str(), set_aside.c_str()) != 0) return io_error_at_errno(target);
        aside = std::move(*holder);
    }
    const auto restore_aside = [&] {
        if (aside) ::rename(set_aside.c_str(), target.c_str());
    };

    if (::rename(staged.c_str(), target.c_str()) != 0) {
        const int error = errno;
        restore_aside();
        return io_error_at(target, IoError::from_errno(error));
    }
    if (auto switched = point_current(root, relative_target); !switched) {
        ::rename(target.c_str(), staged.c_str());
        restore_aside();
        return switched.error();
    }
    return previous;
}

void remove_other_versions(const fs::path& root, const std::set<std::string>& keep) {
    std::error_code ignored;
    const fs::path versions = root / k_versions_folder;
    for (const std::string& name : entry_names(versions)) {
        // Only names that parse as versions are removed, so other entries in versions/ stay.
        if (!keep.contains(name) && parse_version(name)) fs::remove_all(versions / name, ignored);
    }
}

}  // namespace zavlin
