#include "monitor/CDelayedNotificationThread.h"

#include "foundation/IWaitPump.h"
#include "foundation/ThreadControl.h"
#include "monitor/DelayedNotification.h"
#include "platform/ErrorCodes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Notifications cross to the notification thread packed one after another in a buffer: the
// bytes of one hand-over lie together, so the other core reads them in one sweep, and the
// buffers come back empty to be filled again. An entry is this header, then the path and the
// new path.
struct EntryHeader {
    CDelayedNotifier::Delivery delivery;
    CDelayedDirectoryChangeHandler* handler;
    std::int16_t type;
    std::int32_t errorCode;
    std::uint32_t relativePathOffset;
    std::uint32_t pathLength;
    std::uint32_t newPathLength;
    s::platform::ChangeFacts facts;
    // One owner of the process, which the delivery takes over (or releases).
    const s::platform::ProcessInfo* process;
};

constexpr std::size_t kSpareBuffers = 16;

// Grown in place: an entry's room is made once and then filled.
using Buffer = std::string;

// Appends the whole entry or, when memory runs out, nothing (the room is made in one step, which
// either succeeds or leaves the buffer as it was): a header without its text would make the
// reader take the following bytes for it.
void appendEntry(Buffer& buffer, CDelayedNotifier::Delivery delivery, const PostedNotification& record)
{
    const std::size_t before = buffer.size();
    buffer.resize(before + sizeof(EntryHeader) + record.path.size() + record.newPath.size());
    char* entry = buffer.data() + before;
    // Field by field straight into place: a header put together on the stack and copied whole is
    // read back as one piece before its parts have been stored, and the processor waits for them.
    const auto type = static_cast<std::int16_t>(record.type);
    const std::int32_t errorCode = record.errorCode;
    const auto relativePathOffset = static_cast<std::uint32_t>(record.relativePathOffset);
    const auto pathLength = static_cast<std::uint32_t>(record.path.size());
    const auto newPathLength = static_cast<std::uint32_t>(record.newPath.size());
    std::memcpy(entry + offsetof(EntryHeader, delivery), &delivery, sizeof delivery);
    std::memcpy(entry + offsetof(EntryHeader, handler), &record.handler, sizeof record.handler);
    std::memcpy(entry + offsetof(EntryHeader, type), &type, sizeof type);
    std::memcpy(entry + offsetof(EntryHeader, errorCode), &errorCode, sizeof errorCode);
    std::memcpy(entry + offsetof(EntryHeader, relativePathOffset), &relativePathOffset, sizeof relativePathOffset);
    std::memcpy(entry + offsetof(EntryHeader, pathLength), &pathLength, sizeof pathLength);
    std::memcpy(entry + offsetof(EntryHeader, newPathLength), &newPathLength, sizeof newPathLength);
    std::memcpy(entry + offsetof(EntryHeader, facts), &record.facts, sizeof record.facts);
    std::memcpy(entry + offsetof(EntryHeader, process), &record.process, sizeof record.process);
    if (record.process != nullptr)
        record.process->retain();
    char* text = entry + sizeof(EntryHeader);
    // An empty view may have no data at all: never hand memcpy a null pointer.
    if (!record.path.empty())
        std::memcpy(text, record.path.data(), record.path.size());
    if (!record.newPath.empty())
        std::memcpy(text + record.path.size(), record.newPath.data(), record.newPath.size());
}

}  // namespace

// The notification thread's message queue: buffers of packed notifications, oldest first.
struct CDelayedNotificationThread::Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<Buffer> buffers;
    std::vector<Buffer> spare;
    bool consumerWaiting = false;
    // Set by the last carrier: the thread ends once it has delivered what was queued before.
    // A flag rather than an entry, so that ending needs no memory.
    bool quit = false;
    // Ends a wait of the thread's pump.
    bool woken = false;

    // Queues the filled buffer and gives an empty one back in its place.
    bool hand(Buffer& buffer)
    {
        bool wakeConsumer = false;
        {
            std::lock_guard guard(lock);
            try {
                buffers.push_back(std::move(buffer));
            } catch (const std::bad_alloc&) {
                buffer.clear();
                return false;
            }
            buffer = Buffer();
            if (!spare.empty()) {
                buffer = std::move(spare.back());
                spare.pop_back();
            }
            wakeConsumer = consumerWaiting;
        }
        if (wakeConsumer)
            wake.notify_one();
        return true;
    }

    void requestQuit()
    {
        {
            std::lock_guard guard(lock);
            quit = true;
        }
        wake.notify_all();
    }
};

namespace {

struct SharedState {
    std::mutex lock;
    int carriers = 0;
    std::thread thread;
    std::atomic<unsigned> threadId{0};
    std::shared_ptr<CDelayedNotificationThread::Queue> queue;
};

// Never destroyed: the notification thread may still be ending while statics are destroyed.
SharedState& shared()
{
    static SharedState* state = new SharedState();
    return *state;
}

// What a posting thread keeps: the posts it holds back and a buffer for a single post.
struct Producer {
    int holdDepth = 0;
    CDelayedNotificationThread::Queue* heldQueue = nullptr;
    Buffer held;
    Buffer single;

    void flush()
    {
        if (heldQueue != nullptr && !held.empty())
            heldQueue->hand(held);
        heldQueue = nullptr;
    }
};

thread_local Producer t_producer;

// The notification thread's loop, and the pump of that thread: a wait there (a handler that
// removes its own watch waits for the worker, which waits for this thread to deliver the stop
// notice) goes on delivering the queue, in order, from where the interrupted delivery stood.
class NotificationPump final : public s::thread::IWaitPump {
public:
    explicit NotificationPump(std::shared_ptr<CDelayedNotificationThread::Queue> queue) : m_queue(std::move(queue)) {}

    void run()
    {
        while (!m_quitTaken) {
            take(-1);
            deliver();
        }
    }

    void serveOnce(int timeoutMs) override
    {
        if (m_buffer < m_taken.size()) {
            deliver();
            return;
        }
        take(timeoutMs);
        deliver();
    }

    void wake() override
    {
        {
            std::lock_guard guard(m_queue->lock);
            m_queue->woken = true;
        }
        m_queue->wake.notify_all();
    }

private:
    // Waits for buffers (or the quit, a wake(), the timeout) and takes them. Everything taken
    // before has been delivered by then, so those buffers go back as spares.
    void take(int timeoutMs)
    {
        CDelayedNotificationThread::Queue& queue = *m_queue;
        std::unique_lock lock(queue.lock);
        for (Buffer& buffer : m_taken) {
            if (queue.spare.size() >= kSpareBuffers)
                break;
            buffer.clear();
            try {
                queue.spare.push_back(std::move(buffer));
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        m_taken.clear();
        m_buffer = 0;
        m_at = 0;
        const auto ready = [&] { return !queue.buffers.empty() || queue.woken || (queue.quit && !m_quitTaken); };
        queue.consumerWaiting = true;
        if (timeoutMs < 0)
            queue.wake.wait(lock, ready);
        else
            queue.wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        queue.consumerWaiting = false;
        queue.woken = false;
        m_quitTaken = queue.quit;
        m_taken.swap(queue.buffers);
    }

    // Delivers the taken entries from the cursor on. The cursor moves past an entry before it is
    // dispatched, so that a wait inside the dispatch continues after it.
    void deliver()
    {
        // One per level: a nested delivery must not change the strings an outer handler is given.
        DelayedNotification record;
        while (m_buffer < m_taken.size()) {
            const Buffer& buffer = m_taken[m_buffer];
            if (buffer.size() - m_at < sizeof(EntryHeader)) {
                ++m_buffer;
                m_at = 0;
                continue;
            }
            EntryHeader header{};
            std::memcpy(&header, buffer.data() + m_at, sizeof header);
            const std::size_t text = m_at + sizeof header;
            if (std::size_t{header.pathLength} + header.newPathLength > buffer.size() - text) {
                m_at = buffer.size();
                continue;
            }
            m_at = text + header.pathLength + header.newPathLength;
            s::platform::ProcessRef process = s::platform::ProcessRef::adopt(header.process);
            if (header.delivery == nullptr)
                continue;
            record.process = std::move(process);
            record.handler = header.handler;
            record.type = header.type;
            record.errorCode = header.errorCode;
            record.relativePathOffset = header.relativePathOffset;
            record.facts = header.facts;
            bool complete = true;
            try {
                record.path.assign(buffer.data() + text, header.pathLength);
                if (header.newPathLength != 0 || !record.newPath.empty())
                    record.newPath.assign(buffer.data() + text + header.pathLength, header.newPathLength);
            } catch (const std::bad_alloc&) {
                complete = false;
            }
            header.delivery(record, complete);
        }
    }

    std::shared_ptr<CDelayedNotificationThread::Queue> m_queue;
    std::vector<Buffer> m_taken;
    std::size_t m_buffer = 0;
    std::size_t m_at = 0;
    bool m_quitTaken = false;
};

void notificationLoop(std::shared_ptr<CDelayedNotificationThread::Queue> queue, s::thread::Event* started)
{
    NotificationPump pump(std::move(queue));
    s::thread::IWaitPump::setCurrent(&pump);
    shared().threadId = s::platform::currentThreadId();
    started->set();
    pump.run();
    s::thread::IWaitPump::setCurrent(nullptr);
}

}  // namespace

CDelayedNotificationThread::CDelayedNotificationThread(Delivery delivery) : m_delivery(delivery)
{
    SharedState& state = shared();
    std::lock_guard lock(state.lock);
    if (state.carriers == 0 || !state.queue) {
        std::shared_ptr<Queue> queue;
        try {
            queue = std::make_shared<Queue>();
            state.thread = std::thread(notificationLoop, queue, &m_started);
        } catch (const std::system_error&) {
            m_startError = s::platform::kErrorNoMoreThreads;
            return;
        } catch (const std::bad_alloc&) {
            m_startError = s::platform::kErrorOutOfMemory;
            return;
        }
        m_started.wait();
        state.queue = std::move(queue);
    }
    m_queue = state.queue;
    ++state.carriers;
}

CDelayedNotificationThread::~CDelayedNotificationThread()
{
    if (!m_queue)
        return;
    if (t_producer.heldQueue == m_queue.get())
        t_producer.flush();
    SharedState& state = shared();
    std::thread ending;
    {
        std::lock_guard lock(state.lock);
        if (--state.carriers <= 0) {
            state.carriers = 0;
            m_queue->requestQuit();
            ending = std::move(state.thread);
            state.queue.reset();
        }
    }
    if (!ending.joinable())
        return;
    // The last carrier may go on the notification thread itself (a handler that removes its
    // own watch); that thread ends once the current dispatch returns.
    if (ending.get_id() == std::this_thread::get_id()) {
        ending.detach();
    } else {
        ending.join();
    }
    std::lock_guard lock(state.lock);
    if (!state.queue)
        state.threadId = 0;
}

bool CDelayedNotificationThread::post(const PostedNotification& record)
{
    if (!m_queue)
        return false;
    Producer& producer = t_producer;
    try {
        if (producer.holdDepth > 0) {
            if (producer.heldQueue != m_queue.get())
                producer.flush();
            appendEntry(producer.held, m_delivery, record);
            producer.heldQueue = m_queue.get();
            return true;
        }
        appendEntry(producer.single, m_delivery, record);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return m_queue->hand(producer.single);
}

void CDelayedNotificationThread::holdWakeUps()
{
    ++t_producer.holdDepth;
}

void CDelayedNotificationThread::releaseWakeUps()
{
    if (--t_producer.holdDepth == 0)
        t_producer.flush();
}

unsigned CDelayedNotificationThread::getThreadId()
{
    return shared().threadId;
}

int CDelayedNotificationThread::getCarrierCount()
{
    SharedState& state = shared();
    std::lock_guard lock(state.lock);
    return state.carriers;
}
