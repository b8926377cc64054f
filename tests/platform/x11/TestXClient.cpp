/*
 * Each client opens its own X connection and a pipe used to stop it. start() runs serve() on a
 * thread that polls both, and stop() writes one byte to the pipe and then joins that thread. If
 * either the connection or the pipe cannot be opened, the display stays null, running() is false
 * and start() does nothing.
 */
#include "TestXClient.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

namespace s::testing {

TestXClient::TestXClient()
{
    ::Display* x = XOpenDisplay(nullptr);
    // When the pipe fails, the open connection is closed again, so the client reads as not
    // running.
    if (x == nullptr || ::pipe(m_stop) != 0) {
        if (x != nullptr)
            XCloseDisplay(x);
        return;
    }
    m_display = x;
}

TestXClient::~TestXClient()
{
    stop();
    if (m_display != nullptr)
        XCloseDisplay(static_cast<::Display*>(m_display));
    if (m_stop[0] >= 0) {
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
}

void TestXClient::start()
{
    if (m_display != nullptr)
        m_thread = std::thread([this] { serve(); });
}

void TestXClient::stop()
{
    if (!m_thread.joinable())
        return;
    const char stopNow = 1;
    if (::write(m_stop[1], &stopNow, 1) == 1)
        m_thread.join();
}

void TestXClient::serve()
{
    auto* x = static_cast<::Display*>(m_display);
    pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    for (;;) {
        // Xlib's queue is drained before each poll, because events Xlib has already read from the
        // socket would not wake poll().
        while (XPending(x) > 0) {
            XEvent event;
            XNextEvent(x, &event);
            handle(&event);
            XFlush(x);
        }
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds, 2, -1) < 0)
            continue;
        // A byte on the stop pipe ends the thread. Only after the queue is drained is it checked,
        // so events that came in first are still handled.
        if (fds[1].revents != 0)
            return;
    }
}

}  // namespace s::testing
