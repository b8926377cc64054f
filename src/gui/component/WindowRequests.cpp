// What other threads (and, for two messages, other processes) ask of a window: events for the
// event listeners, message boxes and timers. Each request is a private message sent to
// the window, carried out on its thread while the sender waits.
#include "gui/component/WindowRequests.h"

#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"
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
    MessageBoxStyle style;
    style.skinner = window.getSkinner();
    style.localizer = window.getLocalizer();
    style.maker = window.services().messageBoxes;
    return style;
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
        // The frame hook brings its window forward (1); a window without one takes nothing.
        offerToHook(code, wParam, lParam, result);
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
