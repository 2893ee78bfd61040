/*
 * Builds a private user home and environment for each command test, then runs commands through the
 * dispatcher and blocks until the answer callback fulfils a promise, so each test reads answers in
 * order.
 */
#include "commands/testing/command_fixture.hpp"

#include <future>

#include "testing/audit_fixtures.hpp"

namespace zavlin::gui::test_support {
namespace fs = std::filesystem;

CommandFixture::CommandFixture() : m_user(m_root / "user"), m_home(m_root / "user" / ".zavlin") {
    fs::create_directories(m_user);
    m_env.set("HOME", m_user.string());
    // ZAVLIN_HOME, ZAVLIN_SHIM and ZAVLIN_CLI are unset so that values from the outer environment
    // do not reach the commands.
    m_env.set("ZAVLIN_HOME", std::nullopt);
    m_env.set("ZAVLIN_SERVICE_BASE", m_nowhere.url(""));
    m_env.set("SHELL", std::string("/bin/bash"));
    m_env.set("PATH", std::string("/usr/bin:/bin"));
    m_env.set("ZAVLIN_SHIM", std::nullopt);
    m_env.set("ZAVLIN_CLI", std::nullopt);
}

CommandAnswer CommandFixture::invoke(std::string_view name, const nlohmann::json& args) {
    std::promise<CommandAnswer> answered;
    auto answer = answered.get_future();
    const bool known = m_dispatcher.dispatch(
        name, args, [&answered](CommandAnswer a) { answered.set_value(std::move(a)); });
    EXPECT_TRUE(known) << name;
    // For an unknown name the test has already failed above, and a made-up error answer is
    // returned instead of waiting on a promise that nothing will fulfil.
    if (!known) return CommandAnswer::error("unknown command");
    return answer.get();
}

nlohmann::ordered_json CommandFixture::value_of(std::string_view name, const nlohmann::json& args) {
    const CommandAnswer answer = invoke(name, args);
    EXPECT_TRUE(answer.ok()) << name << ": " << answer.text;
    // A failed command yields null so the test can go on after recording the failure.
    if (!answer.ok()) return nullptr;
    return nlohmann::ordered_json::parse(answer.text);
}

std::string CommandFixture::error_of(std::string_view name, const nlohmann::json& args) {
    const CommandAnswer answer = invoke(name, args);
    EXPECT_FALSE(answer.ok()) << name << " answered " << answer.text;
    return answer.text;
}

void CommandFixture::serve_from(const std::string& base) {
    m_env.set("ZAVLIN_SERVICE_BASE", base);
}

void CommandFixture::fresh_security_cache() const {
    // An empty cache aged zero seconds counts as just fetched.
    zavlin::test_support::write_cache_aged(m_home, {}, {}, std::chrono::seconds(0));
}

}  // namespace zavlin::gui::test_support
