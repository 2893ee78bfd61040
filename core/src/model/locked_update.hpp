#pragma once
// Read-modify-write of a home-folder file under the file's lock (util/file_lock.hpp), so that two
// writers, in this process or another, never lose each other's change: the file is read afresh
// once the lock is held, changed, written, and only then is the lock released.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>

#include "error/core_error.hpp"
#include "util/file_lock.hpp"

namespace zavlin {

// What a change asks for once it has run.
enum class SaveChoice : std::uint8_t { save, keep };

// FileLock::acquire with its failure as CoreError::Io naming the lock file.
inline Result<FileLock> hold_lock(const std::filesystem::path& lock_file,
                                  LockWait wait = LockWait::wait) {
    auto lock = FileLock::acquire(lock_file, wait);
    if (!lock) return io_error_at(lock_file, std::move(lock).error());
    return std::move(*lock);
}

// A change of a loaded T; its error aborts the update and nothing is written.
template <class T>
using FileEdit = std::function<Result<SaveChoice>(T&)>;

// Takes the lock on `lock_file` as `wait` says, loads the value with `load`, applies `edit`, and
// writes it with `save` when the edit asks to. The value as it stands at the end is returned.
// CoreError::Io naming the lock file when the lock cannot be taken (EINTR: a signal stopped the
// wait; EWOULDBLOCK: busy, and not to be waited for); otherwise the first error of the steps.
template <class T, class Load, class Save>
Result<T> locked_update(const std::filesystem::path& lock_file, LockWait wait, Load&& load,
                        Save&& save, const FileEdit<T>& edit) {
    auto lock = hold_lock(lock_file, wait);
    if (!lock) return std::move(lock).error();
    Result<T> value = load();
    if (!value) return value;
    auto choice = edit(*value);
    if (!choice) return std::move(choice).error();
    if (*choice == SaveChoice::save) {
        if (auto saved = save(*value); !saved) return std::move(saved).error();
    }
    return value;
}

}  // namespace zavlin
