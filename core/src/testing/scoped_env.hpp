#pragma once
// Sets or removes one environment variable for a scope and restores it afterwards.
// Only for tests that run on one thread while the variable is changed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavlin {

class ScopedEnv {
public:
    // Sets `name` to `value`, or removes it when `value` is null.
    ScopedEnv(std::string name, const char* value);
    ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name), value.c_str()) {}
    ScopedEnv(std::string name, const std::optional<std::string>& value)
        : ScopedEnv(std::move(name), value ? value->c_str() : nullptr) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Several variables changed for a scope; each comes back as it was, latest change undone first.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        while (!m_changes.empty()) m_changes.pop_back();
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name` to `value`, or removes it when `value` is none.
    void set(std::string name, const std::optional<std::string>& value) {
        m_changes.push_back(std::make_unique<ScopedEnv>(std::move(name), value));
    }

private:
    std::vector<std::unique_ptr<ScopedEnv>> m_changes;
};

}  // namespace zavlin
