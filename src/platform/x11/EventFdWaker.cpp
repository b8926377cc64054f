/*
 * An eventfd counter wakes the loop: wake adds one, clear drains the whole count with one read,
 * and waitAlone polls the descriptor by itself.
 */
#include "platform/x11/EventFdWaker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace s::platform::x11 {

// Nonblocking, so wake and clear return at once instead of blocking on a full or an empty counter.
EventFdWaker::EventFdWaker() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventFdWaker::~EventFdWaker()
{
    if (m_fd >= 0)
        close(m_fd);
}

void EventFdWaker::wake()
{
    const std::uint64_t one = 1;
    while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void EventFdWaker::clear()
{
    std::uint64_t count = 0;
    while (read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

void EventFdWaker::waitAlone(int timeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    while (poll(&p, 1, timeoutMs) < 0 && errno == EINTR) {
    }
}

}  // namespace s::platform::x11
