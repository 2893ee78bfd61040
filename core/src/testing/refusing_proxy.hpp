#pragma once
// An HTTP proxy on 127.0.0.1 that refuses every request and notes each one's request line, so a
// test can tell which requests were sent through a proxy, and where to:
//
//     RefusingProxy proxy;
//     // ... https_proxy=proxy.url(), a request for https://updates.example.invalid/ ...
//     EXPECT_EQ(proxy.request_lines(),
//               std::vector<std::string>{"CONNECT updates.example.invalid:443 HTTP/1.1"});

#include <memory>
#include <string>
#include <vector>

namespace zavlin {

class RefusingProxy {
public:
    // Listens on a port the system picks, on a thread of its own, until destroyed; throws
    // std::runtime_error when it cannot listen.
    RefusingProxy();
    ~RefusingProxy();
    RefusingProxy(const RefusingProxy&) = delete;
    RefusingProxy& operator=(const RefusingProxy&) = delete;

    // "http://127.0.0.1:<port>"
    std::string url() const;
    // The first line of every request so far, in order of arrival; each was answered
    // "403 Forbidden".
    std::vector<std::string> request_lines() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zavlin
