#include "util/shared_library.hpp"

#include <dlfcn.h>

namespace zavlin {
namespace {

std::string loader_reason() {
    const char* reason = ::dlerror();
    return reason != nullptr ? reason : "unknown reason";
}

}  // namespace

Expected<SharedLibrary, std::string> SharedLibrary::open(const char* name) {
    // Every symbol is bound now, so a library that lacks one fails here and not in mid-call;
    // local, so its symbols never stand in for the program's own.
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return Unexpected(std::string(name) + " could not be loaded: " + loader_reason());
    }
    return SharedLibrary(handle, name);
}

void* SharedLibrary::find(const char* symbol, std::string& error) const {
    ::dlerror();
    void* address = ::dlsym(m_handle, symbol);
    if (address == nullptr) {
        error = std::string(m_name) + " could not be loaded: " + loader_reason();
    }
    return address;
}

}  // namespace zavlin
