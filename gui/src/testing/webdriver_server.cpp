#include "testing/webdriver_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zavlin::test_support {
namespace {

using namespace std::chrono_literals;

// A port nothing listens on right now. Another process could take it before the driver does;
// the driver then fails to start and the test says so.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    if (port == 0) throw std::runtime_error("no free loopback port");
    return port;
}

// Waits up to `limit` for the process to end; true when it did.
bool reaped(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || done < 0) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

}  // namespace

WebDriverServer::WebDriverServer(const std::filesystem::path& driver,
                                 const std::map<std::string, std::string>& env,
                                 const std::filesystem::path& log) {
    m_port = free_port();
    std::vector<std::string> words{driver.string(), "--port=" + std::to_string(m_port)};
    std::vector<std::string> env_words;
    for (const auto& [key, value] : env) env_words.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& word : words) argv.push_back(word.data());
    for (auto& word : env_words) envp.push_back(word.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls from here on.
        ::setpgid(0, 0);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) ::_exit(201);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(202);
    }
    if (m_pid < 0) throw std::runtime_error("cannot start WebKitWebDriver");
    ::setpgid(m_pid, m_pid);  // also from here, so the group exists before either side goes on

    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(1s);
    client.set_read_timeout(5s);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto response = client.Get("/status"); response && response->status == 200) return;
        std::this_thread::sleep_for(50ms);
    }
    stop();
    throw std::runtime_error("WebKitWebDriver did not answer within 20 s; see " + log.string());
}

WebDriverServer::~WebDriverServer() {
    stop();
}

void WebDriverServer::stop() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGTERM);
    reaped(m_pid, 3s);
    // Whatever is left of the group (the driver, the app, its web processes) goes by force.
    ::kill(-m_pid, SIGKILL);
    reaped(m_pid, 3s);
    m_pid = -1;
}

}  // namespace zavlin::test_support
