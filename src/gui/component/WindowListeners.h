#pragma once

#include "foundation/IEventListener.h"
#include "foundation/ListenerList.h"
#include "platform/WindowTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace s::base {
class IObject;
}

namespace s::gui::win {

// The families of a window's listeners; each family's listeners receive onEvent(window, code)
// with the family's code.
enum class WindowEvent : int {
    Close = 1,
    Event = 2,
    RightButtonDown = 3,
    SizeState = 4,
    LeftButtonDown = 5,
    Activated = 6,
    Deactivated = 7,
    Sizing = 8,
    MiddleButton = 9,
    PositionChanging = 10,
    Moved = 11,
    Key = 12,
    MouseMove = 13,
    Wheel = 14,
    SecondMessage = 15,
    DoubleClick = 16,
    CaptureEnd = 17,
    TrayMenu = 18,
    ContextMenu = 19,
    Language = 20,
    Restored = 21,
    TrayClick = 22,
    HotKey = 23,
    RightButtonUp = 24,
    LeftButtonUp = 25,
    Timer = 26,
    Clipboard = 27,
};
inline constexpr int kWindowEventCount = 27;

// One value of an event record: a number or a text. A text is not copied; it stays valid until
// the event's delivery has returned (the sender waits for it).
class EventValue {
public:
    EventValue() = default;
    EventValue(std::int64_t number) : m_number(number) {}
    EventValue(int number) : m_number(number) {}
    EventValue(std::string_view text) : m_text(text), m_isText(true) {}
    EventValue(const char* text) : EventValue(std::string_view(text != nullptr ? text : "")) {}
    EventValue(const std::string& text) : EventValue(std::string_view(text)) {}

    bool isText() const { return m_isText; }
    // Empty for a number.
    std::string_view text() const { return m_text; }
    // 0 for a text.
    std::int64_t number() const { return m_number; }

private:
    std::int64_t m_number = 0;
    std::string_view m_text;
    bool m_isText = false;
};

// What another thread hands a window with an event: a name and three values.
struct EventRecord {
    std::string_view name;
    EventValue value1;
    EventValue value2;
    EventValue value3;
};

// The listener families of a window and the values their listeners read back while they are
// told. A family calls its listeners in registration order and reads its length again after
// every call, so a listener added during a notification is called in the same notification.
// Listeners are not owned and never removed while the window lives; clearListeners() empties
// every family (when the window goes back to its pool). Used on the window's thread only.
class WindowListeners {
public:
    explicit WindowListeners(base::IObject& source) : m_source(&source) {}
    WindowListeners(const WindowListeners&) = delete;
    WindowListeners& operator=(const WindowListeners&) = delete;

    void addCloseListener(events::IEventListener* l) { add(WindowEvent::Close, l); }
    void addRightButtonDownListener(events::IEventListener* l) { add(WindowEvent::RightButtonDown, l); }
    void addLeftButtonDownListener(events::IEventListener* l) { add(WindowEvent::LeftButtonDown, l); }
    void addRightButtonUpListener(events::IEventListener* l) { add(WindowEvent::RightButtonUp, l); }
    void addLeftButtonUpListener(events::IEventListener* l) { add(WindowEvent::LeftButtonUp, l); }
    void addTrayClickListener(events::IEventListener* l) { add(WindowEvent::TrayClick, l); }
    void addDoubleClickListener(events::IEventListener* l) { add(WindowEvent::DoubleClick, l); }
    void addMiddleButtonListener(events::IEventListener* l) { add(WindowEvent::MiddleButton, l); }
    void addSizeStateListener(events::IEventListener* l) { add(WindowEvent::SizeState, l); }
    void addActivatedListener(events::IEventListener* l) { add(WindowEvent::Activated, l); }
    void addDeactivatedListener(events::IEventListener* l) { add(WindowEvent::Deactivated, l); }
    void addPositionChangingListener(events::IEventListener* l) { add(WindowEvent::PositionChanging, l); }
    void addMovedListener(events::IEventListener* l) { add(WindowEvent::Moved, l); }
    void addKeyListener(events::IEventListener* l) { add(WindowEvent::Key, l); }
    void addTrayMenuListener(events::IEventListener* l) { add(WindowEvent::TrayMenu, l); }
    void addContextMenuListener(events::IEventListener* l) { add(WindowEvent::ContextMenu, l); }
    void addRestoredListener(events::IEventListener* l) { add(WindowEvent::Restored, l); }
    void addEventListener(events::IEventListener* l) { add(WindowEvent::Event, l); }
    void addSizingListener(events::IEventListener* l) { add(WindowEvent::Sizing, l); }
    void addMouseMoveListener(events::IEventListener* l) { add(WindowEvent::MouseMove, l); }
    void addWheelListener(events::IEventListener* l) { add(WindowEvent::Wheel, l); }
    void addSecondMessageListener(events::IEventListener* l) { add(WindowEvent::SecondMessage, l); }
    void addCaptureEndListener(events::IEventListener* l) { add(WindowEvent::CaptureEnd, l); }
    void addLanguageListener(events::IEventListener* l) { add(WindowEvent::Language, l); }
    void addHotKeyListener(events::IEventListener* l) { add(WindowEvent::HotKey, l); }
    void addTimerListener(events::IEventListener* l) { add(WindowEvent::Timer, l); }
    void addClipboardListener(events::IEventListener* l) { add(WindowEvent::Clipboard, l); }

    bool hasListeners(WindowEvent event) const { return !family(event).empty(); }
    void clearListeners();

    // The event record of the event family's notification, and its result.
    std::string_view getEventName() const { return m_event.name; }
    const EventValue& getEventValue1() const { return m_event.value1; }
    const EventValue& getEventValue2() const { return m_event.value2; }
    const EventValue& getEventValue3() const { return m_event.value3; }
    void setEventResult(platform::LResult result) { m_eventResult = result; }

    // The virtual key of the key family's notification.
    int getLastKey() const { return m_lastKey; }
    // Lines to scroll for the wheel family's turn: negative when turned towards the user.
    int getWheelLines() const { return m_wheelLines; }

    // The sizing family's edge and rectangle; listeners may change the rectangle.
    bool isSizingLeft() const;
    bool isSizingRight() const;
    bool isSizingTop() const;
    bool isSizingBottom() const;
    bool isSizingTopLeft() const;
    bool isSizingTopRight() const;
    bool isSizingBottomLeft() const;
    bool isSizingBottomRight() const;
    int getSizingLeft() const { return m_sizingRect.left; }
    int getSizingTop() const { return m_sizingRect.top; }
    int getSizingRight() const { return m_sizingRect.right; }
    int getSizingBottom() const { return m_sizingRect.bottom; }
    void setSizingLeft(int v) { m_sizingRect.left = v; }
    void setSizingTop(int v) { m_sizingRect.top = v; }
    void setSizingRight(int v) { m_sizingRect.right = v; }
    void setSizingBottom(int v) { m_sizingRect.bottom = v; }

    // Whether the hot-key family's key is the one registered under name.
    bool isHotKey(std::string_view name) const;
    int getHotKeyId() const { return m_hotKeyId; }

    // The timer family's timer id; a listener that took the tick says so.
    int getTimerId() const { return m_timerId; }
    void setTimerHandled() { m_timerHandled = true; }

    // Where the pointer was (screen) when the window's own capture ended.
    int getCaptureEndX() const { return m_captureEnd.x; }
    int getCaptureEndY() const { return m_captureEnd.y; }

    // Tells the family's listeners (also a frame hook that handles the messages of a family,
    // the tray's).
    void notify(WindowEvent event);

protected:
    // The families with values take them first.
    platform::LResult notifyEvent(const EventRecord& record);
    void notifyKey(int virtualKey);
    void notifyWheel(int lines);
    // The listeners may change the rectangle, which is written back.
    void notifySizing(int edge, platform::Rect* rect);
    void notifyHotKey(int id);
    // Whether a listener took the tick.
    bool notifyTimer(int id);
    void notifyCaptureEnd(platform::Point screen);

private:
    static std::size_t indexOf(WindowEvent event) { return static_cast<std::size_t>(event) - 1; }
    void add(WindowEvent event, events::IEventListener* listener);
    const events::ListenerList& family(WindowEvent event) const { return m_families[indexOf(event)]; }

    base::IObject* m_source;
    std::array<events::ListenerList, kWindowEventCount> m_families;
    EventRecord m_event;
    platform::LResult m_eventResult = 0;
    int m_lastKey = 0;
    int m_wheelLines = 0;
    int m_sizingEdge = 0;
    platform::Rect m_sizingRect;
    int m_hotKeyId = 0;
    int m_timerId = 0;
    bool m_timerHandled = false;
    platform::Point m_captureEnd;
};

}  // namespace s::gui::win
