#pragma once
// A WebKitWebDriver process for one test: on a free loopback port, in a process group of its own
// so that ending it also ends the app it started, whatever state the test left it in.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

namespace zavlin::test_support {

class WebDriverServer {
public:
    // Starts the driver with exactly `env` as its environment (which the app inherits) and waits
    // until it answers; its output goes to `log`. Throws when it does not come up in time.
    WebDriverServer(const std::filesystem::path& driver,
                    const std::map<std::string, std::string>& env,
                    const std::filesystem::path& log);
    // Ends the driver and everything it started: politely first, then by force.
    ~WebDriverServer();
    WebDriverServer(const WebDriverServer&) = delete;
    WebDriverServer& operator=(const WebDriverServer&) = delete;

    int port() const { return m_port; }

private:
    void stop();

    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace zavlin::test_support
