/*
 * Runs a small HTTP server on a loopback port that answers every request with 403 and records each
 * request's first line. The constructor binds port 0 so the system picks a port, reads that port
 * back, and starts a thread that accepts and answers clients one at a time. The destructor wakes
 * the thread through a pipe and joins it. request_lines copies the recorded lines under the mutex
 * from any thread.
 */
#include "testing/refusing_proxy.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "util/file_descriptor.hpp"

namespace zavlin {

struct RefusingProxy::Impl {
    FileDescriptor listener;
    int stop_pipe[2] = {-1, -1};  // written to when the proxy is destroyed
    int port = 0;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<std::string> lines;

    void serve() {
        for (;;) {
            pollfd waiting[2] = {{listener.get(), POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
            // Blocks until a client connects or the stop pipe becomes readable; any byte on the
            // pipe, or a poll error, ends the thread.
            if (::poll(waiting, 2, -1) < 0 || waiting[1].revents != 0) return;
            const FileDescriptor client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.valid()) answer(client.get());
        }
    }

    // Reads the request's head, notes its first line and refuses it.
    void answer(int client) {
        std::string head;
        char buffer[1024];
        // Reads until the blank line that ends the head, until the peer closes, or once 64 KiB
        // have arrived, so a client that never finishes its head cannot grow the buffer without
        // limit.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        {
            // The test thread may call request_lines while this thread appends.
            const std::scoped_lock hold(mutex);
            // When no CRLF arrived, find gives npos and the whole partial head is recorded.
            lines.push_back(head.substr(0, head.find("\r\n")));
        }
        // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE in the test
        // process.
        constexpr std::string_view refusal =
            "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(client, refusal.data(), refusal.size(), MSG_NOSIGNAL);
    }
};

RefusingProxy::RefusingProxy() : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    impl.listener = FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address is zeroed with port 0; after bind, getsockname overwrites it with the port the
    // system chose, which is read here.
    socklen_t size = sizeof address;
    if (!impl.listener.valid() ||
        ::bind(impl.listener.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(impl.listener.get(), 16) != 0 ||
        ::getsockname(impl.listener.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(impl.stop_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("the refusing proxy could not listen");
    }
    impl.port = ntohs(address.sin_port);
    // The lambda keeps a reference to the Impl on the heap, whose address stays fixed for the
    // proxy's life, and the thread starts only after every resource it polls exists.
    impl.thread = std::thread([&impl] { impl.serve(); });
}

RefusingProxy::~RefusingProxy() {
    (void)::write(m_impl->stop_pipe[1], "x", 1);
    // Joining before closing the pipe ensures the thread never polls a descriptor that is already
    // closed.
    m_impl->thread.join();
    ::close(m_impl->stop_pipe[0]);
    ::close(m_impl->stop_pipe[1]);
}

std::string RefusingProxy::url() const {
    return "http://127.0.0.1:" + std::to_string(m_impl->port);
}

std::vector<std::string> RefusingProxy::request_lines() const {
    const std::scoped_lock hold(m_impl->mutex);
    return m_impl->lines;
}

}  // namespace zavlin
