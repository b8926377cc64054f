// What other threads (and, for two messages, other processes) ask of a window: events for the
// event listeners, message boxes, hot keys and timers. Each request is a private message sent to
// the window, carried out on its thread while the sender waits.
#include "gui/component/WindowRequests.h"

#include "gui/component/HotKeyAtoms.h"
#include "gui/component/MessageBoxLook.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
#include "gui/drawer/Skinner.h"
#include "gui/win/MessageBox.h"

#include <string>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

MessageBoxKind boxKindOf(unsigned code)
{
    switch (code) {
    case msg::kShowError: return MessageBoxKind::Error;
    case msg::kAskYesNo: return MessageBoxKind::Question;
    default: return MessageBoxKind::Information;
    }
}

// A box over the window is in the window's skin and language, as the window itself is drawn.
MessageBoxStyle messageBoxLookOf(const Window& window)
{
    const drawer::Skinner* skinner = window.getSkinner();
    return messageBoxStyleOf(skinner != nullptr ? skinner->getCurrentSkin() : nullptr, window.getLocalizer());
}

}  // namespace

LResult Window::request(unsigned code, const void* record)
{
    const platform::WindowId id = getWindowId();
    if (id == 0)
        return 0;
    return platform::sendMessage(id, code, reinterpret_cast<WParam>(record), 0);
}

bool Window::dispatchPrivate(unsigned code, WParam wParam, platform::LParam lParam, LResult* result)
{
    *result = 0;
    switch (code) {
    case msg::kEvent:
        // Another process cannot send it (its parameters could be no address here); a zero
        // record is refused all the same.
        if (wParam != 0)
            *result = notifyEvent(*reinterpret_cast<const EventRecord*>(wParam));
        return true;
    case msg::kPostedEvent:
        // Only ever posted from this process (other processes' messages are refused unless
        // accepted), with a name of static storage.
        if (wParam != 0)
            *result = notifyEvent(EventRecord{
                std::string_view(reinterpret_cast<const char*>(wParam), static_cast<std::size_t>(lParam)), {}, {}, {}});
        return true;
    case msg::kSecondCopy:
        // The one number another copy passes: the time of the user's action that started it.
        secondCopyStarted(static_cast<std::uint32_t>(wParam));
        *result = 1;
        return true;
    case msg::kTrayIcon:
        trayMessage(wParam, lParam);
        return true;
    case msg::kShowInformation:
    case msg::kShowError:
    case msg::kAskYesNo:
        if (wParam != 0 && m_native != nullptr) {
            const bool yes = showMessageBox(m_native->display(), getWindowId(),
                                            *reinterpret_cast<const std::string*>(wParam), boxKindOf(code),
                                            messageBoxLookOf(*this));
            *result = code == msg::kAskYesNo && yes ? 1 : 0;
        }
        return true;
    case msg::kSecondMessage:
        notify(WindowEvent::SecondMessage);
        return true;
    case msg::kRegisterHotKey:
        *result = wParam != 0 && carryOutHotKey(*reinterpret_cast<const HotKeyRequest*>(wParam)) ? 1 : 0;
        return true;
    case msg::kUnregisterHotKey:
        if (wParam != 0 && m_native != nullptr) {
            const std::string_view name = reinterpret_cast<const HotKeyRequest*>(wParam)->name;
            m_native->unregisterHotKey(hotKeyAtom(name));
            std::erase_if(m_hotKeyNames, [&](const std::string& n) { return n == name; });
        }
        return true;
    case msg::kUnregisterAllHotKeys:
        if (m_native != nullptr) {
            for (const std::string& name : m_hotKeyNames)
                m_native->unregisterHotKey(hotKeyAtom(name));
        }
        m_hotKeyNames.clear();
        return true;
    case msg::kStartTimer:
        if (wParam != 0) {
            const auto* timer = reinterpret_cast<const TimerRequest*>(wParam);
            *result = carryOutTimer(timer->id, timer->milliseconds) ? 1 : 0;
        }
        return true;
    case msg::kStopTimer:
        if (wParam != 0 && m_native != nullptr) {
            const int id = reinterpret_cast<const TimerRequest*>(wParam)->id;
            if (id >= 0 && id <= kMaxListenerTimerId)
                m_native->killTimer(static_cast<std::uintptr_t>(kListenerTimerBase + id));
        }
        return true;
    default:
        return false;
    }
}

LResult Window::sendEvent(std::string_view name, EventValue value1, EventValue value2, EventValue value3)
{
    const EventRecord record{name, value1, value2, value3};
    return request(msg::kEvent, &record);
}

bool Window::postEvent(std::string_view name)
{
    const platform::WindowId id = getWindowId();
    return id != 0 && platform::postMessage(id, msg::kPostedEvent, reinterpret_cast<WParam>(name.data()),
                                            static_cast<LParam>(name.size()));
}

void Window::showInformation(const std::string& text)
{
    request(msg::kShowInformation, &text);
}

bool Window::offerClipboardText(std::string text)
{
    bool offered = false;
    runOnThread([&] {
        if (m_native != nullptr)
            offered = m_native->display().offerClipboardText(getWindowId(), std::move(text));
    });
    return offered;
}

bool Window::requestClipboardText(IComponent* requester)
{
    if (m_native == nullptr || requester == nullptr || !m_native->display().requestClipboardText(getWindowId()))
        return false;
    m_clipboardRequests.push_back(requester);
    return true;
}

void Window::clipboardTextArrived(WParam received, LParam text)
{
    if (m_clipboardRequests.empty())
        return;
    IComponent* requester = m_clipboardRequests.front();
    m_clipboardRequests.pop_front();
    if (m_router.isEnrolled(static_cast<const Component*>(requester)))
        requester->handleMessage(platform::WM_CLIPBOARDTEXT, received, text);
}

void Window::showError(const std::string& text)
{
    request(msg::kShowError, &text);
}

bool Window::askYesNo(const std::string& text)
{
    return request(msg::kAskYesNo, &text) == 1;
}

bool Window::registerHotKey(bool alt, bool ctrl, bool shift, bool win, int virtualKey, const std::string& name,
                            bool report)
{
    unregisterHotKey(name);
    HotKeyRequest hotKey;
    hotKey.modifiers = platform::MOD_NOREPEAT | (alt ? platform::MOD_ALT : 0u) | (ctrl ? platform::MOD_CONTROL : 0u) |
                       (shift ? platform::MOD_SHIFT : 0u) | (win ? platform::MOD_WIN : 0u);
    const std::string text = hotKeyTakenReport(alt, ctrl, shift, win, virtualKey);
    hotKey.virtualKey = virtualKey;
    hotKey.name = name;
    if (report)
        hotKey.report = text;
    return request(msg::kRegisterHotKey, &hotKey) == 1;
}

void Window::unregisterHotKey(const std::string& name)
{
    HotKeyRequest hotKey;
    hotKey.name = name;
    request(msg::kUnregisterHotKey, &hotKey);
}

void Window::unregisterAllHotKeys()
{
    request(msg::kUnregisterAllHotKeys, nullptr);
}

bool Window::carryOutHotKey(const HotKeyRequest& request)
{
    const int atom = hotKeyAtom(request.name);
    if (atom == 0 || m_native == nullptr)
        return false;
    const int error = m_native->registerHotKey(atom, request.modifiers, request.virtualKey);
    if (error == 0) {
        m_hotKeyNames.emplace_back(request.name);
        return true;
    }
    if (!request.report.empty())
        showMessageBox(m_native->display(), getWindowId(),
                       "(" + std::to_string(error) + ") " + std::string(request.report), MessageBoxKind::Information,
                       messageBoxLookOf(*this));
    return false;
}

bool Window::startTimer(int id, int milliseconds)
{
    const TimerRequest timer{id, milliseconds};
    return request(msg::kStartTimer, &timer) == 1;
}

void Window::stopTimer(int id)
{
    const TimerRequest timer{id, 0};
    request(msg::kStopTimer, &timer);
}

bool Window::carryOutTimer(int id, int milliseconds)
{
    if (m_native == nullptr || id < 0 || id > kMaxListenerTimerId)
        return false;
    return m_native->setTimer(static_cast<std::uintptr_t>(kListenerTimerBase + id), milliseconds);
}

void Window::captureMouse()
{
    runOnThread([&] {
        if (m_native == nullptr)
            return;
        m_native->setCapture();
        m_ownCapture = m_native->hasCapture();
    });
}


}  // namespace s::gui::win
