#pragma once

#include "gui/base/MouseState.h"

namespace s::gui {

// The states of the clickable parts of one thing (a button is one part; a header has one per
// cell, a scroll bar its arrows, track and thumb), fed with the part under the pointer (kNone
// for none) at each move, press and release. Only the left button is tracked.
//
// A part goes down on a press and stays held until the release: while held it shows pressed with
// the pointer over it and normal elsewhere, and no other part is hot. A release on the held part
// is its click; a release anywhere else clicks nothing.
class ClickTracker {
public:
    static constexpr int kNone = -1;

    struct Outcome {
        int pressed = kNone;  // the button went down on this part
        int clicked = kNone;  // it came up on the part it went down on
    };

    Outcome move(int part);
    Outcome press(int part);
    Outcome release(int part);
    // The pointer was taken away (capture lost, hidden, disabled): nothing hot, nothing held.
    void cancel();

    MouseState stateOf(int part) const;
    // The part under the pointer as last reported.
    int under() const { return m_under; }
    // The part held down, or kNone.
    int held() const { return m_held; }
    // The part shown hot or pressed, or kNone.
    int shown() const;
    // The thing must hold the pointer: it is over a part, or a part is held.
    bool wantsPointer() const { return m_under != kNone || m_held != kNone; }

private:
    int m_under = kNone;
    int m_held = kNone;
};

}  // namespace s::gui
