// A library that tests preload (LD_PRELOAD) into a program to send it a signal just before its
// Nth change of a name in the file system: a call of rename, renameat, renameat2, unlink,
// unlinkat or rmdir. N is read from ZAVLIN_TEST_KILL_AT_CHANGE; without it the program runs
// unchanged. The signal is SIGKILL, or the number ZAVLIN_TEST_KILL_SIGNAL names. Stopping the
// program before each change in turn shows what a kill -9 or a power cut at any point of an
// operation leaves behind; another signal, what the program makes of it there (SIGSTOP holds it
// at that point until it is continued).

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

long number_in(const char* variable, long otherwise) {
    const char* text = std::getenv(variable);
    return text != nullptr ? std::strtol(text, nullptr, 10) : otherwise;
}

long kill_at() {
    static const long at = number_in("ZAVLIN_TEST_KILL_AT_CHANGE", 0);
    return at;
}

void before_change() {
    static std::atomic<long> changes{0};
    static const int signal = static_cast<int>(number_in("ZAVLIN_TEST_KILL_SIGNAL", SIGKILL));
    if (kill_at() > 0 && ++changes == kill_at()) ::kill(::getpid(), signal);
}

template <class Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
    static const auto real = next_definition<int (*)(const char*, const char*)>("rename");
    before_change();
    return real(from, to);
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
    static const auto real =
        next_definition<int (*)(int, const char*, int, const char*)>("renameat");
    before_change();
    return real(from_folder, from, to_folder, to);
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
    static const auto real =
        next_definition<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    before_change();
    return real(from_folder, from, to_folder, to, flags);
}

int unlink(const char* path) {
    static const auto real = next_definition<int (*)(const char*)>("unlink");
    before_change();
    return real(path);
}

int unlinkat(int folder, const char* path, int flags) {
    static const auto real = next_definition<int (*)(int, const char*, int)>("unlinkat");
    before_change();
    return real(folder, path, flags);
}

int rmdir(const char* path) {
    static const auto real = next_definition<int (*)(const char*)>("rmdir");
    before_change();
    return real(path);
}

}  // extern "C"
