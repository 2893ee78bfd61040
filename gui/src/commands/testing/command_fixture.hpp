#pragma once
// The command tests' machine: a temporary user home with zavlin's home below it, the environment
// pointed at them (no outside service reachable unless a test serves one), a recording host and
// a dispatcher, and one call that runs a command as the page would and waits for its answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "commands/command_answer.hpp"
#include "commands/command_dispatcher.hpp"
#include "commands/harness/recording_host.hpp"
#include "testing/fixture_server.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui::test_support {

class CommandFixture : public ::testing::Test {
protected:
    CommandFixture();

    // The answer of `name` with `args`; fails the test when the name is unknown.
    CommandAnswer invoke(std::string_view name,
                         const nlohmann::json& args = nlohmann::json::object());
    // The value of a command that must succeed, keys in the order it wrote them.
    nlohmann::ordered_json value_of(std::string_view name,
                                    const nlohmann::json& args = nlohmann::json::object());
    // The text of a command that must fail.
    std::string error_of(std::string_view name,
                         const nlohmann::json& args = nlohmann::json::object());

    // Outside services are fetched from `base` (ZAVLIN_SERVICE_BASE).
    void serve_from(const std::string& base);
    // A security cache fetched just now and holding nothing, so no command refreshes it.
    void fresh_security_cache() const;

    const std::filesystem::path& user() const { return m_user; }
    const std::filesystem::path& home() const { return m_home; }

    zavlin::test_support::TempDir m_root{"zavlin-commands"};
    std::filesystem::path m_user;
    std::filesystem::path m_home;
    RefusingAddress m_nowhere;
    ScopedEnvironment m_env;
    RecordingHost m_host{"0.1.0"};
    CommandDispatcher m_dispatcher{m_host};
};

}  // namespace zavlin::gui::test_support
