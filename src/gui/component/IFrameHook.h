#pragma once

#include "platform/WindowTypes.h"

namespace s::gui::win {

// What a program adds to a window that is its frame (the application's tray, closing, the
// middle click, saved placement). The window offers it, on the window's thread, the native
// messages it leaves to its user, each at the point where the window has done its own part:
//   WM_ACTIVATE, WM_SIZE, WM_WINDOWPOSCHANGED, WM_MBUTTONDOWN and WM_NCMBUTTONDOWN once the
//   window and its listeners had them; WM_SETTEXT once the title changed; WM_DESTROY before
//   the frame's components leave it;
//   WM_SYSCOMMAND, WM_ENDSESSION, WM_CLOSE, the second copy's hand-over, a WM_COMMAND that none
//   of the window's menus owns and every message the window does not know, before the window's
//   default handling of them.
// Answering true takes the message: the window then returns the result and does no more with it
// (for the first group the answer only says it was heard).
class IFrameHook {
public:
    virtual bool frameMessage(unsigned code, platform::WParam wParam, platform::LParam lParam,
                              platform::LResult* result) = 0;

protected:
    ~IFrameHook() = default;
};

}  // namespace s::gui::win
