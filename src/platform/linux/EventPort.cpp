/*
 * Serves one waiter from two sources: descriptors registered under a key with epoll in one-shot
 * mode, and packets queued from any thread under a lock. The first packet put into an empty queue
 * writes a nonblocking eventfd counter, which makes epoll_wait return. wait turns ready
 * descriptors into Ready packets, one per key, and on a wake-up appends the whole queue after
 * them. A one-shot descriptor reports again only after rearm re-enables every descriptor of its
 * key. The queue and the descriptor maps have separate locks, so posting never waits on
 * registration.
 */
#include "platform/EventPort.h"

#include "platform/ErrorCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace s::platform {

// Both descriptors are closed by the destructor. byKey allows several descriptors per key, and
// keyOf maps each descriptor back to its single key.
struct EventPort::Impl {
    int epoll = -1;
    int wakeup = -1;

    std::mutex queueLock;
    std::deque<Packet> queue;

    // Registered descriptors by key; epoll's data field carries the descriptor itself.
    std::mutex descriptorLock;
    std::multimap<void*, int> byKey;
    std::map<int, void*> keyOf;

    // At most 64 readiness events are taken per wait; events beyond that stay pending in epoll for
    // the next call.
    std::vector<epoll_event> events = std::vector<epoll_event>(64);
    // Swapped with the queue so that the queue lock is held only for the swap and not while the
    // packets are copied out.
    std::deque<Packet> taken;

    ~Impl()
    {
        if (wakeup >= 0)
            ::close(wakeup);
        if (epoll >= 0)
            ::close(epoll);
    }

    // False when the packet could not be queued; then nothing was queued.
    bool queuePacket(void* key, PacketKind kind)
    {
        // The wake-up is written under the lock, so that a packet is only ever left queued with
        // its wake-up written.
        std::lock_guard lock(queueLock);
        // Only the packet that finds the queue empty writes the counter. Later packets rely on
        // that wake-up, which is still unread, because wait takes the whole queue once for each
        // wake-up.
        const bool wasEmpty = queue.empty();
        try {
            queue.push_back(Packet{key, kind});
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!wasEmpty)
            return true;
        const std::uint64_t one = 1;
        for (;;) {
            if (::write(wakeup, &one, sizeof one) == static_cast<ssize_t>(sizeof one))
                return true;
            // EAGAIN means the counter is already non-zero: the worker will wake anyway.
            if (errno == EAGAIN)
                return true;
            if (errno != EINTR) {
                // The packet is withdrawn so that no queued packet is left without a pending
                // wake-up.
                queue.pop_back();
                return false;
            }
        }
    }
};

// On every failing step the descriptors opened so far are closed by Impl's destructor. error is
// set to kErrorSuccess only when a port is returned.
std::unique_ptr<EventPort> EventPort::create(int& error)
{
    std::unique_ptr<Impl> impl;
    try {
        impl = std::make_unique<Impl>();
    } catch (const std::bad_alloc&) {
        error = kErrorOutOfMemory;
        return nullptr;
    }
    impl->epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (impl->epoll < 0) {
        error = errorFromErrno(errno);
        return nullptr;
    }
    impl->wakeup = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->wakeup < 0) {
        error = errorFromErrno(errno);
        return nullptr;
    }
    epoll_event event{};
    // Level-triggered and not one-shot, so the wake-up stays reported until wait reads the
    // counter.
    event.events = EPOLLIN;
    event.data.fd = impl->wakeup;
    if (::epoll_ctl(impl->epoll, EPOLL_CTL_ADD, impl->wakeup, &event) != 0) {
        error = errorFromErrno(errno);
        return nullptr;
    }
    std::unique_ptr<EventPort> port(new (std::nothrow) EventPort(std::move(impl)));
    error = port ? kErrorSuccess : kErrorOutOfMemory;
    return port;
}

EventPort::EventPort(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

EventPort::~EventPort() = default;

bool EventPort::post(void* key)
{
    return m_impl->queuePacket(key, PacketKind::Posted);
}

bool EventPort::signal(void* key)
{
    return m_impl->queuePacket(key, PacketKind::Ready);
}

// Only the key's Ready packets are dropped; its Posted packets stay. Any wake-up already written
// stays, so wait may wake and find no packets.
void EventPort::forgetSignals(void* key)
{
    std::lock_guard lock(m_impl->queueLock);
    auto& queue = m_impl->queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [key](const Packet& p) { return p.key == key && p.kind == PacketKind::Ready; }),
                queue.end());
}

// Appends to packets without clearing them. Descriptor readiness comes first, as at most one Ready
// packet per key even when several of its descriptors fired, followed by all queued packets in the
// order they were queued. Returns false only when epoll_wait fails with an error other than EINTR.
bool EventPort::wait(std::vector<Packet>& packets, int timeoutMs)
{
    Impl& impl = *m_impl;
    int count = 0;
    do {
        count = ::epoll_wait(impl.epoll, impl.events.data(), static_cast<int>(impl.events.size()), timeoutMs);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return false;

    // Duplicates are looked for only from here, so packets already in the vector before this call
    // never suppress a Ready packet.
    const std::size_t firstReady = packets.size();
    bool woken = false;
    {
        std::lock_guard lock(impl.descriptorLock);
        for (int i = 0; i < count; ++i) {
            const int descriptor = impl.events[static_cast<std::size_t>(i)].data.fd;
            if (descriptor == impl.wakeup) {
                woken = true;
                continue;
            }
            // A descriptor removed after epoll_wait returned is no longer reported.
            const auto found = impl.keyOf.find(descriptor);
            if (found == impl.keyOf.end())
                continue;
            void* key = found->second;
            const auto end = packets.end();
            if (std::find_if(packets.begin() + static_cast<std::ptrdiff_t>(firstReady), end,
                             [key](const Packet& p) { return p.key == key; }) == end)
                packets.push_back(Packet{key, PacketKind::Ready});
        }
    }
    if (woken) {
        // Read the counter before taking the queue: a packet queued after this read writes the
        // counter again, so no wake-up is lost.
        std::uint64_t counter = 0;
        while (::read(impl.wakeup, &counter, sizeof counter) < 0 && errno == EINTR) {
        }
        {
            std::lock_guard lock(impl.queueLock);
            impl.taken.swap(impl.queue);
        }
        packets.insert(packets.end(), impl.taken.begin(), impl.taken.end());
        impl.taken.clear();
    }
    return true;
}

// The descriptor is one-shot: after one report it stays silent until rearm(key). If a map insert
// fails, the byKey entry and the epoll registration are both undone, leaving the descriptor
// unregistered.
int EventPort::addDescriptor(int descriptor, void* key)
{
    std::lock_guard lock(m_impl->descriptorLock);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.fd = descriptor;
    if (::epoll_ctl(m_impl->epoll, EPOLL_CTL_ADD, descriptor, &event) != 0)
        return errorFromErrno(errno);
    try {
        m_impl->byKey.emplace(key, descriptor);
        m_impl->keyOf[descriptor] = key;
    } catch (const std::bad_alloc&) {
        auto [first, last] = m_impl->byKey.equal_range(key);
        const auto mapped = std::find_if(first, last, [descriptor](const auto& entry) { return entry.second == descriptor; });
        if (mapped != last)
            m_impl->byKey.erase(mapped);
        ::epoll_ctl(m_impl->epoll, EPOLL_CTL_DEL, descriptor, nullptr);
        return kErrorOutOfMemory;
    }
    return kErrorSuccess;
}

// An unknown descriptor is ignored. Only the byKey entry pairing this key with this descriptor is
// erased, and the key's other descriptors stay registered.
void EventPort::removeDescriptor(int descriptor)
{
    std::lock_guard lock(m_impl->descriptorLock);
    const auto found = m_impl->keyOf.find(descriptor);
    if (found == m_impl->keyOf.end())
        return;
    ::epoll_ctl(m_impl->epoll, EPOLL_CTL_DEL, descriptor, nullptr);
    auto [first, last] = m_impl->byKey.equal_range(found->second);
    for (auto it = first; it != last; ++it) {
        if (it->second == descriptor) {
            m_impl->byKey.erase(it);
            break;
        }
    }
    m_impl->keyOf.erase(found);
}

// Re-enables every descriptor of the key and carries on past failures, returning the first
// failure's code. A key with no descriptors gives success.
int EventPort::rearm(void* key)
{
    std::lock_guard lock(m_impl->descriptorLock);
    int error = kErrorSuccess;
    auto [first, last] = m_impl->byKey.equal_range(key);
    for (auto it = first; it != last; ++it) {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLONESHOT;
        event.data.fd = it->second;
        if (::epoll_ctl(m_impl->epoll, EPOLL_CTL_MOD, it->second, &event) != 0 && error == kErrorSuccess)
            error = errorFromErrno(errno);
    }
    return error;
}

}  // namespace s::platform
