/*
 * A top-level Container that owns a native frame. create() hands the window to a UIThread it
 * starts; createIn() makes the frame on the caller's display and thread. Every public mutator goes
 * through runOnThread, which runs work on the frame's thread, or, once that thread no longer
 * serves the frame, after frameDestroyed clears m_frameAlive. Geometry moves both ways: setters
 * scale sizes and geometryApplied pushes them to the frame, while frameBoundsChanged pulls the
 * frame's bounds with m_syncingFromFrame set to stop the echo. doLayout arranges the children and
 * docks the status bar. reset() returns every field to its default.
 */
#include "gui/component/Window.h"


#include "gui/base/PaintScale.h"
#include "gui/component/BoxLayout.h"
#include "gui/component/LayoutManagers.h"
#include "gui/component/Painting.h"
#include "gui/component/PrivateMessages.h"
#include "gui/drawer/Skinner.h"
#include "gui/text/LanguageTags.h"
#include "gui/text/TextEngine.h"
#include "gui/win/MessageBox.h"
#include "lang/Localizer.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::NativeWindow;
using platform::Point;
using platform::Rect;
using platform::WParam;

namespace {

// Default size in unscaled pixels, used when no positive size was set before the frame was made;
// it is scaled by the display at creation.
constexpr int kDefaultWidth = 240;
constexpr int kDefaultHeight = 120;
// How long work for the frame waits for a thread that no longer serves it to end the frame.
constexpr std::chrono::seconds kFrameEndLimit{5};

// Every side given to the container stays in [0, kMaxSide]; for example -5 becomes 0.
int clampSide(int side)
{
    return std::clamp(side, 0, Window::kMaxSide);
}

}  // namespace

// The listener base gets this window as its event source, and the router is bound to this window.
Window::Window()
    : WindowListeners(static_cast<base::IObject&>(*this)), m_router(*this)
{
    setBackgroundSystem(false);
}

Window::~Window()
{
    // Destruction runs the full reset, so the frame, its thread, children and status bar are all
    // torn down.
    reset();
}

bool Window::create(const WindowServices& services)
{
    // A window that already has a frame reports success without changing anything.
    if (getWindowId() != 0)
        return true;
    if (services.windowSystem == nullptr)
        return false;
    m_services = services;
    m_thread = std::make_unique<UIThread>();
    if (!m_thread->start(*services.windowSystem))
        return false;
    m_thread->setWindow(this);
    // If the thread never reaches running, it is shut down and released before false is returned.
    if (!m_thread->waitUntilRunning()) {
        m_thread->shutdown();
        m_thread.reset();
        return false;
    }
    return true;
}

bool Window::createIn(platform::Display& display, const WindowServices& services)
{
    if (getWindowId() != 0)
        return true;
    // Here no thread is started: the frame is made on the caller's thread, which becomes the
    // window's thread at m_threadId.
    m_services = services;
    return createNativeWindows(display);
}

bool Window::createNativeWindows(platform::Display& display)
{
    // Text resolution and m_scale are set before any size is computed, because the bounds below
    // use m_scale.
    text::setResolution(display.dpi());
    m_scale = display.scale();
    platform::WindowParams params;
    params.kind = m_kind;
    params.owner = m_owner;
    // A size set before the frame was stored unscaled; here it is scaled to the display.
    if (getWidth() > 0 && getHeight() > 0) {
        params.bounds = Rect::fromSize(getX(), getY(), clampSide(scalePixels(getWidth(), m_scale)), clampSide(scalePixels(getHeight(), m_scale)));
    } else {
        const int width = scalePixels(kDefaultWidth, m_scale);
        const int height = scalePixels(kDefaultHeight, m_scale);
        const Rect work = display.workArea(display.virtualScreen());
        // The default size is centred in the work area of the virtual screen; the maximum keeps
        // the corner at the work area's edge when the default is larger.
        params.bounds = Rect::fromSize(work.left + std::max(0, (work.width() - width) / 2),
                                       work.top + std::max(0, (work.height() - height) / 2), width, height);
    }
    params.title = m_title;
    params.resizable = m_resizable;
    params.background = getBackgroundColor();
    NativeWindow* native = display.createWindow(params, this);
    // Failure shows an unowned warning box and returns false, leaving m_native null.
    if (native == nullptr) {
        MessageBoxStyle style;
        style.title = "Error!";
        style.maker = m_services.messageBoxes;
        showMessageBox(display, 0, "Window Creation Failed!", MessageBoxKind::Warning, style);
        return false;
    }
    // Another copy of the program may hand over to this one; nothing else it sends is taken.
    platform::acceptFromOtherProcesses(msg::kSecondCopy);
    platform::acceptFromOtherProcesses(msg::kSecondMessage);
    m_native = native;
    // isOnOwnThread compares callers against this id from now on.
    m_threadId = std::this_thread::get_id();
    m_windowId = native->id();
    {
        // m_frameAlive is guarded by m_frameLock, because runOnThread and waitUntilFrameDestroyed
        // read it from other threads.
        std::lock_guard guard(m_frameLock);
        m_frameAlive = true;
    }
    // While this flag is set, geometryApplied does not send the frame's own bounds back to it.
    m_syncingFromFrame = true;
    m_frameBounds = native->bounds();
    Container::setBounds(m_frameBounds.left, m_frameBounds.top, m_frameBounds.width(), m_frameBounds.height());
    m_syncingFromFrame = false;
    attachView(this);
    if (m_statusBar != nullptr)
        m_statusBar->setParent(this);
    // The drawer is applied before layout because edge() reads the drawer's client inset, which
    // inner sizes and the status bar's place depend on.
    applyDrawer();
    updateTitle();
    doLayout();
    return true;
}

bool Window::isOnOwnThread() const
{
    // Before a frame exists (id 0), every caller counts as the window's thread, so work runs at
    // once.
    return getWindowId() == 0 || std::this_thread::get_id() == m_threadId;
}

void Window::runOnThread(const std::function<void()>& work) const
{
    if (isOnOwnThread()) {
        work();
        return;
    }
    // A true result means the frame's thread ran the work.
    if (platform::invoke(getWindowId(), work))
        return;
    // The frame's thread serves it no more: it has destroyed it (the window procedure's
    // WM_DESTROY detached the window first), or its loop ended (the display went away) and it
    // destroys it as it closes the display. The work is done here once the frame is gone, as
    // without a frame, never beside that thread.
    std::unique_lock lock(m_frameLock);
    // Waits up to kFrameEndLimit for frameDestroyed. If the limit passes, the work is not run. The
    // lock is released first, so the work does not run while holding m_frameLock.
    if (m_frameEnded.wait_for(lock, kFrameEndLimit, [this] { return !m_frameAlive; })) {
        lock.unlock();
        work();
    }
}

void Window::waitUntilFrameDestroyed()
{
    std::unique_lock lock(m_frameLock);
    // Unlike runOnThread, this waits with no time limit.
    m_frameEnded.wait(lock, [this] { return !m_frameAlive; });
}

void Window::setPosition(int x, int y)
{
    runOnThread([&] { Container::setPosition(x, y); });
}

void Window::setSize(int width, int height)
{
    // Before the frame exists the scale is not known: the frame takes it when it is made.
    runOnThread([&] {
        // Before the frame exists the scale is 1.0, so the size is stored as given; once the frame
        // exists it is multiplied by m_scale.
        const bool frame = m_native != nullptr;
        Container::setSize(clampSide(scalePixels(width, frame ? m_scale : 1.0)),
                           clampSide(scalePixels(height, frame ? m_scale : 1.0)));
    });
}

void Window::setBounds(int x, int y, int width, int height)
{
    runOnThread([&] {
        const bool frame = m_native != nullptr;
        Container::setBounds(x, y, clampSide(scalePixels(width, frame ? m_scale : 1.0)),
                             clampSide(scalePixels(height, frame ? m_scale : 1.0)));
    });
}

void Window::setFrameBounds(const Rect& bounds)
{
    runOnThread([&] {
        // These bounds are already in frame pixels: they are clamped but not scaled.
        Container::setBounds(bounds.left, bounds.top, clampSide(bounds.width()), clampSide(bounds.height()));
    });
}

void Window::geometryApplied(const Rect&)
{
    // Pushes the container's bounds to the frame. This is skipped while syncing from the frame,
    // where it would echo, and while there is no frame.
    if (m_syncingFromFrame || m_native == nullptr)
        return;
    m_native->setBounds(Rect::fromSize(getX(), getY(), getWidth(), getHeight()));
}

int Window::edge() const
{
    // The drawer's client inset for the current edge setting, scaled. The inner sizes subtract it
    // on both sides; for example, edge 2 and width 100 give an inner width of 96, and width 3
    // gives 0.
    return scalePixels(m_drawer.get().getClientInset(m_clientEdge), m_scale);
}

int Window::getInnerWidth() const
{
    return std::max(0, getWidth() - 2 * edge());
}

int Window::getInnerHeight() const
{
    return std::max(0, getHeight() - 2 * edge());
}

int Window::getMinWidth() const
{
    // A fixed width wins. Otherwise the content minimum plus both edges is summed in 64 bits and
    // then clamped.
    return getFixedWidth() >= 0 ? fixedWidthPixels() : clampExtent(std::int64_t{getContentMinWidth()} + 2 * edge());
}

int Window::getMinHeight() const
{
    return getFixedHeight() >= 0 ? fixedHeightPixels() : clampExtent(std::int64_t{getContentMinHeight()} + 2 * edge());
}

bool Window::isVisible() const
{
    // Reports the frame's visibility; without a frame the window is never visible.
    return m_native != nullptr && m_native->isVisible();
}

void Window::show(int showCommand)
{
    runOnThread([&] {
        if (m_native != nullptr)
            m_native->show(showCommand);
    });
}

void Window::add(IComponent* child)
{
    runOnThread([&] { Container::add(child); });
}

void Window::remove(IComponent* child, bool destroy)
{
    runOnThread([&] {
        // The docked status bar is no child, so it is dropped here and the layout redone rather
        // than going through Container::remove.
        if (child != nullptr && child == m_statusBar) {
            dropStatusBar(destroy);
            doLayout();
            return;
        }
        Container::remove(child, destroy);
    });
}

void Window::dropStatusBar(bool destroy)
{
    IComponent* bar = m_statusBar;
    if (bar == nullptr)
        return;
    // The field is cleared before the parent is reset, so the window no longer refers to the bar.
    // With destroy set, the bar's children are destroyed and the bar is recycled.
    m_statusBar = nullptr;
    bar->setParent(nullptr);
    if (destroy) {
        bar->removeAll(true);
        bar->recycle();
    }
}

void Window::childAdded(IComponent&)
{
    doLayout();
}

void Window::doLayout()
{
    // Laying out moves and repaints children: done on the window's own thread, like add().
    if (!isOnOwnThread()) {
        runOnThread([this] { doLayout(); });
        return;
    }
    // Skipped while attaching. m_layoutDepth allows one nested call: an outer call raises the
    // depth to 1, a nested call runs and raises it to 2, and any call at depth 2 returns.
    if (isAttaching() || m_layoutDepth > 1)
        return;
    ++m_layoutDepth;
    // Content sizes are zeroed first, so a layout manager that sets none leaves zeros.
    setContentSizes(0, 0, 0, 0);
    if (m_layoutManager != nullptr) {
        m_layoutManager->layout(*this);
    } else if (!m_children.empty()) {
        // Without a manager, children are stacked vertically by layout::arrange, and its sizes
        // become the content sizes; with no children the sizes stay zero.
        const layout::ContentSizes sizes = layout::arrange(*this, {layout::kVertical});
        setContentSizes(sizes.minWidth, sizes.minHeight, sizes.prefWidth, sizes.prefHeight);
    }
    if (m_statusBar != nullptr && m_statusBar->isShown()) {
        // Sized first: a bar grows with a content taller than it was when it was last laid out.
        giveOrigin(*m_statusBar);
        m_statusBar->resizeWithin(getInnerWidth(), m_statusBar->getPreferredHeight());
        // The bar sits on the bottom of the inner area, after it has been sized.
        m_statusBar->setPosition(0, getInnerHeight() - m_statusBar->getHeight());
    }
    --m_layoutDepth;
    // The minimum size is updated once the depth has been lowered.
    updateMinimumSize();
}

ILayoutManager* Window::getLayoutManager() const
{
    // Reports the shared Vertical when none is set, although doLayout uses layout::arrange in that
    // case.
    return m_layoutManager != nullptr ? m_layoutManager : &layout::Vertical::shared();
}

void Window::setLayoutManager(ILayoutManager* manager)
{
    runOnThread([&] {
        m_layoutManager = manager;
        doLayout();
    });
}

void Window::setStatusBar(IComponent* bar)
{
    runOnThread([&] {
        if (bar == m_statusBar)
            return;
        // The current bar is destroyed even when the new one is null.
        dropStatusBar(true);
        // Out of its parent's children first, this window's included: docked, it is no child.
        if (bar != nullptr && bar->getParent() != nullptr)
            bar->getParent()->remove(bar, false);
        m_statusBar = bar;
        if (bar != nullptr)
            bar->setParent(this);
        doLayout();
        // The whole window is repainted, because the bar's docking changes the inner layout.
        invalidateRect(Rect::fromSize(0, 0, getWidth(), getHeight()));
    });
}

void Window::bindLocalizer(lang::Localizer* localizer)
{
    runOnThread([&] {
        // Binding the same localizer again does nothing.
        if (m_localizer == localizer)
            return;
        if (m_localizer != nullptr)
            m_localizer->removeListener(this);
        m_localizer = localizer;
        if (localizer == nullptr)
            return;
        localizer->addListener(this);
        // The UI language follows the pack's tag before the title and components are refreshed.
        if (lang::LangPack* language = localizer->getCurrentLanguage())
            text::setUserInterfaceLanguage(text::languageTagForPack(language->getTag()));
        updateTitle();
        forEachComponent([](IComponent& c) { c.languageChanged(); });
    });
}

void Window::setTitleTextId(int id)
{
    runOnThread([&] {
        m_titleTextId = id;
        updateTitle();
    });
}

void Window::setVersionTextId(int id)
{
    runOnThread([&] {
        m_versionTextId = id;
        updateTitle();
    });
}

void Window::setTitle(const std::string& title)
{
    runOnThread([&] {
        m_title = title;
        if (m_native != nullptr)
            m_native->setTitle(title);
        // The frame hook is told that the title changed.
        tellHook(platform::WM_SETTEXT, 0, 0);
    });
}

void Window::updateTitle()
{
    // A title needs both a localizer and a title id. The version text, if any, is appended after "
    // v"; for example "App" and "3" give "App v3".
    if (m_localizer == nullptr || m_titleTextId < 0)
        return;
    std::string title = m_localizer->getText(m_titleTextId);
    if (m_versionTextId >= 0)
        title += " v" + m_localizer->getText(m_versionTextId);
    m_title = title;
    if (m_native != nullptr)
        m_native->setTitle(title);
    tellHook(platform::WM_SETTEXT, 0, 0);
}

void Window::setSkinner(drawer::Skinner* skinner)
{
    runOnThread([&] {
        if (m_skinner == skinner)
            return;
        if (m_skinner != nullptr)
            m_skinner->removeListener(this);
        m_skinner = skinner;
        if (skinner != nullptr)
            skinner->addListener(this);
        applyDrawer();
        forEachComponent([](IComponent& c) { c.skinChanged(); });
        doLayout();
    });
}

void Window::applyDrawer()
{
    // The drawer follows the current skin, or null without a skinner. The steps after it need a
    // frame.
    m_drawer.follow(m_skinner != nullptr ? m_skinner->getCurrentSkin() : nullptr);
    if (m_native == nullptr)
        return;
    m_native->setBackground(m_drawer.get().backgroundFor(getBackgroundColor()));
    m_native->setShape(m_drawer.get().region(getWidth(), getHeight()));
    // Origins are given again because the drawer's inset may have changed.
    for (IComponent* child : m_children)
        giveOrigin(*child);
    invalidateRect(Rect::fromSize(0, 0, getWidth(), getHeight()));
}

void Window::setResizable(bool on)
{
    runOnThread([&] {
        m_resizable = on;
        if (m_native != nullptr)
            m_native->setResizable(on);
    });
}

void Window::setClientEdge(bool on)
{
    runOnThread([&] {
        if (m_clientEdge == on)
            return;
        m_clientEdge = on;
        // The edge changes the inset, so origins, layout and repaint are all redone.
        for (IComponent* child : m_children)
            giveOrigin(*child);
        doLayout();
        invalidateRect(Rect::fromSize(0, 0, getWidth(), getHeight()));
    });
}

void Window::invalidateRect(const Rect& rect)
{
    // An empty rectangle causes no invalidation.
    if (m_native != nullptr && !rect.isEmpty())
        m_native->invalidate(&rect);
}

int Window::wheelScrollLines() const
{
    // Without a frame, 3 lines.
    return m_native != nullptr ? m_native->display().wheelScrollLines() : 3;
}

IComponent* Window::findComponentAt(Point point, Point* local, const IComponent* skip) const
{
    // The status bar is tested first, so a hit on it wins over content beneath.
    if (m_statusBar != nullptr) {
        if (IComponent* hit = hitComponent(*m_statusBar, point, local, skip))
            return hit;
    }
    return findHit(*this, point, local, skip);
}

void Window::passPressOn(Component& from, unsigned code, WParam wParam, LParam lParam)
{
    using namespace platform;
    // The router gets the press first; only what it does not take is handled here.
    if (m_native == nullptr || m_router.passOn(from, code, wParam, lParam))
        return;
    // The window's own: where its frame answers other than the client area (the caption of an
    // easy-drag window), the press is the non-client one the window system would have sent.
    const Point p = pointFromLParam(lParam);
    const LResult frameHit = hitTestFrame(p);
    unsigned nonClient = 0;
    switch (code) {
    case WM_LBUTTONDOWN: nonClient = WM_NCLBUTTONDOWN; break;
    case WM_LBUTTONDBLCLK: nonClient = WM_NCLBUTTONDBLCLK; break;
    case WM_MBUTTONDOWN: nonClient = WM_NCMBUTTONDOWN; break;
    case WM_MBUTTONUP: nonClient = WM_NCMBUTTONUP; break;
    case WM_MBUTTONDBLCLK: nonClient = WM_NCMBUTTONDBLCLK; break;
    default: break;
    }
    // Example: in an easy-drag window, a left press is hit-tested as HTCAPTION, so
    // WM_NCLBUTTONDOWN is sent with HTCAPTION and screen coordinates, and the window system drags
    // the frame. Codes outside the switch pass unchanged.
    if (frameHit != HTCLIENT && nonClient != 0) {
        const Point screen = m_native->clientToScreen(p);
        windowProc(*m_native, nonClient, static_cast<WParam>(frameHit), makeLParam(screen.x, screen.y));
        return;
    }
    windowProc(*m_native, code, wParam, lParam);
}

void Window::forEachComponent(const std::function<void(IComponent&)>& visit) const
{
    // A recursive walk through a std::function that captures itself: each component is visited
    // before its children, and the status bar is walked last.
    std::function<void(IComponent&)> walk = [&](IComponent& c) {
        visit(c);
        for (IComponent* child : c.getChildren())
            walk(*child);
    };
    for (IComponent* child : m_children)
        walk(*child);
    if (m_statusBar != nullptr)
        walk(*m_statusBar);
}

int Window::onEvent(base::IObject* source, int code)
{
    // A skinner or localizer shared with windows of other threads tells them on its own thread.
    if (!isOnOwnThread()) {
        // Called from another thread, the event is rerun on the window's thread, and the caller
        // gets 0.
        runOnThread([&] { onEvent(source, code); });
        return 0;
    }
    // After a language change, the order is: language tag, title, components, layout, then the
    // Language event to listeners.
    if (source != nullptr && source == static_cast<base::IObject*>(m_localizer)) {
        if (lang::LangPack* language = m_localizer->getCurrentLanguage())
            text::setUserInterfaceLanguage(text::languageTagForPack(language->getTag()));
        updateTitle();
        forEachComponent([](IComponent& c) { c.languageChanged(); });
        doLayout();
        notify(WindowEvent::Language);
    } else if (source != nullptr && source == static_cast<base::IObject*>(m_skinner)) {
        applyDrawer();
        forEachComponent([](IComponent& c) { c.skinChanged(); });
        doLayout();
    }
    // The base handling always runs after the window's own handling.
    return Container::onEvent(source, code);
}

void Window::paint(cairo_t* cr)
{
    m_drawer.get().paintFrame(cr, {getWidth(), getHeight(), getBackgroundColor(), m_clientEdge});
}

LResult Window::hitTestFrame(Point) const
{
    // An easy-drag window answers as caption everywhere unless the right button is held.
    if (m_easyDrag && m_native != nullptr && !m_native->display().isKeyDown(platform::VK_RBUTTON))
        return platform::HTCAPTION;
    return platform::HTCLIENT;
}

bool Window::frameBoundsChanged()
{
    // The container always takes the frame's bounds with the sync flag set. Shape, layout and
    // repaint follow only a real size change while not minimised; the return value is whether the
    // size changed.
    const Rect b = m_native->bounds();
    const bool resized = b.width() != m_frameBounds.width() || b.height() != m_frameBounds.height();
    m_frameBounds = b;
    m_syncingFromFrame = true;
    Container::setBounds(b.left, b.top, b.width(), b.height());
    m_syncingFromFrame = false;
    if (!resized || m_native->isMinimized())
        return resized;
    m_native->setShape(m_drawer.get().region(b.width(), b.height()));
    doLayout();
    invalidateRect(Rect::fromSize(0, 0, b.width(), b.height()));
    return true;
}

void Window::detachView()
{
    // The bar is no child, so it is detached separately.
    if (m_statusBar != nullptr)
        m_statusBar->detachView();
    Container::detachView();
}

void Window::frameDestroyed()
{
    // The hook is told, the popup closed and the views detached before the frame fields are
    // cleared. m_frameAlive drops last, so work waiting in runOnThread runs only against cleared
    // state.
    tellHook(platform::WM_DESTROY, 0, 0);
    closePopup();
    detachView();
    m_native = nullptr;
    m_windowId = 0;
    m_frameBounds = {};
    m_minimumSent = {};
    m_resize = {};
    m_ownCapture = false;
    m_clipboardRequests.clear();
    {
        std::lock_guard guard(m_frameLock);
        m_frameAlive = false;
    }
    m_frameEnded.notify_all();
    // A window on a thread of its own has nothing left to serve.
    if (m_thread != nullptr && platform::currentDisplay() != nullptr)
        platform::currentDisplay()->postQuit(0);
}

void Window::destroyFrame()
{
    // The frame is destroyed on its own thread; afterwards that thread is shut down and released.
    runOnThread([this] {
        if (m_native != nullptr)
            m_native->destroy();
    });
    if (m_thread != nullptr) {
        m_thread->shutdown();
        m_thread.reset();
    }
}

void Window::reset()
{
    // Reset order: the frame is destroyed first, then children and status bar, then the listener
    // registrations; after that every field returns to its default.
    destroyFrame();
    removeAll(true);
    dropStatusBar(true);
    if (m_localizer != nullptr)
        m_localizer->removeListener(this);
    if (m_skinner != nullptr)
        m_skinner->removeListener(this);
    m_localizer = nullptr;
    m_skinner = nullptr;
    m_drawer.reset();
    resetComponent();
    setBackgroundSystem(false);
    m_layoutManager = nullptr;
    m_layoutDepth = 0;
    m_scale = 1.0;
    m_titleTextId = -1;
    m_versionTextId = -1;
    m_title = "Window";
    m_resizable = true;
    m_clientEdge = true;
    m_easyDrag = false;
    clearListeners();
    setContextMenu(nullptr, false);
    m_menuBar = nullptr;
    m_doubleClickDefault = true;
    m_enforceMinWidth = true;
    m_enforceMinHeight = true;
    m_closeCancelled = false;
    m_ownCapture = false;
    m_resize = {};
    m_minimumSent = {};
    m_focus = nullptr;
    m_focusCues = false;
    m_clipboardRequests.clear();
    m_kind = platform::WindowKind::TopLevel;
    m_owner = 0;
    m_popupOpen = false;
    m_popupListeners.clear();
    m_frameHook = nullptr;
    m_services = {};
    m_modalDepth = 0;
}

}  // namespace s::gui::win
