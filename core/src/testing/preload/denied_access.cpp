// A library that tests preload (LD_PRELOAD) into a program to deny it what a file mode denies
// any user but root, whom no mode stops (the tests run as root):
// - ZAVLIN_TEST_UNENTERABLE names a folder its user may list but not enter, as one with read but
//   no search permission: looking a name up through a descriptor of that folder (openat,
//   fstatat) fails with EACCES, while opening and listing the folder itself works;
// - ZAVLIN_TEST_DENY_READ names files (by their last component) its user may not read: opening
//   one for reading fails with EACCES, while its status can still be looked at.
// Without the variables the program runs unchanged.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "testing/preload/open_mode.hpp"

namespace {

struct FolderId {
    bool set = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

template <class Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

const FolderId& unenterable() {
    static const FolderId id = [] {
        FolderId folder;
        struct stat st {};
        const char* path = std::getenv("ZAVLIN_TEST_UNENTERABLE");
        if (path != nullptr && ::stat(path, &st) == 0) folder = {true, st.st_dev, st.st_ino};
        return folder;
    }();
    return id;
}

// Whether looking `name` up below the open folder `folder` is refused: a relative name, and the
// folder is the unenterable one.
bool refused(int folder, const char* name) {
    const FolderId& id = unenterable();
    if (!id.set || folder < 0 || name == nullptr || name[0] == '/' || name[0] == '\0') return false;
    const int saved = errno;
    struct stat st {};
    const bool inside = ::fstat(folder, &st) == 0 && st.st_dev == id.dev && st.st_ino == id.ino;
    errno = saved;
    return inside;
}

// Whether `path` opened with `flags` is one of the files that may not be read.
bool denied(const char* path, int flags) {
    static const char* const name = std::getenv("ZAVLIN_TEST_DENY_READ");
    if (name == nullptr || path == nullptr || (flags & O_ACCMODE) != O_RDONLY) return false;
#ifdef O_PATH
    if ((flags & O_PATH) != 0) return false;
#endif
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash == nullptr ? path : slash + 1, name) == 0;
}

}  // namespace

extern "C" {

int openat(int folder, const char* path, int flags, ...) {
    static const auto real = next_definition<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = zavlin::test_support::open_mode(flags, args);
    va_end(args);
    if (refused(folder, path) || denied(path, flags)) {
        errno = EACCES;
        return -1;
    }
    return real(folder, path, flags, mode);
}

int fstatat(int folder, const char* path, struct stat* st, int flags) {
    static const auto real =
        next_definition<int (*)(int, const char*, struct stat*, int)>("fstatat");
    if (refused(folder, path)) {
        errno = EACCES;
        return -1;
    }
    return real(folder, path, st, flags);
}

}  // extern "C"
