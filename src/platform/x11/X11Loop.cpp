// The loop's side of the connection: the wait on the connection, the wake-up, the timer and further
// descriptors, and the translation of X events into the window layer's input and messages.
#include "platform/x11/X11Display.h"

#include "platform/Messages.h"
#include "platform/x11/EventFdWaker.h"
#include "platform/x11/Keys.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/XEmbedTrayIcon.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace s::platform::x11 {

std::unique_ptr<IWaker> X11Display::makeWaker()
{
    return std::make_unique<EventFdWaker>();
}

void X11Display::timersChanged()
{
    itimerspec spec{};
    const std::int64_t due = nextTimerDue();
    if (due >= 0) {
        // A due time of 0 would disarm the timer; the loop's clock never reads 0 anyway.
        const std::int64_t at = std::max<std::int64_t>(due, 1);
        spec.it_value.tv_sec = static_cast<time_t>(at / 1000);
        spec.it_value.tv_nsec = static_cast<long>((at % 1000) * 1000000);
    }
    timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

bool X11Display::watchDescriptor(int fd, short events, DescriptorHandler handler)
{
    if (fd < 0 || !handler)
        return false;
    for (Watch& w : m_watches) {
        if (w.fd == fd) {
            w.events = events;
            w.handler = std::move(handler);
            return true;
        }
    }
    m_watches.push_back({fd, events, std::move(handler), 0});
    return true;
}

void X11Display::unwatchDescriptor(int fd)
{
    m_watches.erase(std::remove_if(m_watches.begin(), m_watches.end(), [fd](const Watch& w) { return w.fd == fd; }),
                    m_watches.end());
}

void X11Display::waitForEvents(int timeoutMs)
{
    if (!m_lost) {
        XFlush(m_x);
        if (XEventsQueued(m_x, QueuedAlready) > 0)
            return;
    }
    // The wake-up, the timer, the connection (while it lasts) and the watched descriptors.
    pollfd fixed[3] = {{m_wakeFd, POLLIN, 0}, {m_timerFd, POLLIN, 0}, {m_lost ? -1 : ConnectionNumber(m_x), POLLIN, 0}};
    m_polled.assign(fixed, fixed + 3);
    for (const Watch& w : m_watches)
        m_polled.push_back({w.fd, w.events, 0});
    while (poll(m_polled.data(), static_cast<nfds_t>(m_polled.size()), timeoutMs) < 0 && errno == EINTR) {
    }
    if (m_polled[1].revents & POLLIN) {
        std::uint64_t expirations = 0;
        while (read(m_timerFd, &expirations, sizeof expirations) < 0 && errno == EINTR) {
        }
    }
    for (std::size_t i = 0; i < m_watches.size(); ++i)
        m_watches[i].ready = m_polled[3 + i].revents;
}

bool X11Display::serveDescriptors()
{
    if (m_watches.empty())
        return false;
    // Readiness that came while the loop was busy: a look without waiting.
    if (std::none_of(m_watches.begin(), m_watches.end(), [](const Watch& w) { return w.ready != 0; })) {
        m_polled.clear();
        for (const Watch& w : m_watches)
            m_polled.push_back({w.fd, w.events, 0});
        if (poll(m_polled.data(), static_cast<nfds_t>(m_polled.size()), 0) <= 0)
            return false;
        for (std::size_t i = 0; i < m_watches.size(); ++i)
            m_watches[i].ready = m_polled[i].revents;
    }
    for (Watch& w : m_watches) {
        if (w.ready == 0)
            continue;
        const short ready = w.ready;
        w.ready = 0;
        // The handler may stop watching its own descriptor.
        const DescriptorHandler handler = w.handler;
        handler(ready);
        return true;
    }
    return false;
}

bool X11Display::dispatchInput()
{
    if (serveDescriptors())
        return true;
    if (m_lost || XPending(m_x) == 0)
        return false;
    XEvent event;
    XNextEvent(m_x, &event);
    // Only the latest position of a run of moves matters, as with the system's move messages.
    if (event.type == MotionNotify) {
        XEvent next;
        while (XPending(m_x) > 0) {
            XPeekEvent(m_x, &next);
            if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window)
                break;
            XNextEvent(m_x, &event);
        }
    }
    // The input method sees every event first: it may take keys (a dead key, the keys of a word
    // being composed) and its own protocol's messages.
    if (m_inputMethod && m_inputMethod->filter(event))
        return true;
    translate(event);
    return true;
}

std::int64_t X11Display::eventTime(Time time)
{
    // Server times are 32-bit milliseconds and wrap after 49 days.
    if (time < m_lastTime && m_lastTime - time > 0x80000000UL)
        m_timeBase += 0x100000000LL;
    m_lastTime = time;
    return m_timeBase + static_cast<std::int64_t>(time);
}

void X11Display::noteUserTime(Time time)
{
    // A time before the last event's (32-bit times wrap: "before" is within half the range)
    // would make the window manager take the action for an old one.
    const auto ahead = static_cast<std::uint32_t>(time - m_lastTime);
    if (time != CurrentTime && ahead != 0 && ahead < 0x80000000U)
        eventTime(time);
}

void X11Display::noteUserInput(Time time, Point screen)
{
    noteUserTime(time);
    input().noteCursor(screen);
}

void X11Display::syncModifiers(unsigned state)
{
    input().syncState(state & ShiftMask, state & ControlMask, state & Mod1Mask, state & Button1Mask,
                      state & Button3Mask, state & Button2Mask);
}

void X11Display::translate(XEvent& event)
{
    // Answers to our requests for the clipboard's text, then other programs' requests for ours
    // and the steps of those transfers on the requestors' windows.
    if (m_clipboardReader && m_clipboardReader->filter(event))
        return;
    if (m_clipboard && m_clipboard->filter(event))
        return;
    for (XEmbedTrayIcon* icon : m_trayIcons) {
        if (icon->filter(event))
            return;
    }
    if (event.type == m_shmCompletion) {
        if (X11Window* w = windowOf(reinterpret_cast<XShmCompletionEvent&>(event).drawable))
            w->onShmCompletion();
        return;
    }
    if (event.type == MappingNotify) {
        // The keyboard's map changed (another layout, xmodmap): keys are read with the new one.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (event.type == m_randrEvent) {
        XRRUpdateConfiguration(&event);
        readMonitors();
        return;
    }
    if (event.xany.window == m_root) {
        if (event.type == KeyPress || event.type == KeyRelease)
            hotKeyEvent(event.xkey);
        if (event.type == PropertyNotify) {
            if (event.xproperty.atom == m_atoms.netWorkArea || event.xproperty.atom == m_atoms.netCurrentDesktop)
                readMonitors();
            else if (event.xproperty.atom == m_atoms.netSupportingWmCheck || event.xproperty.atom == m_atoms.netSupported)
                readWindowManager();
        }
        return;
    }
    X11Window* w = windowOf(event.xany.window);
    if (w == nullptr)
        return;
    switch (event.type) {
    case Expose:
        w->onExpose(Rect::fromSize(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height),
                    event.xexpose.count == 0);
        break;
    case ConfigureNotify:
        w->onConfigure(event.xconfigure);
        break;
    case MapNotify:
        w->onMapped(true);
        break;
    case ReparentNotify:
        w->onReparented(event.xreparent.parent != m_root);
        break;
    case UnmapNotify:
        w->onMapped(false);
        break;
    case PropertyNotify:
        if (event.xproperty.atom == m_atoms.netWmState || event.xproperty.atom == m_atoms.wmState)
            w->onStateProperty();
        break;
    case FocusIn:
    case FocusOut:
        // Grabs (our own popups among them) move the focus only for a while: not an activation.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
            break;
        if (isFrame(w->kind())) {
            if (m_inputMethod)
                m_inputMethod->focusChanged(w->handle(), event.type == FocusIn);
            w->noteActivation(event.type == FocusIn, false);
        } else if (event.type == FocusOut) {
            // The keyboard went elsewhere while a popup held it (a window XWayland does not
            // grab for us took it): the popup's mode ends.
            w->send(WM_CANCELMODE);
        }
        break;
    case ClientMessage:
        if (event.xclient.message_type == m_atoms.wmProtocols) {
            const auto protocol = static_cast<Atom>(event.xclient.data.l[0]);
            if (protocol == m_atoms.wmDeleteWindow) {
                // The desktop's close (its close button, Alt+F4 handled by it) is the user's
                // system close command, which a window may turn into hiding.
                w->send(WM_SYSCOMMAND, SC_CLOSE, 0);
            } else if (protocol == m_atoms.netWmPing) {
                XEvent reply = event;
                reply.xclient.window = m_root;
                XSendEvent(m_x, m_root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            }
        } else if (event.xclient.message_type == m_atoms.ostrelMessage && event.xclient.format == 32) {
            remoteMessage(*w, event.xclient);
        }
        break;
    case SelectionRequest:
        refuseSelection(event.xselectionrequest);
        break;
    case LeaveNotify:
        // Another client activated a pointer grab while this window held the pointer without
        // an active grab of its own: the capture is gone.
        if (event.xcrossing.mode == NotifyGrab && w->hasCapture())
            w->noteCaptureEnded();
        break;
    case EnterNotify:
    case MotionNotify: {
        const bool enter = event.type == EnterNotify;
        if (enter && event.xcrossing.mode != NotifyNormal)
            break;
        PointerInput in;
        in.kind = PointerInput::Move;
        in.screen = enter ? Point{event.xcrossing.x_root, event.xcrossing.y_root}
                          : Point{event.xmotion.x_root, event.xmotion.y_root};
        w->onPointerAt(enter ? Point{event.xcrossing.x, event.xcrossing.y} : Point{event.xmotion.x, event.xmotion.y},
                       in.screen);
        in.receivedBy = w->id();
        in.time = eventTime(enter ? event.xcrossing.time : event.xmotion.time);
        syncModifiers(enter ? event.xcrossing.state : event.xmotion.state);
        input().pointer(in);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        PointerInput in;
        in.screen = {b.x_root, b.y_root};
        w->onPointerAt({b.x, b.y}, in.screen);
        in.receivedBy = w->id();
        in.time = eventTime(b.time);
        syncModifiers(b.state);
        const bool press = event.type == ButtonPress;
        switch (b.button) {
        case Button1: in.button = 1; break;
        case Button2: in.button = 3; break;
        case Button3: in.button = 2; break;
        case Button4:
        case Button5:
        case 6:
        case 7:
            if (!press)
                return;
            in.kind = b.button <= Button5 ? PointerInput::Wheel : PointerInput::HorizontalWheel;
            in.wheelDelta = (b.button == Button4 || b.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
            input().pointer(in);
            return;
        default:
            return;
        }
        in.kind = press ? PointerInput::Press : PointerInput::Release;
        input().pointer(in);
        break;
    }
    case KeyPress:
    case KeyRelease: {
        XKeyEvent& k = event.xkey;
        eventTime(k.time);
        // The key's own symbol, without shift; a layout without Latin letters falls back to the
        // first group that has one, so shortcuts keep their keys.
        const int group = static_cast<int>((k.state >> 13) & 3);
        KeySym symbol = XkbKeycodeToKeysym(m_x, static_cast<::KeyCode>(k.keycode), group, 0);
        // With Num Lock the keypad gives digits (its second level), as the numpad keys.
        if (IsKeypadKey(symbol) && (k.state & Mod2Mask)) {
            const KeySym digit = XkbKeycodeToKeysym(m_x, static_cast<::KeyCode>(k.keycode), group, 1);
            if (IsKeypadKey(digit))
                symbol = digit;
        }
        KeyCode code = virtualKeyOf(symbol);
        for (int g = 0; code.virtualKey == 0 && g < 4; ++g)
            code = virtualKeyOf(XkbKeycodeToKeysym(m_x, static_cast<::KeyCode>(k.keycode), g, 0));
        // A composed text the input method hands back comes as a press of key code 0: text
        // without a key.
        if (code.virtualKey != 0 && k.keycode != 0) {
            syncModifiers(k.state);
            KeyInput in;
            in.down = event.type == KeyPress;
            in.virtualKey = code.virtualKey;
            in.extended = code.extended;
            in.scanCode = static_cast<int>(k.keycode) - 8;
            in.receivedBy = w->id();
            input().key(in);
        }
        // The key message may have ended the window.
        if (event.type == KeyPress && windowOf(k.window) == w)
            keyText(*w, k);
        break;
    }
    default:
        break;
    }
}

void X11Display::keyText(X11Window& window, XKeyEvent& key)
{
    // Ctrl and Alt make shortcuts, not text (AltGr is another modifier and gives its text).
    if (m_inputMethod == nullptr || (key.state & (ControlMask | Mod1Mask)) != 0)
        return;
    std::string text = m_inputMethod->lookup(key);
    // Backspace, Enter, Escape, Tab and Delete are keys, not text.
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    input().text(text, window.id());
}

}  // namespace s::platform::x11
