/*
 * Keeps one listener list per WindowEvent and fires it with the source object and the event's
 * code. A notification that carries a value stores it in a field first, so listeners read it
 * through getters during the call. Sizing and timer read their fields back afterwards to collect
 * changes or answers. The event record is saved and restored around its delivery, so a nested
 * event leaves the outer one intact.
 */
#include "gui/component/WindowListeners.h"

#include "gui/component/HotKeyAtoms.h"
#include "platform/Messages.h"

namespace s::gui::win {

void WindowListeners::add(WindowEvent event, events::IEventListener* listener)
{
    // A null listener is ignored. indexOf maps codes 1 to 27 onto slots 0 to 26.
    if (listener != nullptr)
        m_families[indexOf(event)].add(listener);
}

void WindowListeners::clearListeners()
{
    for (events::ListenerList& list : m_families)
        list.clear();
}

void WindowListeners::notify(WindowEvent event)
{
    family(event).fire(m_source, static_cast<int>(event));
}

platform::LResult WindowListeners::notifyEvent(const EventRecord& record)
{
    // A listener may send the window another event; the outer record is read again after it.
    const EventRecord outer = m_event;
    const platform::LResult outerResult = m_eventResult;
    // If a listener sends another event, the inner call restores this record and result before
    // returning. Each call returns its own result.
    m_event = record;
    m_eventResult = 0;
    notify(WindowEvent::Event);
    const platform::LResult result = m_eventResult;
    // The record's texts belong to the sender, whose wait ends now.
    m_event = outer;
    m_eventResult = outerResult;
    return result;
}

void WindowListeners::notifyKey(int virtualKey)
{
    m_lastKey = virtualKey;
    notify(WindowEvent::Key);
}

void WindowListeners::notifyWheel(int lines)
{
    m_wheelLines = lines;
    notify(WindowEvent::Wheel);
}

void WindowListeners::notifySizing(int edge, platform::Rect* rect)
{
    m_sizingEdge = edge;
    // rect must not be null; changes made through the setSizing methods are copied back after the
    // listeners.
    m_sizingRect = *rect;
    notify(WindowEvent::Sizing);
    *rect = m_sizingRect;
}

void WindowListeners::notifyHotKey(int id)
{
    // Only the low 16 bits are kept, so 0x1C0005 is stored as 0x0005.
    m_hotKeyId = id & 0xFFFF;
    notify(WindowEvent::HotKey);
}

bool WindowListeners::notifyTimer(int id)
{
    m_timerId = id;
    // Stays false unless a listener calls setTimerHandled.
    m_timerHandled = false;
    notify(WindowEvent::Timer);
    return m_timerHandled;
}

void WindowListeners::notifyCaptureEnd(platform::Point screen)
{
    m_captureEnd = screen;
    notify(WindowEvent::CaptureEnd);
}

bool WindowListeners::isSizingLeft() const { return m_sizingEdge == platform::WMSZ_LEFT; }
bool WindowListeners::isSizingRight() const { return m_sizingEdge == platform::WMSZ_RIGHT; }
bool WindowListeners::isSizingTop() const { return m_sizingEdge == platform::WMSZ_TOP; }
bool WindowListeners::isSizingBottom() const { return m_sizingEdge == platform::WMSZ_BOTTOM; }
bool WindowListeners::isSizingTopLeft() const { return m_sizingEdge == platform::WMSZ_TOPLEFT; }
bool WindowListeners::isSizingTopRight() const { return m_sizingEdge == platform::WMSZ_TOPRIGHT; }
bool WindowListeners::isSizingBottomLeft() const { return m_sizingEdge == platform::WMSZ_BOTTOMLEFT; }
bool WindowListeners::isSizingBottomRight() const { return m_sizingEdge == platform::WMSZ_BOTTOMRIGHT; }

bool WindowListeners::isHotKey(std::string_view name) const
{
    const int atom = hotKeyAtom(name);
    // An unknown name gives atom 0, which never matches, even when m_hotKeyId is 0.
    return atom != 0 && atom == m_hotKeyId;
}

}  // namespace s::gui::win
