/*
 * A display for tests with no window server: monitors, metrics, clock, clipboard, tray and hot
 * keys come from the shared HeadlessWindowSystem, and input arrives through inject calls instead
 * of a server. Each inject appends to a queue under m_inputLock and then wakes the display's loop.
 * dispatchInput takes one queued item per call and hands it to DisplayBase's input handling.
 * waitForEvents sleeps on a condition-variable waker until a wake (from inject or the system's
 * setClock) or the timeout.
 */
#include "platform/headless/HeadlessDisplay.h"

#include "platform/ErrorCodes.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/HeadlessTrayIcon.h"
#include "platform/window/Monitors.h"
#include "platform/window/ThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace s::platform::headless {

namespace {

// A waker with a sticky flag: wake sets it and notifies, and it stays set until clear(), so a wake
// given before waitAlone makes that wait return at once instead of being lost.
class ConditionWaker final : public IWaker {
public:
    void wake() override
    {
        std::lock_guard lock(m_lock);
        m_set = true;
        m_changed.notify_all();
    }
    void clear() override
    {
        std::lock_guard lock(m_lock);
        m_set = false;
    }
    // A negative timeout waits until woken, otherwise at most timeoutMs; the flag is not cleared
    // here, so it stays set for later waits until clear() is called.
    void waitAlone(int timeoutMs) override
    {
        std::unique_lock lock(m_lock);
        if (timeoutMs < 0)
            m_changed.wait(lock, [this] { return m_set; });
        else
            m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set = false;
};

}  // namespace

// The queue's waker is the ConditionWaker, which is what lets inject and setClock end a
// waitForEvents.
HeadlessDisplay::HeadlessDisplay(HeadlessWindowSystem& system)
    : DisplayBase(std::make_unique<ConditionWaker>()), m_system(system)
{
}

HeadlessDisplay::~HeadlessDisplay()
{
    // Windows are closed here, while m_system and the input queue still exist.
    closeAll();
}

NativeWindow* HeadlessDisplay::createWindow(const WindowParams& params, IWindowProc* proc)
{
    // Ownership passes to the display before create(), so a failed create is undone through
    // destroy() like any other window, and nullptr is returned.
    auto window = std::make_unique<HeadlessWindow>(*this, params, proc);
    HeadlessWindow* created = window.get();
    adopt(std::move(window));
    if (!created->create()) {
        created->destroy();
        return nullptr;
    }
    return created;
}

const Monitor& HeadlessDisplay::monitorFor(const Rect& rect) const
{
    const auto& monitors = m_system.desktop().monitors;
    // monitorHolding picks an index into the areas, which line up with monitors; openDisplay
    // refuses a desktop without monitors.
    std::vector<Rect> areas;
    areas.reserve(monitors.size());
    for (const Monitor& m : monitors)
        areas.push_back(m.area);
    return monitors[monitorHolding(areas, rect)];
}

Rect HeadlessDisplay::virtualScreen() const
{
    // The union of every monitor's area, e.g. 0,0–1920,1080 and 1920,0–3840,1080 give
    // 0,0–3840,1080.
    Rect all;
    for (const Monitor& m : m_system.desktop().monitors)
        all = all.unite(m.area);
    return all;
}

std::vector<Rect> HeadlessDisplay::monitors() const
{
    std::vector<Rect> areas;
    for (const Monitor& m : m_system.desktop().monitors)
        areas.push_back(m.area);
    return areas;
}

ForeignWindow HeadlessDisplay::claimRunningCopy(NativeWindow& window, bool takeOver)
{
    return m_system.claimRunningCopy(window.id(), takeOver);
}

bool HeadlessDisplay::sendToProcessWindow(ForeignWindow window, unsigned code, int, std::uint32_t userTime,
                                          std::uint32_t detail)
{
    // A foreign window is a WindowId of this process; the send fails for codes not accepted from
    // other processes or a window with no queue (gone). userTime goes in wParam, detail in lParam,
    // and the timeout is unused.
    const auto target = static_cast<WindowId>(window);
    if (!acceptsFromOtherProcesses(code) || registry::queueOf(target) == nullptr)
        return false;
    sendMessage(target, code, static_cast<WParam>(userTime), static_cast<LParam>(detail));
    return true;
}

std::unique_ptr<TrayIcon> HeadlessDisplay::createTrayIcon(NativeWindow& owner, unsigned message)
{
    return std::make_unique<HeadlessTrayIcon>(m_system, owner.id(), message);
}

Rect HeadlessDisplay::monitorArea(const Rect& rect) const
{
    return monitorFor(rect).area;
}

Rect HeadlessDisplay::workArea(const Rect& rect) const
{
    return monitorFor(rect).work;
}

// From any thread: queued under the lock, then the loop is woken to dispatch it; the other
// overloads do the same.
void HeadlessDisplay::inject(const PointerInput& input)
{
    {
        std::lock_guard lock(m_inputLock);
        m_input.emplace_back(input);
    }
    wake();
}

void HeadlessDisplay::inject(const KeyInput& input)
{
    {
        std::lock_guard lock(m_inputLock);
        m_input.emplace_back(input);
    }
    wake();
}

void HeadlessDisplay::inject(const HotKeyInput& input)
{
    {
        std::lock_guard lock(m_inputLock);
        m_input.emplace_back(input);
    }
    wake();
}

void HeadlessDisplay::inject(const GrabTaken& input)
{
    {
        std::lock_guard lock(m_inputLock);
        m_input.emplace_back(input);
    }
    wake();
}

void HeadlessDisplay::inject(const TextTyped& input)
{
    {
        std::lock_guard lock(m_inputLock);
        m_input.emplace_back(input);
    }
    wake();
}

bool HeadlessDisplay::offerClipboardText(WindowId owner, std::string text)
{
    if (findWindow(owner) == nullptr)
        return false;
    m_system.setClipboardText(std::move(text));
    return true;
}

bool HeadlessDisplay::requestClipboardText(WindowId window)
{
    if (findWindow(window) == nullptr)
        return false;
    // The clipboard text is cut to kMaxClipboardText, then answered later on the window's thread
    // as WM_CLIPBOARDTEXT: wParam 1 when the clipboard held text (0 when it held none), lParam
    // pointing at a string that lives only for that send.
    std::optional<std::string> text = m_system.clipboardText();
    if (text && text->size() > kMaxClipboardText)
        text->resize(kMaxClipboardText);
    return invokeLater(window, [window, text = std::move(text)] {
        const std::string received = text.value_or(std::string());
        sendMessage(window, WM_CLIPBOARDTEXT, text ? 1 : 0, reinterpret_cast<LParam>(&received));
    });
}

int HeadlessDisplay::nativeGrabHotKey(unsigned modifiers, int virtualKey)
{
    // The grab fails with kErrorHotKeyAlreadyRegistered when the system has the same keys held
    // elsewhere; 0 means taken.
    return m_system.isHotKeyHeldElsewhere(modifiers, virtualKey) ? kErrorHotKeyAlreadyRegistered : 0;
}

bool HeadlessDisplay::dispatchInput()
{
    // One item per call, false when the queue is empty; the item is copied out under the lock and
    // dispatched after it is released, so handlers may inject more input.
    std::variant<PointerInput, KeyInput, HotKeyInput, GrabTaken, TextTyped> next;
    {
        std::lock_guard lock(m_inputLock);
        if (m_input.empty())
            return false;
        next = m_input.front();
        m_input.pop_front();
    }
    if (auto* pointer = std::get_if<PointerInput>(&next)) {
        pointer->time = now();
        // As a display server would: the topmost mapped window under the pointer receives it.
        for (WindowBase* w : windowsFromTop()) {
            if (w->bounds().contains(pointer->screen)) {
                pointer->receivedBy = w->id();
                break;
            }
        }
        input().pointer(*pointer);
    } else if (auto* key = std::get_if<KeyInput>(&next)) {
        input().key(*key);
    } else if (auto* typed = std::get_if<TextTyped>(&next)) {
        input().text(typed->text, 0);
    } else if (std::holds_alternative<GrabTaken>(next)) {
        // Another program taking the grab ends the capture of whichever window holds it, if any.
        if (WindowBase* holder = input().capture())
            holder->noteCaptureEnded();
    } else {
        const HotKeyInput& hotKey = std::get<HotKeyInput>(next);
        hotKeyPressed(hotKey.modifiers, hotKey.virtualKey, hotKey.repeat);
    }
    return true;
}

void HeadlessDisplay::waitForEvents(int timeoutMs)
{
    // Blocks on this display's own waker.
    queue().waker().waitAlone(timeoutMs);
}

}  // namespace s::platform::headless
