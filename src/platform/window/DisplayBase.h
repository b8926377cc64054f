#pragma once

#include "platform/Display.h"
#include "platform/window/InputRouter.h"
#include "platform/window/ThreadQueue.h"

#include <memory>
#include <vector>

namespace s::platform {

class WindowBase;

// The backend-neutral half of a Display: the loop, sends while waiting, timers, painting
// order, z-order of the thread's windows and the input router. A backend derives and supplies
// the native input, the wait and the desktop queries.
class DisplayBase : public Display {
public:
    explicit DisplayBase(std::unique_ptr<IWaker> waker);
    ~DisplayBase() override;

    // Display
    NativeWindow* findWindow(WindowId id) const override;
    int run() override;
    bool runUntil(const std::function<bool()>& done) override;
    void serveOnce(int timeoutMs) override;
    void wake() override;
    void postQuit(int exitCode) override;
    ThreadQueueRef threadQueue() const override { return m_queue; }
    NativeWindow* capture() const override;
    void releaseCapture() override { m_input.releaseCapture(); }
    NativeWindow* activeWindow() const override;
    bool isKeyDown(int virtualKey) const override { return m_input.isKeyDown(virtualKey); }
    Point cursorPos() const override { return m_input.cursorPos(); }
    double scale() const override { return scaleForDpi(dpi()); }

    // The display of the calling thread, or null.
    static DisplayBase* current();

    InputRouter& input() { return m_input; }
    WindowBase* window(WindowId id) const;
    // The windows whose owner is this one.
    std::vector<WindowBase*> ownedBy(WindowId owner) const;
    // The thread's visible windows, topmost first.
    std::vector<WindowBase*> windowsFromTop() const;
    // Moves a window to the top of its band (popups above windows kept on top, those above the rest).
    void raise(WindowBase* window);
    void setActive(WindowBase* window);
    WindowBase* active() const;

    bool setTimer(WindowId window, std::uintptr_t id, int periodMs);
    bool killTimer(WindowId window, std::uintptr_t id);
    // The due time of the earliest timer (or grab retry), or -1.
    std::int64_t nextTimerDue() const;
    // Tries the window's pointer grab again every 10 ms until it is taken or 500 ms have passed;
    // then the capture is lost (WM_CAPTURECHANGED).
    void retryGrab(WindowBase* window);
    static constexpr int kGrabRetryMs = 10;
    static constexpr int kGrabPatienceMs = 500;
    // WM_CANCELMODE to every shown popup of the thread.
    void cancelPopups();

    // Global hot keys (NativeWindow::registerHotKey): 0 or the system error.
    int registerHotKey(WindowId window, int id, unsigned modifiers, int virtualKey);
    bool unregisterHotKey(WindowId window, int id);

    // The connection to the window system is lost: the loop ends and the process is told (see
    // setConnectionLostHandler).
    void connectionLost();

    // Waits for a send's reply while serving sends addressed to this thread.
    void waitForReply(SentMessage& message);
    // Serves every send waiting for this thread; true when there was one.
    bool serveSends();

    // For windows: registration and the end of their lives.
    void adopt(std::unique_ptr<WindowBase> window);
    void retire(WindowBase* window);

protected:
    // Translates and dispatches native input that has arrived; false when there was none.
    virtual bool dispatchInput() = 0;
    // Blocks until native input arrives, the waker is woken or timeoutMs passes (-1 = no limit).
    virtual void waitForEvents(int timeoutMs) = 0;
    // The timers changed; the earliest due time is nextTimerDue().
    virtual void timersChanged() {}
    // How long waitForEvents may sleep given the next timer (the headless clock never runs by itself).
    virtual int timerWaitMs() const;

    // Takes the key with these modifiers (MOD_NOREPEAT left out) for this program wherever the
    // keyboard is: 0, or the system error when another program holds it.
    virtual int nativeGrabHotKey(unsigned modifiers, int virtualKey) = 0;
    virtual void nativeReleaseHotKey(unsigned modifiers, int virtualKey) = 0;
    // A grabbed key went down; repeat when it was down already (a held key).
    void hotKeyPressed(unsigned modifiers, int virtualKey, bool repeat);

    // Destroys every window; backends call it first in their destructor.
    void closeAll();
    ThreadQueue& queue() { return *m_queue; }

private:
    enum class Step { Dispatched, Idle, Quit };
    Step step();
    Step stepOrWait(int maxWaitMs);
    void dispatchPosted(const PostedMessage& message);
    bool paintOne();
    bool fireTimer();
    bool tryGrabAgain();
    void serve(SentMessage& message);
    void collectRetired();

    std::shared_ptr<ThreadQueue> m_queue;
    InputRouter m_input;
    std::vector<std::unique_ptr<WindowBase>> m_windows;
    std::vector<WindowBase*> m_zOrder;  // topmost first, visible or not
    std::vector<std::unique_ptr<WindowBase>> m_retired;
    WindowId m_active = 0;
    int m_depth = 0;  // dispatch nesting; retired windows are freed at depth 0

    struct Timer {
        WindowId window;
        std::uintptr_t id;
        int period;
        std::int64_t due;
    };
    std::vector<Timer> m_timers;

    struct GrabRetry {
        WindowId window = 0;
        std::int64_t next = 0;
        std::int64_t deadline = 0;
    } m_grabRetry;

    struct HotKey {
        WindowId window;
        int id;
        unsigned modifiers;  // MOD_NOREPEAT included
        int virtualKey;
    };
    std::vector<HotKey> m_hotKeys;
    void releaseHotKey(const HotKey& hotKey);
};

}  // namespace s::platform
