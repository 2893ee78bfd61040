#pragma once
// Gate: holds a fixture server's answer, on the server's thread, until the test opens it, and
// tells the test that the answer got there. A wait gives up after a minute, so a test that fails
// before opening it still ends.
//
//     Gate gate;
//     server.route("/slow", [&gate](const LoggedRequest&) {
//         gate.wait();
//         return FixtureResponse::status_only(404);
//     });

#include <condition_variable>
#include <mutex>

namespace zavlin::test_support {

class Gate {
public:
    // Notes that the gate was reached, then blocks until it is open (or a minute passed).
    void wait();
    // Lets every wait, those to come included, go on at once.
    void open();
    // Whether some wait has begun.
    bool reached() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

}  // namespace zavlin::test_support
