#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace s::platform::linux_impl {

// What a kernel notification descriptor (inotify, fanotify) has queued, read in large pieces
// into one buffer and taken from its front. The kernel hands out whole events only, so the bytes
// not taken yet always start with an event.
class KernelEventReader {
public:
    // largestEvent: the size of the longest single event. A read that left at least that much
    // room took everything that was queued.
    explicit KernelEventReader(std::size_t largestEvent);

    // False when the buffer could not be allocated.
    bool isReady() const { return m_buffer != nullptr; }

    // Reads what the kernel has queued into the room behind the bytes not taken yet (moved to
    // the front first), growing the buffer up to its limit when that room could not hold the
    // largest event. Returns 0, or the system error code of a failed read (an empty queue is no
    // failure). With EINTR the read is made again.
    int read(int descriptor);

    std::span<const std::byte> unread() const { return {m_buffer.get() + m_position, m_end - m_position}; }
    bool empty() const { return m_position == m_end; }
    void take(std::size_t bytes)
    {
        const std::size_t taken = bytes < m_end - m_position ? bytes : m_end - m_position;
        m_position += taken;
        m_streamPosition += taken;
    }
    // Drops everything not taken yet.
    void clear()
    {
        m_streamPosition += m_end - m_position;
        m_position = m_end = 0;
    }
    // Where the first byte not taken lies in everything ever read (taken and dropped bytes
    // count): a place in the stream of events that does not move when the buffer does.
    std::uint64_t streamPosition() const { return m_streamPosition; }

    // The last read found the queue empty or took all of it.
    bool drained() const { return m_drained; }

private:
    static constexpr std::size_t kInitialSize = 64 * 1024;
    static constexpr std::size_t kLargestSize = 8 * 1024 * 1024;

    bool makeRoom();

    std::size_t m_largestEvent;
    std::size_t m_capacity = 0;
    std::unique_ptr<std::byte[]> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    std::uint64_t m_streamPosition = 0;
    bool m_drained = true;
};

}  // namespace s::platform::linux_impl
