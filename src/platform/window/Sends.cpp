/*
 * Cross-thread message delivery. sendMessage and invoke look up the window's thread queue in the
 * registry. When the caller already runs on that thread, they call the window at once. Otherwise
 * they build a SentMessage, push it onto the target queue and block in deliver until the target
 * answers through complete(). postMessage, invokeLater and postQuit only enqueue and report
 * whether the queue took the message. A process-wide list, guarded by its own mutex, records the
 * message codes accepted from other processes.
 */
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/window/DisplayBase.h"
#include "platform/window/ThreadQueue.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace s::platform {

namespace {

struct AcceptedCodes {
    std::mutex lock;
    std::vector<unsigned> codes;
};

AcceptedCodes& acceptedCodes()
{
    // Allocated once and never deleted, so the list outlives static destruction and stays usable
    // by calls made at process end.
    static AcceptedCodes* accepted = new AcceptedCodes();
    return *accepted;
}

// Delivers a send and waits for its reply: a user-interface thread keeps serving sends
// addressed to itself meanwhile; any other thread simply blocks.
LResult deliver(const std::shared_ptr<ThreadQueue>& target, const std::shared_ptr<SentMessage>& message,
                bool* reached)
{
    DisplayBase* self = DisplayBase::current();
    // Only a user-interface thread has a queue; setting replyTo lets complete() wake that thread's
    // waker instead of relying on the condition variable.
    if (self != nullptr)
        message->replyTo = self->threadQueue();
    // A closed queue refuses the message, so the send answers 0 at once and a reached flag stays
    // as the caller set it.
    if (!target->pushSend(message))
        return 0;
    if (self != nullptr) {
        self->waitForReply(*message);
    } else {
        std::unique_lock lock(message->lock);
        // The predicate covers spurious wakeups and a reply that arrived before this thread began
        // waiting.
        message->replied.wait(lock, [&] { return message->done; });
    }
    // complete() writes result and delivered under this lock, so they are read under it too.
    std::lock_guard lock(message->lock);
    if (reached != nullptr)
        *reached = message->delivered;
    // Drop the reference to our own queue so a message kept by nobody frees it.
    message->replyTo.reset();
    return message->result;
}

}  // namespace

LResult sendMessage(WindowId window, unsigned code, WParam wParam, LParam lParam)
{
    std::shared_ptr<ThreadQueue> target = registry::queueOf(window);
    if (!target)
        return 0;
    DisplayBase* self = DisplayBase::current();
    // On the window's own thread the procedure is called directly; an id that this display no
    // longer knows answers 0.
    if (self != nullptr && self->threadQueue() == target) {
        NativeWindow* w = self->findWindow(window);
        return w != nullptr ? w->send(code, wParam, lParam) : 0;
    }
    auto message = std::make_shared<SentMessage>();
    message->target = window;
    message->code = code;
    message->wParam = wParam;
    message->lParam = lParam;
    return deliver(target, message, nullptr);
}

bool postMessage(WindowId window, unsigned code, WParam wParam, LParam lParam)
{
    std::shared_ptr<ThreadQueue> target = registry::queueOf(window);
    return target && target->post({window, code, wParam, lParam, nullptr});
}

bool invoke(WindowId window, const std::function<void()>& work)
{
    std::shared_ptr<ThreadQueue> target = registry::queueOf(window);
    if (!target)
        return false;
    DisplayBase* self = DisplayBase::current();
    if (self != nullptr && self->threadQueue() == target) {
        if (self->findWindow(window) == nullptr)
            return false;
        work();
        return true;
    }
    auto message = std::make_shared<SentMessage>();
    message->target = window;
    // Stores a pointer to the caller's function, which stays valid because deliver does not return
    // until the message is completed.
    message->work = &work;
    bool reached = false;
    deliver(target, message, &reached);
    // False when the queue refused the message, when close() answered it, or when the window was
    // gone by the time it was served.
    return reached;
}

bool invokeLater(WindowId window, std::function<void()> work)
{
    std::shared_ptr<ThreadQueue> target = registry::queueOf(window);
    if (!target)
        return false;
    // Code 0 with work set marks an invokeLater; the shared_ptr lets the queued copy own the
    // function after this call returns.
    PostedMessage message{window, 0, 0, 0, std::make_shared<const std::function<void()>>(std::move(work))};
    return target->post(message);
}

bool postQuit(const ThreadQueueRef& queue, int exitCode)
{
    return queue && queue->postQuit(exitCode);
}

void acceptFromOtherProcesses(unsigned code)
{
    AcceptedCodes& accepted = acceptedCodes();
    std::lock_guard guard(accepted.lock);
    // A code already present is not added again, so each code appears once.
    if (std::find(accepted.codes.begin(), accepted.codes.end(), code) == accepted.codes.end())
        accepted.codes.push_back(code);
}

bool acceptsFromOtherProcesses(unsigned code)
{
    AcceptedCodes& accepted = acceptedCodes();
    std::lock_guard guard(accepted.lock);
    return std::find(accepted.codes.begin(), accepted.codes.end(), code) != accepted.codes.end();
}

}  // namespace s::platform
