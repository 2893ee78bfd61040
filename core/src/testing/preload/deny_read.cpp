// A library that tests preload (LD_PRELOAD) into a program so that it may not read the files
// named ZAVLIN_TEST_DENY_READ (a last component): opening one for reading fails with EACCES, as
// for a user without read permission, while its status can still be looked at. Tests run as
// root, whom no file mode stops; without the variable the program runs unchanged.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "testing/preload/open_mode.hpp"

namespace {

bool denied(const char* path, int flags) {
    static const char* const name = std::getenv("ZAVLIN_TEST_DENY_READ");
    if (name == nullptr || path == nullptr || (flags & O_ACCMODE) != O_RDONLY) return false;
#ifdef O_PATH
    if ((flags & O_PATH) != 0) return false;
#endif
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash == nullptr ? path : slash + 1, name) == 0;
}

template <class Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The one call through which zavlin opens the files it reads.
int openat(int folder, const char* path, int flags, ...) {
    static const auto real = next_definition<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = zavlin::test_support::open_mode(flags, args);
    va_end(args);
    if (denied(path, flags)) {
        errno = EACCES;
        return -1;
    }
    return real(folder, path, flags, mode);
}

}  // extern "C"
