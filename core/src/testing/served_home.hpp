#pragma once
// A home of its own for runs of the built zavlin, with the services (release indexes, security
// feeds) served from this process, as the tests of the commands that read data use it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_process.hpp"
#include "testing/fixture_server.hpp"
#include "testing/test_home.hpp"

namespace zavlin::test_support {

class ServedHome {
public:
    // zavlin's home in <user>/zavlin, zsh as the shell, the services at the fixture server.
    ServedHome();

    std::filesystem::path home() const { return m_machine.home(); }
    const std::filesystem::path& user() const { return m_machine.user(); }
    FixtureServer& server() { return m_server; }
    // Today as YYYY-MM-DD.
    std::string today() const;

    // Runs `zavlin words...` in the user's folder with this home and `service_base` only.
    ChildRun zavlin(std::vector<std::string> words);

    // End-of-life data that holds whatever the day (node 16 long ended, node 22 current, nothing
    // for bun and deno) and one node advisory against 22.11.0.
    void serve_security_feeds();
    // node 22.11.0 (the default) used by the active project <user>/dev/web, node 16.20.2 unused.
    void install_two_nodes();
    // How many requests went to the security feeds.
    std::size_t security_requests() const;

    // Where the programs find the services.
    std::string service_base;

private:
    TestHome m_machine;
    FixtureServer m_server;
};

}  // namespace zavlin::test_support
