/*
 * Sets or removes one environment variable on construction, then restores its earlier value, or
 * removes it again if it was unset, on destruction.
 */
#include "testing/scoped_env.hpp"

#include <cstdlib>

namespace zavlin {

ScopedEnv::ScopedEnv(std::string name, const char* value) : m_name(std::move(name)) {
    // m_old stays empty when the variable was unset, and the destructor reads that as a cue to
    // remove it.
    if (const char* old = std::getenv(m_name.c_str())) m_old = old;
    if (value != nullptr) {
        ::setenv(m_name.c_str(), value, 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (m_old) {
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

}  // namespace zavlin
