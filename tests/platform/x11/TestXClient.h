#pragma once

#include <thread>

namespace s::testing {

// Another client of the X server for a test: a connection of its own and a thread that hands
// every event to handle() until the client ends. Derived classes call start() when they are
// ready for events and stop() first in their destructor.
class TestXClient {
public:
    TestXClient();
    virtual ~TestXClient();
    TestXClient(const TestXClient&) = delete;
    TestXClient& operator=(const TestXClient&) = delete;

    bool running() const { return m_display != nullptr; }

protected:
    // The connection (a ::Display*), null when the server could not be reached.
    void* display() const { return m_display; }
    void start();
    void stop();
    // On the client's thread, for each event (an XEvent*).
    virtual void handle(void* event) = 0;

private:
    void serve();

    void* m_display = nullptr;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

}  // namespace s::testing
