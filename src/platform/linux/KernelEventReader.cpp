#include "platform/linux/KernelEventReader.h"

#include "platform/ErrorCodes.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace s::platform::linux_impl {

KernelEventReader::KernelEventReader(std::size_t largestEvent)
    : m_largestEvent(largestEvent), m_buffer(new (std::nothrow) std::byte[kInitialSize])
{
    if (m_buffer)
        m_capacity = kInitialSize;
}

bool KernelEventReader::makeRoom()
{
    if (m_position == m_end)
        m_position = m_end = 0;
    // Moved to the front only when the room behind is short: a read ahead while most of the
    // buffer waits must not copy it every time.
    if (m_capacity - m_end >= m_largestEvent)
        return true;
    if (m_position > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_position, m_end - m_position);
        m_end -= m_position;
        m_position = 0;
    }
    if (m_capacity - m_end >= m_largestEvent)
        return true;
    // Events read ahead of the one being handled are kept: the room grows instead.
    const std::size_t size = m_capacity * 2;
    if (size > kLargestSize)
        return false;
    std::unique_ptr<std::byte[]> larger(new (std::nothrow) std::byte[size]);
    if (!larger)
        return false;
    std::memcpy(larger.get(), m_buffer.get(), m_end);
    m_buffer = std::move(larger);
    m_capacity = size;
    return true;
}

int KernelEventReader::read(int descriptor)
{
    if (!makeRoom()) {
        // No room for another event: what is queued stays there for the next read.
        m_drained = false;
        return kErrorSuccess;
    }
    for (;;) {
        const std::size_t room = m_capacity - m_end;
        const ssize_t count = ::read(descriptor, m_buffer.get() + m_end, room);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            m_drained = true;
            return errno == EAGAIN ? kErrorSuccess : errorFromErrno(errno);
        }
        m_end += static_cast<std::size_t>(count);
        m_drained = room - static_cast<std::size_t>(count) >= m_largestEvent;
        return kErrorSuccess;
    }
}

}  // namespace s::platform::linux_impl
