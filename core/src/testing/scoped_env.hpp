#pragma once
// Sets or removes one environment variable for a scope and restores it afterwards.
// Only for tests that run on one thread while the variable is changed.

#include <optional>
#include <string>

namespace zavlin {

class ScopedEnv {
public:
    // Sets `name` to `value`, or removes it when `value` is null.
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}  // namespace zavlin
