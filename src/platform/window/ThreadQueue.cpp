/*
 * The per-thread mailbox and the window registry. Senders and posters append under m_lock and
 * then, outside the lock, wake the owning thread through its IWaker. The owning thread drains
 * sends with popSend and posts with popPosted; popPosted stops at a quit request, so the loop must
 * check quitPending and call takeQuit itself. close refuses all later traffic and completes every
 * waiting send with 0. The registry maps window ids, handed out from a counter, to weak references
 * to their thread's queue and to their owner.
 */
#include "platform/window/ThreadQueue.h"

#include "platform/Messages.h"

#include <atomic>
#include <unordered_map>

namespace s::platform {

void SentMessage::complete(LResult value, bool reachedWindow)
{
    std::shared_ptr<ThreadQueue> wake;
    {
        std::lock_guard guard(lock);
        result = value;
        delivered = reachedWindow;
        done = true;
        // Copied under the lock because deliver resets replyTo as soon as it sees done; the copy
        // keeps the queue alive for the wake below.
        wake = replyTo;
        // Wakes a sender that is not a user-interface thread and is blocked on the condition
        // variable.
        replied.notify_all();
    }
    // The waker is called after the lock is released; a user-interface sender watches its waker,
    // not the condition variable.
    if (wake)
        wake->waker().wake();
}

bool SentMessage::isDone()
{
    std::lock_guard guard(lock);
    return done;
}

ThreadQueue::ThreadQueue(std::unique_ptr<IWaker> waker) : m_waker(std::move(waker)) {}

ThreadQueue::~ThreadQueue()
{
    close();
}

bool ThreadQueue::pushSend(const std::shared_ptr<SentMessage>& message)
{
    {
        std::lock_guard guard(m_lock);
        if (m_closed)
            return false;
        m_sent.push_back(message);
    }
    // Waking happens outside m_lock so the woken thread can take the lock at once.
    m_waker->wake();
    return true;
}

bool ThreadQueue::post(const PostedMessage& message)
{
    {
        std::lock_guard guard(m_lock);
        if (m_closed)
            return false;
        m_posted.push_back(message);
    }
    m_waker->wake();
    return true;
}

bool ThreadQueue::postQuit(int exitCode)
{
    {
        std::lock_guard guard(m_lock);
        if (m_closed)
            return false;
        // A quit request is a posted message with target 0, code WM_QUIT and the exit code in
        // wParam, so it keeps its place among earlier and later posts.
        m_posted.push_back({0, WM_QUIT, static_cast<WParam>(exitCode), 0, nullptr});
    }
    m_waker->wake();
    return true;
}

std::shared_ptr<SentMessage> ThreadQueue::popSend()
{
    std::lock_guard guard(m_lock);
    if (m_sent.empty())
        return nullptr;
    std::shared_ptr<SentMessage> message = std::move(m_sent.front());
    m_sent.pop_front();
    return message;
}

namespace {

bool isQuit(const PostedMessage& message)
{
    return message.target == 0 && message.code == WM_QUIT;
}

}  // namespace

std::optional<PostedMessage> ThreadQueue::popPosted()
{
    std::lock_guard guard(m_lock);
    // Posts behind a quit request stay queued until takeQuit removes the quit.
    if (m_posted.empty() || isQuit(m_posted.front()))
        return std::nullopt;
    PostedMessage message = m_posted.front();
    m_posted.pop_front();
    return message;
}

bool ThreadQueue::quitPending(int* exitCode) const
{
    std::lock_guard guard(m_lock);
    if (m_posted.empty() || !isQuit(m_posted.front()))
        return false;
    if (exitCode != nullptr)
        *exitCode = static_cast<int>(static_cast<LResult>(m_posted.front().wParam));
    return true;
}

void ThreadQueue::takeQuit()
{
    std::lock_guard guard(m_lock);
    // Does nothing unless a quit request is at the front.
    if (!m_posted.empty() && isQuit(m_posted.front()))
        m_posted.pop_front();
}

void ThreadQueue::close()
{
    std::deque<std::shared_ptr<SentMessage>> waiting;
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        // The waiting sends are moved out so that their completions, which wake other threads, run
        // without holding m_lock.
        waiting.swap(m_sent);
        m_posted.clear();
    }
    for (const auto& message : waiting)
        message->complete(0, false);
}

namespace registry {

namespace {

struct Entry {
    // A weak reference keeps the registry from holding a thread's queue alive; queueOf returns
    // null once the queue is gone.
    std::weak_ptr<ThreadQueue> queue;
    WindowId owner = 0;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<WindowId, Entry> windows;
    // Ids start at 1, so 0 stays free to mean no window or no owner.
    WindowId next = 1;
};

// Never destroyed: sends from threads still running at process end must find a live map.
Registry& instance()
{
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace

WindowId add(const std::shared_ptr<ThreadQueue>& queue, WindowId owner)
{
    Registry& r = instance();
    std::lock_guard guard(r.lock);
    // Ids only grow, so a removed id is not handed out again by this counter.
    const WindowId id = r.next++;
    r.windows.emplace(id, Entry{queue, owner});
    return id;
}

void remove(WindowId id)
{
    Registry& r = instance();
    std::lock_guard guard(r.lock);
    r.windows.erase(id);
}

std::shared_ptr<ThreadQueue> queueOf(WindowId id)
{
    Registry& r = instance();
    std::lock_guard guard(r.lock);
    auto found = r.windows.find(id);
    return found == r.windows.end() ? nullptr : found->second.queue.lock();
}

std::vector<WindowId> ownedBy(WindowId owner)
{
    std::vector<WindowId> owned;
    // Owner 0 means no owner, so it never lists the windows that have none.
    if (owner == 0)
        return owned;
    Registry& r = instance();
    std::lock_guard guard(r.lock);
    for (const auto& [id, entry] : r.windows) {
        if (entry.owner == owner)
            owned.push_back(id);
    }
    return owned;
}

}  // namespace registry

}  // namespace s::platform
