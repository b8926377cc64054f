#pragma once

#include "foundation/ClassPool.h"
#include "foundation/ListenerList.h"
#include "gui/component/ComponentRouter.h"
#include "gui/component/Container.h"
#include "gui/component/PopupPlacement.h"
#include "gui/component/WindowListeners.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/win/UIThread.h"
#include "gui/win/WindowServices.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace s::lang {
class Localizer;
}

namespace s::gui::drawer {
class Skinner;
}

namespace s::gui {
class ICommandMenu;
class IPopupMenu;
}  // namespace s::gui

namespace s::image {
class Image;
}

namespace s::gui::win {

class IFrameHook;

// A toolkit window: a native frameless window whose children are windowless components. It
// lays them out (one column unless a layout manager is set), docks a status bar at the bottom,
// paints them (frame by its skin's window drawer), routes every native message to them, takes
// its title from text ids of its localizer and follows its skinner. Its frame is a top-level
// window, a popup (a menu) or a tool window, and may belong to an owner.
//
// A window runs on its own user-interface thread (create) or on the calling one (createIn).
// Its setters, add, remove and show may be called from any thread; they are carried to the
// window's thread. Components attached to it are used on that thread (or through sendMessage).
//
// Its native messages reach the listener families (WindowListeners) with their codes, and the
// ones it leaves to its user reach its frame hook (IFrameHook: a program's frame); other
// threads reach it through the requests below (events, message boxes, timers), which
// run on the window's thread while the caller waits; other processes reach it only with the
// second-copy and second-message requests.
class Window final : public Container, public platform::IWindowProc, public IUiWindow, public WindowListeners {
public:
    static constexpr int kPoolCapacity = 0;
    // The largest frame side: larger windows are cut to it (a back buffer this size already
    // takes 256 MiB).
    static constexpr int kMaxSide = 8192;
    enum Event { kKeyPressed = 12, kLanguageChanged = 20, kPopupClosed = 30 };

    Window();
    ~Window() override;

    // The kind of frame and its owner (a window of any thread), both set before the frame is made.
    // An owned frame stays above its owner and is destroyed when the owner is.
    void setFrameKind(platform::WindowKind kind) { m_kind = kind; }
    platform::WindowKind getFrameKind() const { return m_kind; }
    void setOwner(platform::WindowId owner) { m_owner = owner; }
    platform::WindowId getOwner() const { return m_owner; }

    // A popup frame opens at its size with its anchor (screen) as placed, moved inside the work
    // area of the monitor that holds the anchor, shown without taking the activation, holding
    // the pointer and the keyboard. It closes on Escape, on a press outside it, when its thread
    // loses the activation or the pointer is taken from it, and with closePopup(); it is then
    // hidden and the popup-close listeners are told kPopupClosed. False when the window is no
    // popup or has no frame.
    // A popup opened without taking the pointer (a submenu of a menu whose first popup holds it)
    // neither grabs nor closes on outside presses of its own.
    bool openPopup(platform::Point anchor, PopupPlacement placement, bool takePointer = true);
    // Opens the popup and runs the thread's loop until it closes (a menu's modal loop).
    bool runPopup(platform::Point anchor, PopupPlacement placement);
    void closePopup();
    bool isPopupOpen() const { return m_popupOpen; }
    void addPopupCloseListener(events::IEventListener* listener) { m_popupListeners.add(listener); }

    // Starts the window's user-interface thread on the services' window system and makes the
    // frame there, hidden. False (after telling the user when a display was there) when it could
    // not be made.
    bool create(const WindowServices& services);
    // Makes the frame on the calling thread's display, with the services of the window it belongs
    // to (none: no desktop, boxes on standard error).
    bool createIn(platform::Display& display, const WindowServices& services = {});
    // What the window was made with.
    const WindowServices& services() const { return m_services; }
    // Null until the frame exists (and on other threads than the window's).
    platform::NativeWindow* getNativeWindow() const { return m_native; }
    platform::WindowId getWindowId() const { return m_windowId.load(); }
    bool isOnOwnThread() const;
    // Runs work on the window's thread and returns when it is done (at once there, and here
    // without a frame, also when the frame ends meanwhile).
    void runOnThread(const std::function<void()>& work) const;
    // Blocks until the frame is destroyed (the desktop's close, or the default close).
    void waitUntilFrameDestroyed();

    // Geometry is the frame's, in screen coordinates and pixels of the display. The sizes given
    // to setSize and setBounds are the program's (96-DPI) sizes and take the display's scale
    // (when the frame is made, for sizes given before); setFrameBounds takes the display's
    // pixels as they are (a saved placement, the size grip's drag).
    int getScreenX() const override { return getX(); }
    int getScreenY() const override { return getY(); }
    void setPosition(int x, int y) override;
    void setSize(int width, int height) override;
    void setBounds(int x, int y, int width, int height) override;
    void setFrameBounds(const platform::Rect& bounds);
    // The display's scale (1 until the frame is made).
    double scale() const { return m_scale; }
    int getInnerWidth() const override;
    int getInnerHeight() const override;
    int getMinWidth() const override;
    int getMinHeight() const override;
    bool isVisible() const override;
    void setVisible(bool show, bool recurse) override;
    // A show command (SW_*) for the frame.
    void show(int showCommand);

    void add(IComponent* child) override;
    void remove(IComponent* child, bool destroy) override;
    // The children and the docked status bar leave the window.
    void detachView() override;
    void doLayout() override;
    ILayoutManager* getLayoutManager() const override;
    // Not owned; null for the window's own column.
    void setLayoutManager(ILayoutManager* manager);

    // Docked at the bottom, over the children; owned by the window. A bar that was a child (of
    // this window too) is taken out of its parent's children first. The former bar is given back.
    void setStatusBar(IComponent* bar);
    IComponent* getStatusBar() const { return m_statusBar; }

    // Titles and texts of components with text ids come from the localizer from now on and
    // follow its language.
    void bindLocalizer(lang::Localizer* localizer);
    lang::Localizer* getLocalizer() const { return m_localizer; }
    // -1 for none.
    void setTitleTextId(int id);
    void setVersionTextId(int id);
    void setTitle(const std::string& title);
    const std::string& getTitle() const { return m_title; }

    // The window and its components take their drawers from the skinner's current skin, and
    // new ones whenever it changes.
    void setSkinner(drawer::Skinner* skinner);
    drawer::Skinner* getSkinner() const { return m_skinner; }
    // The drawer of the frame: the skin's window drawer, or the default look without a skin.
    drawer::IWindowDrawer& getWindowDrawer() const { return m_drawer.get(); }

    void setResizable(bool on);
    bool isResizable() const { return m_resizable; }
    // A sunken two-pixel edge inside the window when its drawer draws one (the default look
    // does; on after reset).
    void setClientEdge(bool on);
    bool hasClientEdge() const { return m_clientEdge; }
    // Presses on the window itself (not on a component that takes them) move it.
    void setEasyDrag(bool on);
    bool isEasyDrag() const { return m_easyDrag; }
    // Whether sizing keeps the window at least as wide, and as high, as its minimum (both on
    // after reset).
    void setMinimumSizeEnforced(bool width, bool height);
    // A double click on the window itself is also handled by default (a double click on the
    // caption maximises); on after reset.
    void setDoubleClickDefault(bool on) { m_doubleClickDefault = on; }

    // Menus the window routes WM_COMMAND to, in this order: the menu bar, the context menu (a
    // command neither owns goes to the frame hook). The context menu also opens at the pointer
    // on a right press on the window itself, and with Shift+F10 or the Menu key when the focused
    // component shows none. The bar is not owned; the context menu is when owned is set.
    void setMenuBar(ICommandMenu* bar);
    ICommandMenu* getMenuBar() const { return m_menuBar; }
    void setContextMenu(IPopupMenu* menu, bool owned);
    IPopupMenu* getContextMenu() const { return m_contextMenu; }

    // A close listener keeps the window open by calling this while it is told.
    void cancelClose() { m_closeCancelled = true; }
    // Tells the close listeners; false when one of them cancelled the close (for a frame hook
    // that carries closes out itself).
    bool askToClose();
    // Takes the pointer for the window itself; the capture-end listeners hear when it ends.
    void captureMouse();

    // The frame as a whole (WindowFrame.cpp). Callable from any thread; carried out on the
    // window's thread.
    //
    // The hook hears the messages the window leaves to its user (not owned; none after reset).
    void setFrameHook(IFrameHook* hook);
    // Showing, then activating when asked, and hiding; nothing when the window is shown,
    // respectively hidden, already.
    void show(bool visible, bool activate);
    // With true, brings the window forward (the window manager is asked with the time of the
    // user's latest action); with false, tells it that it is no longer the active window.
    void activate(bool on);
    void minimize();
    void maximize();
    void showNormal();
    bool isMinimized() const;
    bool isMaximized() const;
    // The window system's identifier of the window, for a dialog of another program to be put
    // over it; 0 when there is none.
    std::uint64_t getSystemHandle() const;
    // Carries out the close request: the frame hook's close when it takes it, else the close
    // listeners may cancel it and the frame is destroyed.
    void close();
    // Placement on the display's monitors (the frame's pixels): centred in the work area of the
    // monitor that holds it, and no larger than that work area; on screen when it shows at least
    // 10 pixels each way on one monitor; moved to lie wholly on the monitor that holds most of it.
    void centreOnScreen();
    bool isOnScreen() const;
    void moveOntoScreen();
    // At least as large as its content needs, then shrunk to the work area of its monitor and
    // moved inside (centred when asked).
    void fitIntoWorkArea(bool centre);
    // The owner of a modal window (the About window) takes no input until it ends.
    void beginModalState();
    void endModalState();

    // Requests from any thread, carried out on the window's thread while the caller waits.
    // The event listeners get the record and their result is returned; 0 without a frame.
    platform::LResult sendEvent(std::string_view name, EventValue value1 = {}, EventValue value2 = {},
                                EventValue value3 = {});
    // From any thread, without waiting: the event listeners get an event of this name, without
    // values, on the window's thread later. The name must live as long as the program (a
    // constant). False without a frame.
    bool postEvent(std::string_view name);
    void showInformation(const std::string& text);
    // Puts the text on the desktop's clipboard, offered by this window; false when it could not.
    bool offerClipboardText(std::string text);
    // On the window's thread, for one of its components: asks the desktop's clipboard for its
    // text, which comes later, while the loop runs on, as WM_CLIPBOARDTEXT (see platform
    // Messages.h) through the component's handleMessage, if it is still one of the window's
    // then. False when nothing will come (no frame, no clipboard).
    bool requestClipboardText(IComponent* requester);
    void showError(const std::string& text);
    // True for Yes.
    bool askYesNo(const std::string& text);
    // The timer listeners get the id every milliseconds; ids from 0 up to a billion.
    bool startTimer(int id, int milliseconds);
    void stopTimer(int id);

    // Keyboard focus: one component of the window has it, or none. Tab and Shift+Tab move it
    // among the focusable components in tree order (the docked status bar's last), wrapping; a
    // press on a focusable component gives it. Key messages go to it first and then to the key
    // listeners. Its rectangle is drawn only after the keyboard moved the focus, until the next
    // press, and only while the window is active.
    IComponent* getFocus() const { return m_focus; }
    // False for a component that cannot take the focus now or is not in this window; null
    // takes the focus from everything.
    bool setFocus(IComponent* component);
    // The next (or previous) focusable component after the focused one; false when none.
    bool moveFocus(bool forward);
    bool showsFocus() const { return m_focusCues; }

    // For components.
    ComponentRouter& router() { return m_router; }
    // A component leaves the window: it loses the focus.
    void dropFocusOf(const IComponent* component);
    void invalidateRect(const platform::Rect& rect);
    int wheelScrollLines() const;
    // The component that takes a point in window coordinates, null for the window itself.
    IComponent* findComponentAt(platform::Point point, platform::Point* local, const IComponent* skip = nullptr) const;
    // A component that took a press (point in window coordinates) lets it go on to what lies
    // beneath it, as if it had let the point through: to the component beneath, else to the
    // window itself (a press where the window's frame answers the caption moves the window).
    void passPressOn(Component& from, unsigned code, platform::WParam wParam, platform::LParam lParam);
    // Every component of the window, children first-to-last and depth first, then the status bar.
    void forEachComponent(const std::function<void(IComponent&)>& visit) const;

    platform::LResult windowProc(platform::NativeWindow& window, unsigned code, platform::WParam wParam,
                                 platform::LParam lParam) override;
    bool createNativeWindows(platform::Display& display) override;
    int onEvent(base::IObject* source, int code) override;
    void paint(cairo_t* cr) override;

    const char* getClassName() const override { return "s_gui_win_Window"; }
    base::IObject* newInstance() const override { return thread::take<Window>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    void childAdded(IComponent& child) override;
    void childrenAttached() override {}
    platform::Point childOrigin() const override { return {edge(), edge()}; }
    void geometryApplied(const platform::Rect& before) override;

private:
    int edge() const;
    void updateTitle();
    void applyDrawer();
    // True when the size changed.
    bool frameBoundsChanged();
    void frameDestroyed();
    // Undocks the status bar; with destroy, empties it and gives it back to its pool.
    void dropStatusBar(bool destroy);
    void destroyFrame();
    // The focus rectangle's place, and whether it is shown.
    platform::Rect focusRect() const;
    bool focusShown() const;
    void setFocusCues(bool on);
    // An open popup closes on a press outside it (client coordinates); true when it did.
    bool pressOutsidePopup(platform::LParam lParam);
    // A key message: Tab, then the focused component, then the key listeners. True when taken.
    bool routeKey(unsigned code, platform::WParam wParam, platform::LParam lParam);
    // Shift+F10 or the Menu key: the focused component's context menu, else the window's.
    bool openContextMenuByKey();
    void showContextMenuAt(platform::Point screen);
    platform::LResult hitTestFrame(platform::Point client) const;

    // The window's own handling of the messages its components do not take (WindowDispatch.cpp).
    bool dispatchPointer(platform::NativeWindow& window, unsigned code, platform::WParam wParam,
                         platform::LParam lParam, platform::LResult* result);
    bool dispatchPrivate(unsigned code, platform::WParam wParam, platform::LParam lParam, platform::LResult* result);
    bool routeCommand(platform::WParam wParam);
    bool routeWheel(platform::WParam wParam, platform::LParam lParam);
    void sizing(int edge, platform::Rect* rect);
    void closeRequested(platform::NativeWindow& window);
    // Offers the frame hook a message; true when it took it. Telling it is offering a message
    // whose answer the window does not use.
    bool offerToHook(unsigned code, platform::WParam wParam, platform::LParam lParam, platform::LResult* result);
    void tellHook(unsigned code, platform::WParam wParam, platform::LParam lParam);
    bool carryOutTimer(int id, int milliseconds);
    // The clipboard's answer to the component that asked first.
    void clipboardTextArrived(platform::WParam received, platform::LParam text);
    // The requests of other threads: through the window's thread, 0 without a frame.
    platform::LResult request(unsigned code, const void* record);

    // Frameless resizing by the borders (WindowResize.cpp): the border under a point (client
    // coordinates) of a resizable top-level window, or HTNOWHERE; the drag that follows a press
    // on it, the window manager's when it offers one, else the window's own.
    int borderAt(platform::Point client) const;
    bool startResize(int hitCode, platform::Point screen);
    void followResize(platform::Point screen);
    void endResize(platform::Point screen);
    void desktopResized();
    void updateMinimumSize();

    ComponentRouter m_router;
    std::unique_ptr<UIThread> m_thread;
    WindowServices m_services;
    platform::NativeWindow* m_native = nullptr;
    std::atomic<platform::WindowId> m_windowId{0};
    std::thread::id m_threadId;
    bool m_syncingFromFrame = false;
    // The frame's bounds as last reported by the window system.
    platform::Rect m_frameBounds;
    double m_scale = 1.0;

    mutable std::mutex m_frameLock;
    mutable std::condition_variable m_frameEnded;
    bool m_frameAlive = false;

    ILayoutManager* m_layoutManager = nullptr;
    int m_layoutDepth = 0;
    IComponent* m_statusBar = nullptr;
    lang::Localizer* m_localizer = nullptr;
    int m_titleTextId = -1;
    int m_versionTextId = -1;
    std::string m_title = "Window";
    drawer::Skinner* m_skinner = nullptr;
    drawer::DrawerSlot<drawer::IWindowDrawer> m_drawer;
    bool m_resizable = true;
    bool m_clientEdge = true;
    bool m_easyDrag = false;
    bool m_doubleClickDefault = true;
    bool m_enforceMinWidth = true;
    bool m_enforceMinHeight = true;
    bool m_closeCancelled = false;
    bool m_ownCapture = false;
    ICommandMenu* m_menuBar = nullptr;
    IPopupMenu* m_contextMenu = nullptr;
    bool m_ownsContextMenu = false;
    // The border being dragged: its hit code, the pointer where the edge was last placed, and
    // whether the window manager carries the drag out.
    struct Resize {
        int hit = 0;
        platform::Point origin;
        bool desktop = false;
    } m_resize;
    // The minimum size last given to the window manager.
    platform::Point m_minimumSent;
    platform::WindowKind m_kind = platform::WindowKind::TopLevel;
    platform::WindowId m_owner = 0;
    bool m_popupOpen = false;
    events::ListenerList m_popupListeners;
    IComponent* m_focus = nullptr;
    bool m_focusCues = false;
    // The components waiting for the clipboard's text, in the order they asked (the answers
    // come in that order).
    std::deque<IComponent*> m_clipboardRequests;
    IFrameHook* m_frameHook = nullptr;
    int m_modalDepth = 0;
};

}  // namespace s::gui::win
