// A library that display tests preload (LD_PRELOAD) into the app to stand for a name server that
// never answers: a lookup (getaddrinfo) of the host name ZAVLIN_SILENTLY_LOOKED_UP_HOST, a build
// setting the tests share, never returns, and the file that ZAVLIN_TEST_SILENT_NAME_SERVER names is
// created when such a lookup begins, which tells the test that the app is waiting for it. Without
// the variable the program runs unchanged.

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

const char* lookup_note() {
    static const char* const path = std::getenv("ZAVLIN_TEST_SILENT_NAME_SERVER");
    return path;
}

[[noreturn]] void wait_forever() {
    const int note = ::open(lookup_note(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (note >= 0) ::close(note);
    for (;;) ::pause();
}

}  // namespace

extern "C" int getaddrinfo(const char* host, const char* service, const addrinfo* hints,
                           addrinfo** answer) {
    static const auto real = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (lookup_note() != nullptr && host != nullptr &&
        std::strcmp(host, ZAVLIN_SILENTLY_LOOKED_UP_HOST) == 0)
        wait_forever();
    return real(host, service, hints, answer);
}
