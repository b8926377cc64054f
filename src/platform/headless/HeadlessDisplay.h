/*
 * Declares the headless display and the extra input kinds that tests inject into it: hot-key
 * presses, a grab taken by another program, and typed text, next to PointerInput and KeyInput.
 * Every desktop metric is read from the window system's desktop on each call, so a change there
 * shows in every display at once. Timers have no native wait: time moves only through the system's
 * clock, and setClock wakes every display.
 */
#pragma once

#include "platform/headless/HeadlessWindowSystem.h"
#include "platform/window/DisplayBase.h"

#include <deque>
#include <mutex>
#include <string>
#include <variant>

namespace s::platform::headless {

// A press of a registered hot key, dispatched to hotKeyPressed; repeat marks an auto-repeat.
struct HotKeyInput {
    unsigned modifiers = 0;
    int virtualKey = 0;
    bool repeat = false;
};

// Another program took the pointer grab from the window holding it.
struct GrabTaken {};

// Text handed to the input handling as typed, with 0 as its second argument.
struct TextTyped {
    std::string text;
};

class HeadlessDisplay final : public DisplayBase {
public:
    explicit HeadlessDisplay(HeadlessWindowSystem& system);
    ~HeadlessDisplay() override;

    const char* backendName() const override { return "headless"; }
    NativeWindow* createWindow(const WindowParams& params, IWindowProc* proc) override;
    // The window system's test clock in milliseconds, not the wall clock.
    std::int64_t now() const override { return m_system.now(); }
    Rect virtualScreen() const override;
    Rect monitorArea(const Rect& rect) const override;
    Rect workArea(const Rect& rect) const override;
    double dpi() const override { return m_system.desktop().dpi; }
    int doubleClickTime() const override { return m_system.desktop().doubleClickTime; }
    int doubleClickDistance() const override { return m_system.desktop().doubleClickDistance; }
    int dragThreshold() const override { return m_system.desktop().dragThreshold; }
    int wheelScrollLines() const override { return m_system.desktop().wheelScrollLines; }
    std::string iconThemeName() const override { return m_system.desktop().iconThemeName; }
    std::vector<Rect> monitors() const override;
    // Copies of the program on a headless desktop are displays of one process: the claim is the
    // window system's, and a hand-over is a send.
    ForeignWindow claimRunningCopy(NativeWindow& window, bool takeOver) override;
    bool sendToProcessWindow(ForeignWindow window, unsigned code, int timeoutMs, std::uint32_t userTime,
                             std::uint32_t detail) override;
    void completeStartup(const std::string& startupId) override { m_system.completeStartup(startupId); }
    std::unique_ptr<TrayIcon> createTrayIcon(NativeWindow& owner, unsigned message) override;
    bool offerClipboardText(WindowId owner, std::string text) override;
    // Answered on the window's thread after the request, from the window system's clipboard.
    bool requestClipboardText(WindowId window) override;

    void inject(const PointerInput& input);
    void inject(const KeyInput& input);
    void inject(const HotKeyInput& input);
    void inject(const GrabTaken& input);
    void inject(const TextTyped& input);
    HeadlessWindowSystem& system() { return m_system; }

protected:
    bool dispatchInput() override;
    void waitForEvents(int timeoutMs) override;
    // No native timer wait: the loop waits until woken, and a clock change through setClock wakes
    // it.
    int timerWaitMs() const override { return -1; }
    int nativeGrabHotKey(unsigned modifiers, int virtualKey) override;
    // Nothing to undo, as nativeGrabHotKey records no grab.
    void nativeReleaseHotKey(unsigned, int) override {}

private:
    const Monitor& monitorFor(const Rect& rect) const;

    HeadlessWindowSystem& m_system;
    std::mutex m_inputLock;
    // Injected input in order of arrival, guarded by m_inputLock: filled by inject from any
    // thread, drained by dispatchInput on the display's thread.
    std::deque<std::variant<PointerInput, KeyInput, HotKeyInput, GrabTaken, TextTyped>> m_input;
};

}  // namespace s::platform::headless
