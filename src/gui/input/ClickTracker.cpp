/*
 * Keeps two parts, the one under the pointer and the one held down. move only records the part
 * under the pointer; press holds that part; release lets go of the held part and reports a click
 * only when the pointer is over it at the release.
 */
#include "gui/input/ClickTracker.h"

namespace s::gui {

ClickTracker::Outcome ClickTracker::move(int part)
{
    // Any negative part counts as kNone.
    m_under = part < 0 ? kNone : part;
    return {};
}

ClickTracker::Outcome ClickTracker::press(int part)
{
    move(part);
    Outcome outcome;
    if (m_under == kNone)
        return outcome;
    m_held = m_under;
    outcome.pressed = m_held;
    return outcome;
}

ClickTracker::Outcome ClickTracker::release(int part)
{
    move(part);
    const int held = m_held;
    m_held = kNone;
    Outcome outcome;
    // A release with nothing held, or over another part, clicks nothing.
    if (held != kNone && held == m_under)
        outcome.clicked = held;
    return outcome;
}

void ClickTracker::cancel()
{
    m_under = kNone;
    m_held = kNone;
}

MouseState ClickTracker::stateOf(int part) const
{
    if (part < 0)
        return MouseState::Normal;
    if (m_held != kNone)
        return part == m_held && m_under == m_held ? MouseState::Pressed : MouseState::Normal;
    return part == m_under ? MouseState::Hover : MouseState::Normal;
}

int ClickTracker::shown() const
{
    if (m_held != kNone)
        return m_under == m_held ? m_held : kNone;
    return m_under;
}

}  // namespace s::gui
