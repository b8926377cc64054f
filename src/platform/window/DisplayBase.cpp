/*
 * Runs one thread's message loop and owns that thread's windows. Each step does one unit of work
 * in a fixed priority: it serves all waiting cross-thread sends, else one posted message, else
 * reports a pending quit, else native input, one paint, a pointer-grab retry or one timer. Windows
 * live in m_windows and m_zOrder from adopt() until retire(). Retire moves a window to m_retired,
 * and it is freed only when the dispatch depth is back to zero, so a window destroyed inside its
 * own handler outlives that handler. Hot keys are recorded per display and also in a process-wide
 * list under a mutex, so each key combination is grabbed once per process.
 */
#include "platform/window/DisplayBase.h"

#include "platform/ErrorCodes.h"
#include "platform/Messages.h"
#include "platform/window/WindowBase.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace s::platform {

namespace {

// The displays open on this thread, the current one last: closing one (a probe made on a
// user-interface thread) gives the registration back to the one opened before it.
thread_local std::vector<DisplayBase*> t_displays;

// The hot keys held by the whole process (modifiers without MOD_NOREPEAT, virtual key): a key
// is held once, whichever of its threads registered it.
struct HeldHotKeys {
    std::mutex lock;
    std::vector<std::pair<unsigned, int>> keys;
};

HeldHotKeys& heldHotKeys()
{
    // Allocated once and never deleted, so it is still usable by displays that release hot keys
    // during static destruction.
    static HeldHotKeys* held = new HeldHotKeys();
    return *held;
}

// The process-wide connection-lost callback, guarded by its mutex because any thread's display may
// lose the connection.
struct LostHandler {
    std::mutex lock;
    std::function<void()> handler;
};

LostHandler& lostHandler()
{
    static LostHandler* lost = new LostHandler();
    return *lost;
}

// The stacking band used by raise(): popups 2, keep-on-top windows 1, all others 0; a higher band
// always stays nearer the front of m_zOrder.
int band(const WindowBase* w)
{
    if (w->kind() == WindowKind::Popup)
        return 2;
    return w->isKeepOnTop() ? 1 : 0;
}

}  // namespace

// Pushing onto the thread-local stack makes this display current() for the constructing thread.
DisplayBase::DisplayBase(std::unique_ptr<IWaker> waker)
    : m_queue(std::make_shared<ThreadQueue>(std::move(waker))), m_input(*this)
{
    t_displays.push_back(this);
}

// Removal is by value, so a display that is not the newest can be destroyed without disturbing the
// others on the stack.
DisplayBase::~DisplayBase()
{
    closeAll();
    t_displays.erase(std::remove(t_displays.begin(), t_displays.end(), this), t_displays.end());
}

void DisplayBase::closeAll()
{
    // Closing the queue first stops new posts and sends from arriving while the windows are torn
    // down.
    m_queue->close();
    // Destroy from the top so owned windows (message boxes, popups) go before their owners.
    while (!m_zOrder.empty())
        m_zOrder.front()->destroy();
    // Freed here regardless of m_depth, since nothing is dispatching once the display closes.
    m_retired.clear();
    m_timers.clear();
}

void setConnectionLostHandler(std::function<void()> handler)
{
    LostHandler& lost = lostHandler();
    std::lock_guard guard(lost.lock);
    lost.handler = std::move(handler);
}

void DisplayBase::connectionLost()
{
    // The quit is posted with exit code 1 before the handler runs, so run() ends even if the
    // handler does nothing.
    postQuit(1);
    std::function<void()> handler;
    {
        LostHandler& lost = lostHandler();
        std::lock_guard guard(lost.lock);
        // The handler is copied under the lock and called outside it, so it may itself call
        // setConnectionLostHandler without deadlocking.
        handler = lost.handler;
    }
    if (handler)
        handler();
}

DisplayBase* DisplayBase::current()
{
    return t_displays.empty() ? nullptr : t_displays.back();
}

Display* currentDisplay()
{
    return DisplayBase::current();
}

// Linear search by id. Id 0 means no window, and a window that is destroyed but not yet retired
// also gives null, so callers holding only an id never reach a dying window.
WindowBase* DisplayBase::window(WindowId id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& w : m_windows) {
        if (w->id() == id)
            return w->isDestroyed() ? nullptr : w.get();
    }
    return nullptr;
}

NativeWindow* DisplayBase::findWindow(WindowId id) const
{
    return window(id);
}

std::vector<WindowBase*> DisplayBase::ownedBy(WindowId owner) const
{
    std::vector<WindowBase*> owned;
    for (const auto& w : m_windows) {
        if (!w->isDestroyed() && w->params().owner == owner)
            owned.push_back(w.get());
    }
    return owned;
}

std::vector<WindowBase*> DisplayBase::windowsFromTop() const
{
    std::vector<WindowBase*> visible;
    for (WindowBase* w : m_zOrder) {
        if (w->isVisible() && !w->isMinimized())
            visible.push_back(w);
    }
    return visible;
}

// Example: with m_zOrder [popup(2), top(1), A(0), B(0)], raising B erases it, and the first window
// with band <= 0 is A, so B goes in before A, giving [popup, top, B, A]. A band-1 window lands
// above the other keep-on-top windows but below every popup.
void DisplayBase::raise(WindowBase* window)
{
    auto found = std::find(m_zOrder.begin(), m_zOrder.end(), window);
    if (found != m_zOrder.end())
        m_zOrder.erase(found);
    auto place = std::find_if(m_zOrder.begin(), m_zOrder.end(),
                              [&](const WindowBase* other) { return band(other) <= band(window); });
    m_zOrder.insert(place, window);
}

void DisplayBase::setActive(WindowBase* window)
{
    // Only the id is stored, so after retire or destroy active() resolves it to null instead of a
    // dangling pointer.
    m_active = window != nullptr ? window->id() : 0;
}

WindowBase* DisplayBase::active() const
{
    return window(m_active);
}

NativeWindow* DisplayBase::activeWindow() const
{
    return active();
}

NativeWindow* DisplayBase::capture() const
{
    return m_input.capture();
}

void DisplayBase::adopt(std::unique_ptr<WindowBase> window)
{
    // The window is appended first so that raise() finds it, erases it and reinserts it at the top
    // of its band.
    m_zOrder.insert(m_zOrder.end(), window.get());
    raise(window.get());
    m_windows.push_back(std::move(window));
}

// Clears every reference the display holds to the window: its z-order slot, its timers, its
// capture and double-click state, its hot keys and its activation. It then moves ownership to
// m_retired, so the object stays alive until collectRetired() runs at depth 0.
void DisplayBase::retire(WindowBase* window)
{
    m_zOrder.erase(std::remove(m_zOrder.begin(), m_zOrder.end(), window), m_zOrder.end());
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [&](const Timer& t) { return t.window == window->id(); }),
                   m_timers.end());
    m_input.forget(window->id());
    // Walks backwards so erasing index i does not shift any entry that is still to be visited.
    for (std::size_t i = m_hotKeys.size(); i-- > 0;) {
        if (m_hotKeys[i].window == window->id()) {
            releaseHotKey(m_hotKeys[i]);
            m_hotKeys.erase(m_hotKeys.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (m_active == window->id())
        m_active = 0;
    auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const auto& w) { return w.get() == window; });
    if (found != m_windows.end()) {
        m_retired.push_back(std::move(*found));
        m_windows.erase(found);
    }
    timersChanged();
}

// Returns 0 or an error code. A missing window or a key outside 1..0xFE is rejected, as is a
// duplicate (window, id) pair on this display. The process-wide duplicate check, the native grab
// and the record share one lock, so two threads cannot grab the same key. The key is identified
// without MOD_NOREPEAT, so Ctrl+K with and without it counts as one key.
int DisplayBase::registerHotKey(WindowId window, int id, unsigned modifiers, int virtualKey)
{
    if (this->window(window) == nullptr || virtualKey <= 0 || virtualKey > 0xFE)
        return kErrorInvalidParameter;
    for (const HotKey& k : m_hotKeys) {
        if (k.window == window && k.id == id)
            return kErrorHotKeyAlreadyRegistered;
    }
    const std::pair<unsigned, int> key{modifiers & ~MOD_NOREPEAT, virtualKey};
    {
        HeldHotKeys& held = heldHotKeys();
        std::lock_guard guard(held.lock);
        if (std::find(held.keys.begin(), held.keys.end(), key) != held.keys.end())
            return kErrorHotKeyAlreadyRegistered;
        // If the native grab fails, nothing is recorded on either list.
        if (const int error = nativeGrabHotKey(key.first, virtualKey); error != 0)
            return error;
        held.keys.push_back(key);
    }
    m_hotKeys.push_back({window, id, modifiers, virtualKey});
    return 0;
}

bool DisplayBase::unregisterHotKey(WindowId window, int id)
{
    auto found = std::find_if(m_hotKeys.begin(), m_hotKeys.end(),
                              [&](const HotKey& k) { return k.window == window && k.id == id; });
    if (found == m_hotKeys.end())
        return false;
    releaseHotKey(*found);
    m_hotKeys.erase(found);
    return true;
}

// Only the stripped pair is shared, so this releases the process-wide slot that registerHotKey
// took for this registration.
void DisplayBase::releaseHotKey(const HotKey& hotKey)
{
    const std::pair<unsigned, int> key{hotKey.modifiers & ~MOD_NOREPEAT, hotKey.virtualKey};
    nativeReleaseHotKey(key.first, key.second);
    HeldHotKeys& held = heldHotKeys();
    std::lock_guard guard(held.lock);
    held.keys.erase(std::remove(held.keys.begin(), held.keys.end(), key), held.keys.end());
}

// Only the first registration matching the key is considered. A repeat press is posted only when
// that registration lacks MOD_NOREPEAT, and the lParam carries the pressed modifiers and key.
void DisplayBase::hotKeyPressed(unsigned modifiers, int virtualKey, bool repeat)
{
    for (const HotKey& k : m_hotKeys) {
        if ((k.modifiers & ~MOD_NOREPEAT) != modifiers || k.virtualKey != virtualKey)
            continue;
        if (!repeat || !(k.modifiers & MOD_NOREPEAT))
            postMessage(k.window, WM_HOTKEY, static_cast<WParam>(k.id), makeLParam(static_cast<int>(modifiers), virtualKey));
        return;
    }
}

void DisplayBase::collectRetired()
{
    if (m_depth == 0)
        m_retired.clear();
}

// Setting an existing (window, id) timer replaces its period and restarts it from now rather than
// adding a second one. Example: periodMs 0 becomes 10, due at now + 10.
bool DisplayBase::setTimer(WindowId window, std::uintptr_t id, int periodMs)
{
    if (this->window(window) == nullptr)
        return false;
    // The system's minimum period; also keeps a zero period from spinning the loop.
    const int period = std::max(periodMs, 10);
    const std::int64_t due = now() + period;
    for (Timer& t : m_timers) {
        if (t.window == window && t.id == id) {
            t.period = period;
            t.due = due;
            timersChanged();
            return true;
        }
    }
    m_timers.push_back({window, id, period, due});
    timersChanged();
    return true;
}

bool DisplayBase::killTimer(WindowId window, std::uintptr_t id)
{
    auto found = std::find_if(m_timers.begin(), m_timers.end(),
                              [&](const Timer& t) { return t.window == window && t.id == id; });
    if (found == m_timers.end())
        return false;
    m_timers.erase(found);
    timersChanged();
    return true;
}

std::int64_t DisplayBase::nextTimerDue() const
{
    // An active grab retry counts as the earliest candidate; -1 means nothing is scheduled.
    std::int64_t due = m_grabRetry.window != 0 ? m_grabRetry.next : -1;
    for (const Timer& t : m_timers) {
        if (due < 0 || t.due < due)
            due = t.due;
    }
    return due;
}

int DisplayBase::timerWaitMs() const
{
    const std::int64_t due = nextTimerDue();
    if (due < 0)
        return -1;
    const std::int64_t left = due - now();
    // An overdue timer gives 0, and a due time too far off is capped at INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

// Fires only the earliest overdue timer, one per step.
bool DisplayBase::fireTimer()
{
    const std::int64_t at = now();
    Timer* next = nullptr;
    for (Timer& t : m_timers) {
        if (t.due <= at && (next == nullptr || t.due < next->due))
            next = &t;
    }
    if (next == nullptr)
        return false;
    // Expirations missed while the thread was busy make one message, as with the system's timers.
    next->due = at + next->period;
    // The target and id are copied before timersChanged() and the send, because the WM_TIMER
    // handler may set or kill timers and invalidate next.
    const WindowId target = next->window;
    const std::uintptr_t id = next->id;
    timersChanged();
    if (WindowBase* w = window(target))
        w->send(WM_TIMER, id, 0);
    return true;
}

// Paints at most one window per step, topmost first, so sends and posts are served between paints.
bool DisplayBase::paintOne()
{
    for (WindowBase* w : m_zOrder) {
        if (w->needsPaint() && w->isVisible()) {
            w->paintNow();
            return true;
        }
    }
    return false;
}

void DisplayBase::dispatchPosted(const PostedMessage& message)
{
    WindowBase* w = window(message.target);
    if (w == nullptr)
        return;
    // A posted work item runs instead of a message, but only while its target window still exists.
    if (message.work)
        (*message.work)();
    else if (message.code == kOwnerDestroyed)
        w->destroy();
    else
        w->send(message.code, message.wParam, message.lParam);
}

void DisplayBase::cancelPopups()
{
    // The ids are collected first and looked up again, because WM_CANCELMODE may destroy or hide
    // popups while the loop runs.
    std::vector<WindowId> popups;
    for (WindowBase* w : windowsFromTop()) {
        if (w->kind() == WindowKind::Popup)
            popups.push_back(w->id());
    }
    for (WindowId id : popups) {
        if (WindowBase* w = window(id))
            w->send(WM_CANCELMODE);
    }
}

void DisplayBase::retryGrab(WindowBase* w)
{
    const std::int64_t at = now();
    // Only one retry is tracked, and a later call replaces any earlier one.
    m_grabRetry = {w->id(), at + kGrabRetryMs, at + kGrabPatienceMs};
    timersChanged();
}

// Returns true whenever it did something, so step() counts the attempt as dispatched work.
// Example: with a retry started at 0, attempts run at 10, 20 and so on; if none succeeds by 500,
// the capture is dropped through captureLost().
bool DisplayBase::tryGrabAgain()
{
    if (m_grabRetry.window == 0 || now() < m_grabRetry.next)
        return false;
    WindowBase* w = window(m_grabRetry.window);
    // The retry is abandoned once the window is gone or the capture has moved elsewhere.
    if (w == nullptr || m_input.capture() != w) {
        m_grabRetry = {};
        timersChanged();
        return true;
    }
    if (w->grabPointer(true) == WindowBase::Grab::Taken) {
        m_grabRetry = {};
    } else if (now() >= m_grabRetry.deadline) {
        m_grabRetry = {};
        m_input.captureLost();
    } else {
        m_grabRetry.next = now() + kGrabRetryMs;
    }
    timersChanged();
    return true;
}

void DisplayBase::serve(SentMessage& message)
{
    WindowBase* w = window(message.target);
    if (w == nullptr) {
        // The second argument tells the sender whether a live window received the message.
        message.complete(0, false);
        return;
    }
    if (message.work != nullptr) {
        (*message.work)();
        message.complete(0, true);
        return;
    }
    message.complete(w->send(message.code, message.wParam, message.lParam), true);
}

bool DisplayBase::serveSends()
{
    bool any = false;
    while (std::shared_ptr<SentMessage> message = m_queue->popSend()) {
        // The depth is raised around each serve, so windows retired by the handler are not freed
        // while a dispatch is in progress.
        ++m_depth;
        serve(*message);
        --m_depth;
        any = true;
    }
    return any;
}

void DisplayBase::waitForReply(SentMessage& message)
{
    for (;;) {
        // Clearing before serving means a wake that arrives after serveSends() ends waitAlone()
        // instead of being lost. Waiting only on the waker keeps native input and posts
        // undispatched until the reply comes.
        m_queue->waker().clear();
        serveSends();
        if (message.isDone())
            return;
        m_queue->waker().waitAlone(-1);
    }
}

DisplayBase::Step DisplayBase::step()
{
    ++m_depth;
    Step result = Step::Dispatched;
    // The work was done inside serveSends(); nothing more is needed on this branch.
    if (serveSends()) {
    } else if (std::optional<PostedMessage> posted = m_queue->popPosted()) {
        dispatchPosted(*posted);
    } else if (m_queue->quitPending(nullptr)) {
        result = Step::Quit;
    } else if (dispatchInput()) {
    } else if (paintOne()) {
    } else if (tryGrabAgain()) {
    } else if (fireTimer()) {
    } else {
        result = Step::Idle;
    }
    --m_depth;
    // Called after the decrement, so retired windows are freed only when the outermost step
    // finishes.
    collectRetired();
    return result;
}

DisplayBase::Step DisplayBase::stepOrWait(int maxWaitMs)
{
    Step s = step();
    if (s != Step::Idle)
        return s;
    // Clear before the second look, so a wake that comes after the look ends the wait.
    m_queue->waker().clear();
    s = step();
    if (s != Step::Idle)
        return s;
    int wait = timerWaitMs();
    // The wait is the shorter of the timer wait and maxWaitMs, with -1 meaning no limit. Example:
    // timer wait 250 and maxWaitMs 100 gives 100; -1 and -1 waits until woken.
    if (maxWaitMs >= 0 && (wait < 0 || wait > maxWaitMs))
        wait = maxWaitMs;
    waitForEvents(wait);
    return Step::Idle;
}

int DisplayBase::run()
{
    for (;;) {
        if (stepOrWait(-1) == Step::Quit) {
            int code = 0;
            // quitPending() reads the exit code, and takeQuit() consumes the quit so that no outer
            // loop sees it again.
            m_queue->quitPending(&code);
            m_queue->takeQuit();
            return code;
        }
    }
}

bool DisplayBase::runUntil(const std::function<bool()>& done)
{
    while (!done()) {
        // The quit is left in the queue, so an enclosing run() still ends.
        if (stepOrWait(-1) == Step::Quit)
            return false;
    }
    return true;
}

// First drains every ready step; if any work was done, it returns without waiting.
void DisplayBase::serveOnce(int timeoutMs)
{
    Step s = Step::Dispatched;
    bool any = false;
    while ((s = step()) == Step::Dispatched)
        any = true;
    if (any)
        return;
    // The wake-up is cleared after the wait, not before: a wake given for the caller's own
    // condition (an event set just before this call) must end the wait at once.
    if (s == Step::Quit) {
        // The quit is for the loop beneath this wait: until that loop takes it, only sends (and
        // posts made before the quit) are served, so only the waker may end the sleep.
        m_queue->waker().waitAlone(timeoutMs);
    } else {
        int wait = timerWaitMs();
        if (timeoutMs >= 0 && (wait < 0 || wait > timeoutMs))
            wait = timeoutMs;
        waitForEvents(wait);
    }
    m_queue->waker().clear();
    // After the wait, drains whatever became ready, including sends that arrived during the sleep.
    while (step() == Step::Dispatched) {
    }
}

void DisplayBase::wake()
{
    m_queue->waker().wake();
}

void DisplayBase::postQuit(int exitCode)
{
    m_queue->postQuit(exitCode);
}

}  // namespace s::platform
