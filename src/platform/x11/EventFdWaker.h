#pragma once

#include "platform/window/ThreadQueue.h"

namespace s::platform::x11 {

// The wake-up of an X11 loop: an eventfd its wait polls beside the connection.
class EventFdWaker final : public IWaker {
public:
    EventFdWaker();
    ~EventFdWaker() override;
    EventFdWaker(const EventFdWaker&) = delete;
    EventFdWaker& operator=(const EventFdWaker&) = delete;

    void wake() override;
    void clear() override;
    void waitAlone(int timeoutMs) override;
    // -1 when the descriptor could not be made.
    int fd() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace s::platform::x11
