#pragma once

#include "platform/Messages.h"

// The toolkit's own messages between its windows and components, with the numbers the
// toolkit's behaviour is written in.
namespace s::gui::msg {

// To a window: the default close handling (the frame is destroyed).
constexpr unsigned kDefaultClose = 32769;
// To a container: attach the component given in wParam as its child.
constexpr unsigned kAttachChild = 32770;
// Reflected notifications a control receives from its container.
constexpr unsigned kReflectedColour = 32771;
constexpr unsigned kReflectedClick = 32772;
constexpr unsigned kReflectedDoubleClick = 32773;
// To a component: leave the window (the component's native part is destroyed).
constexpr unsigned kDestroyView = 1039;
// To a button: take and drop the default-button style.
constexpr unsigned kSetDefaultStyle = 1025;
constexpr unsigned kClearDefaultStyle = 1026;
// To a label: set its text (wParam: a LabelText record), show a temporary text
// (wParam: a TemporaryText record).
constexpr unsigned kLabelSetText = 5121;
constexpr unsigned kLabelTemporaryText = 5122;
// To a window, from its own thread or another one (the sender waits): an event record for the
// event listeners (wParam: an EventRecord), a tray's report for the window's frame hook, the
// second copy of the program started (another process may send it; the frame hook answers it),
// message boxes (wParam: the text as a std::string), the second-message
// listeners (another process may send it) and timers (wParam: a TimerRequest).
constexpr unsigned kEvent = 1025;
constexpr unsigned kTrayIcon = 1026;
constexpr unsigned kSecondCopy = 1027;
constexpr unsigned kShowInformation = 1028;
constexpr unsigned kShowError = 1029;
constexpr unsigned kAskYesNo = 1030;
constexpr unsigned kSecondMessage = 1031;
constexpr unsigned kStartTimer = 1044;
constexpr unsigned kStopTimer = 1045;
// To a window, posted from another thread: repaint the component in wParam if it is still one
// of the window's (a counter whose series gained a sample).
constexpr unsigned kRedrawComponent = 32801;
// To a window, posted from any thread: an event without values for the event listeners (wParam:
// the characters of its name, which lives as long as the program; lParam: their count).
constexpr unsigned kPostedEvent = 32803;
// To a window from another thread: deliver a message to one of its components
// (wParam: the component, lParam: a ComponentMessage record).
constexpr unsigned kComponentMessage = 32800;

}  // namespace s::gui::msg
