#pragma once

#include "app/IAppWindow.h"
#include "gui/component/IFrameHook.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace s::gui {
class IPopupMenu;
}
namespace s::gui::win {
class Window;
}

namespace s::app::win {

struct FrameState;

// An application window: a toolkit window (held, from the window pool) and the behaviours the
// application adds to it, which hear the window's messages through its frame hook. Bound to its
// object, whose settings it applies and writes back as they change (place and size, keep on top,
// easy drag, the middle-click action); shown and hidden in order; iconized to the desktop's tray
// (where the desktop services show the icon) and restored from it; closed to the tray; brought
// forward by a second copy of the program; closed at the session's end.
// Callable from any thread; carried out on the window's thread.
class AppFrame final : public gui::win::IFrameHook {
public:
    AppFrame();
    // The window goes back to its pool (its frame destroyed while the frame still hears it).
    ~AppFrame();
    AppFrame(const AppFrame&) = delete;
    AppFrame& operator=(const AppFrame&) = delete;

    gui::win::Window& window() const { return *m_window; }

    // The object's icons, localizer (title: the product name, with " v" and the version when
    // withVersion), skinner and settings are applied; a stored place off every monitor is
    // centred. The window's frame should exist (create) first: placement needs the display.
    void attach(IAppWindow* appWindow, bool withVersion);
    IAppWindow* appWindow() const { return m_appWindow; }

    // Showing: restored from the tray first when activate is set, maximized as stored, centred
    // when it has no place or lies off the monitors, shown, then activated when asked. Hiding
    // saves the geometry first. Nothing when the window is shown, respectively hidden, already.
    void show(bool visible, bool activate);
    // Brings the window forward (the window manager is asked with the time of the user's latest
    // action).
    void activate();
    // Minimised and hidden with its icon in the tray; without a tray on the desktop it stays
    // minimised in the taskbar instead (and hides when a tray comes), so it is never out of reach.
    void iconizeToTray();
    void restoreFromTray();
    bool isIconizedToTray() const;
    void setKeepOnTop(bool on);
    bool isKeepOnTop() const;
    // Presses on the window itself move it; also stored by the object.
    void setEasyDrag(bool on);
    // What a middle click on the window does; also stored by the object.
    void setMiddleClickAction(MiddleClickAction action);
    MiddleClickAction getMiddleClickAction() const;
    // The desktop's close (Alt+F4, the window manager's button) iconizes instead of closing.
    void setCloseToTray(bool on);
    void setShowInTaskbar(bool on);

    // The tray's menu (not owned): it opens at the pointer on a right click on the icon, a panel
    // shows it as the item's menu, and it hears the commands no menu of the window owns.
    void setTrayMenu(gui::IPopupMenu* menu);
    // The tray icon stays while set, also when the window is restored.
    void setKeepTrayIcon(bool on);
    void setAlwaysShowTrayIcon(bool on);
    void showTrayIcon(bool on);
    void refreshTrayIcon();
    bool isTrayIconShown() const;
    // Whether a tray on the desktop shows the icon.
    bool hasTrayHost() const;

    // A global hot key under a name (its id is the name's number, hotKeyAtom; the window's
    // hot-key listeners hear it). A key another program holds fails, and with report the user
    // is told so in an information box over the window (AppFrameHotKeys.cpp).
    bool registerHotKey(bool alt, bool ctrl, bool shift, bool win, int virtualKey, const std::string& name,
                        bool report);
    void unregisterHotKey(const std::string& name);
    void unregisterAllHotKeys();

    // A close (the window's close(), the desktop's) that no close listener cancels hides the
    // window and takes its icon out of the tray; the frame stays until the window goes back to
    // its pool.
    bool isClosed() const;
    // Once the window has closed, a WM_NULL is posted to the given window (of any thread), so a
    // thread that serves it while waiting for isClosed() wakes without polling.
    void notifyClosedTo(platform::WindowId window);
    // Writes the frame's place, size and maximized state to the object where they differ.
    void saveGeometry();

    bool frameMessage(unsigned code, platform::WParam wParam, platform::LParam lParam,
                      platform::LResult* result) override;

private:
    // The window's messages (AppFrame.cpp, AppFrameTray.cpp).
    void noteActivation(platform::WParam state);
    void sizeChanged(int kind);
    void moved();
    bool systemCommand(platform::WParam command);
    void middleClicked();
    void closeRequested();
    void sessionEnding(platform::WParam ending, platform::LParam flags);
    void secondCopyStarted(std::uint32_t userTime);
    bool trayCommand(platform::WParam wParam);
    void trayMessage(platform::WParam time, platform::LParam what);
    void trayClicked();
    void trayMenuAsked();
    void trayHostChanged();
    void updateTray();
    void dropTrayIcons();
    void hideIntoTray();
    platform::Rect frameRect() const;
    std::int64_t now() const;

    gui::win::Window* m_window;
    IAppWindow* m_appWindow = nullptr;
    gui::IPopupMenu* m_trayMenu = nullptr;
    std::unique_ptr<FrameState> m_state;
    std::atomic<bool> m_closed{false};
};

}  // namespace s::app::win
