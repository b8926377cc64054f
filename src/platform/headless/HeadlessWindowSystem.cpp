/*
 * The fake desktop shared by the headless displays: one Shared block behind a mutex holds each
 * display's queue, hot keys held by others, the running-copy claim, completed start-ups, the
 * tray's presence and icons, and the clipboard. Tests drive it through the free functions, which
 * inject input into a display and pump its loop. advance moves the test clock from one due timer
 * to the next, so each timer fires at its own time. setClock wakes every live display so that
 * waits notice the new time.
 */
#include "platform/headless/HeadlessWindowSystem.h"

#include "platform/Messages.h"
#include "platform/headless/HeadlessDisplay.h"
#include "platform/headless/HeadlessTrayIcon.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/window/ThreadQueue.h"

#include <algorithm>

namespace s::platform::headless {

struct HeadlessWindowSystem::Shared {
    std::mutex lock;
    // Weak, so a closed display's queue is not kept alive; expired ones are pruned in setClock.
    std::vector<std::weak_ptr<ThreadQueue>> queues;
    // Stored without MOD_NOREPEAT, so holding with it and asking without it still match.
    std::vector<std::pair<unsigned, int>> hotKeysElsewhere;
    // The window holding the running copy's claim.
    WindowId runningCopy = 0;
    std::vector<std::string> completedStartups;
    bool trayAvailable = true;
    // Keyed by the icon's address; the icon's destructor removes its entry.
    std::vector<std::pair<HeadlessTrayIcon*, TrayIconState>> trayIcons;
    std::optional<std::string> clipboard;
};

HeadlessWindowSystem::HeadlessWindowSystem() : m_shared(std::make_shared<Shared>()) {}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

std::unique_ptr<Display> HeadlessWindowSystem::openDisplay(std::string* error)
{
    // A desktop without monitors is refused, which keeps monitorFor's index valid; error is
    // optional.
    if (m_desktop.monitors.empty()) {
        if (error != nullptr)
            *error = "headless desktop has no monitor";
        return nullptr;
    }
    auto display = std::make_unique<HeadlessDisplay>(*this);
    std::lock_guard lock(m_shared->lock);
    // Registered so that setClock can wake this display.
    m_shared->queues.push_back(display->threadQueue());
    return display;
}

void HeadlessWindowSystem::holdHotKeyElsewhere(unsigned modifiers, int virtualKey)
{
    std::lock_guard lock(m_shared->lock);
    m_shared->hotKeysElsewhere.emplace_back(modifiers & ~MOD_NOREPEAT, virtualKey);
}

bool HeadlessWindowSystem::isHotKeyHeldElsewhere(unsigned modifiers, int virtualKey) const
{
    std::lock_guard lock(m_shared->lock);
    const std::pair<unsigned, int> key{modifiers & ~MOD_NOREPEAT, virtualKey};
    return std::find(m_shared->hotKeysElsewhere.begin(), m_shared->hotKeysElsewhere.end(), key) !=
           m_shared->hotKeysElsewhere.end();
}

void HeadlessWindowSystem::setTrayAvailable(bool available)
{
    std::lock_guard lock(m_shared->lock);
    // No change posts nothing; otherwise every icon's owner is posted kTrayHostAvailable or
    // kTrayHostGone with wParam 0, under the lock.
    if (m_shared->trayAvailable == available)
        return;
    m_shared->trayAvailable = available;
    for (const auto& [icon, state] : m_shared->trayIcons)
        postMessage(state.owner, icon->message(), 0, available ? kTrayHostAvailable : kTrayHostGone);
}

bool HeadlessWindowSystem::isTrayAvailable() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->trayAvailable;
}

std::vector<HeadlessWindowSystem::TrayIconState> HeadlessWindowSystem::trayIcons() const
{
    std::lock_guard lock(m_shared->lock);
    std::vector<TrayIconState> states;
    // Copies in creation order, without the icon pointers.
    for (const auto& [icon, state] : m_shared->trayIcons)
        states.push_back(state);
    return states;
}

std::vector<std::string> HeadlessWindowSystem::completedStartups() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->completedStartups;
}

void HeadlessWindowSystem::setClipboardText(std::optional<std::string> text)
{
    std::lock_guard lock(m_shared->lock);
    m_shared->clipboard = std::move(text);
}

std::optional<std::string> HeadlessWindowSystem::clipboardText() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->clipboard;
}

HeadlessTrayIcon::HeadlessTrayIcon(HeadlessWindowSystem& system, WindowId owner, unsigned message)
    : m_system(system), m_message(message)
{
    // The owner hears the tray's presence at once, as the icon is registered.
    std::lock_guard lock(m_system.m_shared->lock);
    HeadlessWindowSystem::TrayIconState state;
    state.owner = owner;
    m_system.m_shared->trayIcons.emplace_back(this, state);
    postMessage(owner, message, 0, m_system.m_shared->trayAvailable ? kTrayHostAvailable : kTrayHostGone);
}

HeadlessTrayIcon::~HeadlessTrayIcon()
{
    std::lock_guard lock(m_system.m_shared->lock);
    auto& icons = m_system.m_shared->trayIcons;
    // Removes this icon's entry, so setTrayAvailable never posts for a destroyed icon.
    icons.erase(std::remove_if(icons.begin(), icons.end(), [this](const auto& entry) { return entry.first == this; }),
                icons.end());
}

// Applies edit to this icon's entry under the lock.
void HeadlessTrayIcon::change(const std::function<void(HeadlessWindowSystem::TrayIconState&)>& edit)
{
    std::lock_guard lock(m_system.m_shared->lock);
    for (auto& [icon, state] : m_system.m_shared->trayIcons) {
        if (icon == this)
            edit(state);
    }
}

void HeadlessTrayIcon::setIcons(const std::vector<Icon>& icons)
{
    // Only the count of sizes is kept, not the pixels.
    change([&](auto& state) { state.iconCount = icons.size(); });
}

void HeadlessTrayIcon::setTitle(const std::string& title)
{
    change([&](auto& state) { state.title = title; });
}

void HeadlessTrayIcon::show(bool on)
{
    change([&](auto& state) { state.shown = on; });
}

// Example: window 5 holds the claim; window 7 claiming gets 5 back; with takeOver, or once 5 has
// no queue, 7 becomes the holder and gets 0. A 0 answer means the caller holds the claim.
ForeignWindow HeadlessWindowSystem::claimRunningCopy(WindowId window, bool takeOver)
{
    std::lock_guard lock(m_shared->lock);
    WindowId& holder = m_shared->runningCopy;
    // A holder whose window has gone holds nothing.
    if (holder == 0 || holder == window || takeOver || registry::queueOf(holder) == nullptr)
        holder = window;
    return holder == window ? 0 : holder;
}

void HeadlessWindowSystem::completeStartup(const std::string& startupId)
{
    std::lock_guard lock(m_shared->lock);
    m_shared->completedStartups.push_back(startupId);
}

void HeadlessWindowSystem::advanceClock(int ms)
{
    setClock(now() + ms);
}

void HeadlessWindowSystem::setClock(std::int64_t ms)
{
    // The new time is stored first, then expired queues are pruned and each live one is woken to
    // recheck its timers.
    m_clock.store(ms);
    std::lock_guard lock(m_shared->lock);
    auto& queues = m_shared->queues;
    queues.erase(std::remove_if(queues.begin(), queues.end(), [](const auto& q) { return q.expired(); }), queues.end());
    for (const auto& weak : queues) {
        if (auto queue = weak.lock())
            queue->waker().wake();
    }
}

namespace {

// These casts hold only for displays and windows made by a HeadlessWindowSystem.
HeadlessDisplay& headless(Display& display)
{
    return static_cast<HeadlessDisplay&>(display);
}

HeadlessWindow& headless(NativeWindow& window)
{
    return static_cast<HeadlessWindow&>(window);
}

// Every pointer input carries its screen point; time and receiving window are filled in at
// dispatch.
void injectPointer(Display& display, PointerInput::Kind kind, int button, int delta, Point screen)
{
    PointerInput input;
    input.kind = kind;
    input.button = button;
    input.wheelDelta = delta;
    input.screen = screen;
    headless(display).inject(input);
}

}  // namespace

void movePointer(Display& display, Point screen)
{
    injectPointer(display, PointerInput::Move, 0, 0, screen);
}

void pressButton(Display& display, int button, Point screen)
{
    // Each press or release follows a Move to the same point, so the window under it sees the
    // pointer arrive first.
    movePointer(display, screen);
    injectPointer(display, PointerInput::Press, button, 0, screen);
}

void releaseButton(Display& display, int button, Point screen)
{
    movePointer(display, screen);
    injectPointer(display, PointerInput::Release, button, 0, screen);
}

void click(Display& display, int button, Point screen)
{
    pressButton(display, button, screen);
    releaseButton(display, button, screen);
}

void turnWheel(Display& display, int notches, Point screen, bool horizontal)
{
    movePointer(display, screen);
    // The delta is notches times WHEEL_DELTA, so -2 notches give -2 * WHEEL_DELTA.
    injectPointer(display, horizontal ? PointerInput::HorizontalWheel : PointerInput::Wheel, 0, notches * WHEEL_DELTA,
                  screen);
}

void pressKey(Display& display, int virtualKey)
{
    KeyInput input;
    input.virtualKey = virtualKey;
    input.down = true;
    headless(display).inject(input);
}

void typeText(Display& display, std::string text)
{
    headless(display).inject(TextTyped{std::move(text)});
}

void releaseKey(Display& display, int virtualKey)
{
    KeyInput input;
    input.virtualKey = virtualKey;
    input.down = false;
    headless(display).inject(input);
}

void pressHotKey(Display& display, unsigned modifiers, int virtualKey, bool repeat)
{
    headless(display).inject(HotKeyInput{modifiers, virtualKey, repeat});
}

void takeGrabElsewhere(Display& display)
{
    headless(display).inject(GrabTaken{});
}

void pump(Display& display)
{
    // One round of the loop with a 0 timeout.
    display.serveOnce(0);
}

void advance(Display& display, int ms)
{
    HeadlessDisplay& d = headless(display);
    HeadlessWindowSystem& system = d.system();
    // Example: at 1000, advance 100 with timers due at 1030 and 1080: the clock goes to 1030 and
    // pumps, to 1080 and pumps, then to 1100 and pumps. A timer rescheduled within the target is
    // caught by the loop; a due time of -1 means no timer.
    const std::int64_t target = system.now() + ms;
    pump(display);
    for (;;) {
        const std::int64_t due = d.nextTimerDue();
        if (due < 0 || due > target)
            break;
        // A timer already overdue never sets the clock back.
        system.setClock(std::max(due, system.now()));
        pump(display);
    }
    system.setClock(target);
    pump(display);
}

std::uint32_t presentedPixel(NativeWindow& window, int x, int y)
{
    return headless(window).presentedPixel(x, y);
}

std::vector<Rect> takePresentedRects(NativeWindow& window)
{
    return headless(window).takePresented();
}

Cursor cursorOf(NativeWindow& window)
{
    return headless(window).cursor();
}

bool isMapped(NativeWindow& window)
{
    return headless(window).mapped();
}

bool holdsGrab(NativeWindow& window)
{
    return headless(window).grabbed();
}

}  // namespace s::platform::headless
