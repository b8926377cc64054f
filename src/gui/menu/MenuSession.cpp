/*
 * Runs one modal showing of a popup menu and its chain of submenus on the current thread. `run`
 * opens the first popup, gives it the pointer and focus, and loops until `finish` sets `m_done`.
 * The panels report pointer, key, wheel, hover-delay and scroll events back here through the Host
 * methods, and those methods move highlights, open or close levels, and record the chosen command
 * in `m_result`. Popups that close mid-loop are parked in `m_closed` and recycled only after the
 * loop ends. A thread-local pointer records the innermost running session and is restored when its
 * loop returns.
 */
#include "gui/menu/MenuSession.h"

#include "gui/component/Window.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/MenuNavigation.h"
#include "gui/menu/PopupMenu.h"

#include <algorithm>
#include <utility>

namespace s::gui::win {

using platform::Point;
using platform::Rect;

namespace {

// The character a key gives for the letter jump: letters and digits of the key's symbol.
char32_t letterOf(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<char32_t>(U'a' + (virtualKey - 'A'));
    if (virtualKey >= '0' && virtualKey <= '9')
        return static_cast<char32_t>(virtualKey);
    // Zero means the key has no letter. `menuKey` relies on this to tell letter keys from others.
    // For example, 'C' gives U'c', '7' gives '7', and an arrow key gives 0.
    return 0;
}

// Innermost session whose loop runs on this thread. `run` swaps itself in and puts the outer value
// back afterwards, so nested menus unwind correctly.
thread_local MenuSession* t_active = nullptr;

}  // namespace

MenuSession* MenuSession::active()
{
    return t_active;
}

MenuSession::MenuSession(PopupMenu& menu, platform::WindowId ownerWindow, drawer::Skinner* skinner, IMenuBarLink* bar)
    : m_menu(menu), m_owner(ownerWindow), m_skinner(skinner), m_bar(bar)
{
}

MenuSession::~MenuSession()
{
    finish();
    discardWindows();
}

MenuSession::Result MenuSession::run(Point anchor, PopupPlacement placement)
{
    // The result is reset first, so an early return reports no command, no bar step and no bar
    // switch.
    m_result = {};
    m_display = platform::currentDisplay();
    if (m_display == nullptr || m_menu.getEntryCount() == 0)
        return m_result;
    // Both flags are cleared before any popup opens. A release before the pointer moves onto a row
    // or a button goes down in the menu therefore chooses nothing.
    m_done = false;
    m_armed = false;
    // On failure the level may already be in `m_levels`, so `finish` and `discardWindows` close it
    // and recycle it.
    if (!openLevel(m_menu, anchor, placement)) {
        finish();
        discardWindows();
        return {};
    }
    Level& first = m_levels.front();
    // Only the first popup holds the pointer. Pointer messages for the submenus therefore reach
    // `menuPointer` through its panel.
    first.panel->takePointer();
    first.window->setFocus(first.panel);
    m_outer = std::exchange(t_active, this);
    // Returns once `finish` has set `m_done`, whether from a choice, a close key, an outside
    // press, a bar request or the first popup's close event.
    m_display->runUntil([this] { return m_done; });
    t_active = m_outer;
    // Usually a no-op here, because `m_done` is already true. `discardWindows` then recycles every
    // window, both the open ones and the ones parked in `m_closed`.
    finish();
    discardWindows();
    return m_result;
}

Window* MenuSession::popupAt(int level) const
{
    // Out-of-range levels, including negative ones, give null instead of failing.
    return level >= 0 && level < levelCount() ? m_levels[static_cast<std::size_t>(level)].window : nullptr;
}

MenuPanel* MenuSession::panelAt(int level) const
{
    return level >= 0 && level < levelCount() ? m_levels[static_cast<std::size_t>(level)].panel : nullptr;
}

MenuSession::Level MenuSession::makeLevel(PopupMenu& menu)
{
    Level level;
    level.menu = &menu;
    level.window = thread::take<Window>();
    level.window->setFrameKind(platform::WindowKind::Popup);
    // Each submenu is owned by the popup just before it. Only the first popup is owned by the
    // caller's window.
    level.window->setOwner(m_levels.empty() ? m_owner : m_levels.back().window->getWindowId());
    level.window->setClientEdge(false);
    level.window->setSkinner(m_skinner);
    // If creation fails, the window is given back at once and an empty Level is returned. Callers
    // test `window` for null.
    if (!level.window->createIn(*m_display)) {
        level.window->recycle();
        return {};
    }
    level.panel = thread::take<MenuPanel>();
    level.window->add(level.panel);
    // The panel's host is this session, so its input calls come back here.
    level.panel->show(&menu, this);
    return level;
}

bool MenuSession::openLevel(PopupMenu& menu, Point anchor, PopupPlacement placement)
{
    Level level = makeLevel(menu);
    if (level.window == nullptr)
        return false;
    const bool first = m_levels.empty();
    // The popup's height is capped by the work area of the monitor at the anchor. A 1x1 rectangle
    // selects that monitor.
    level.panel->limitHeight(m_display->workArea(Rect::fromSize(anchor.x, anchor.y, 1, 1)).height());
    level.window->setFrameBounds(Rect::fromSize(anchor.x, anchor.y, level.panel->getContentPrefWidth(),
                                                level.panel->getContentPrefHeight()));
    // Only the first popup reports closing from outside. `onEvent` ends the whole chain on that
    // event.
    if (first)
        level.window->addPopupCloseListener(this);
    m_levels.push_back(level);
    // The level is pushed before opening, so it is tracked and recycled even if `openPopup` fails.
    return level.window->openPopup(anchor, placement, first);
}

void MenuSession::openSubmenu(int levelIndex, int row, bool selectFirst)
{
    if (levelIndex < 0 || levelIndex >= levelCount())
        return;
    Level& parent = m_levels[static_cast<std::size_t>(levelIndex)];
    PopupMenu* submenu = parent.menu->submenuAt(row);
    if (submenu == nullptr || !parent.menu->isEnabledAt(row) || submenu->getEntryCount() == 0)
        return;
    // When the row's submenu is already open, nothing is rebuilt. A keyboard request only moves
    // the highlight to the submenu's first selectable row.
    if (parent.openRow == row && levelIndex + 1 < levelCount()) {
        if (selectFirst) {
            Level& open = m_levels[static_cast<std::size_t>(levelIndex) + 1];
            const int first = firstSelectable(menuRows(*open.menu));
            open.panel->setHighlighted(first);
            open.panel->reveal(first);
        }
        return;
    }
    // Any deeper chain, including another row's submenu, closes before the new level is made.
    closeLevelsAfter(levelIndex);
    Level level = makeLevel(*submenu);
    if (level.window == nullptr)
        return;
    // Level references may move as levels are added: read the parent again.
    Level& opener = m_levels[static_cast<std::size_t>(levelIndex)];
    opener.openRow = row;
    opener.panel->setHighlighted(row);
    // Beside the row, its first row level with it; to the left when the right side has no room.
    const Rect rowRect = opener.panel->rowRect(row);
    const Point rowTopLeft{opener.panel->getScreenX() + rowRect.left, opener.panel->getScreenY() + rowRect.top};
    const Rect parentBounds = opener.window->getNativeWindow()->bounds();
    const Rect work = m_display->workArea(Rect::fromSize(rowTopLeft.x, rowTopLeft.y, rowRect.width(), rowRect.height()));
    level.panel->limitHeight(work.height());
    const int width = level.panel->getContentPrefWidth();
    const int height = level.panel->getContentPrefHeight();
    const int firstRowTop = level.panel->rowCount() > 0 ? level.panel->rowRect(0).top : 0;
    // Example: with a work area of 0..1920, a parent spanning 1500..1800 and a width of 200, the
    // right side would end at 2000. The left side starts at 1300, so x becomes 1300. The clamp
    // then keeps x within work.left..work.right-width.
    int x = parentBounds.right;
    if (x + width > work.right && parentBounds.left - width >= work.left)
        x = parentBounds.left - width;
    x = std::max(work.left, std::min(x, work.right - width));
    // Subtracting the first row's offset inside the panel lines the submenu's first row up with
    // the opening row. The result is then clamped to the work area vertically.
    int y = rowTopLeft.y - firstRowTop;
    y = std::max(work.top, std::min(y, work.bottom - height));
    level.window->setFrameBounds(Rect::fromSize(x, y, width, height));
    m_levels.push_back(level);
    // The bounds are already set, so Below with the exact top-left places it as computed. Passing
    // false means the submenu does not take the pointer.
    level.window->openPopup({x, y}, PopupPlacement::Below, false);
    if (selectFirst) {
        const int first = firstSelectable(menuRows(*submenu));
        level.panel->setHighlighted(first);
        level.panel->reveal(first);
    }
}

void MenuSession::closeLevelsAfter(int levelIndex)
{
    // `closeLevelsAfter(0)` leaves only the first popup. Popping happens before closing, so the
    // window is no longer reachable through `m_levels` while it closes.
    while (levelCount() > levelIndex + 1) {
        Level level = m_levels.back();
        m_levels.pop_back();
        level.window->closePopup();
        // Destroyed once the loop has ended: a message of its own may be under way.
        m_closed.push_back(level.window);
    }
    // The level that is now deepest has no open submenu, so its `openRow` is cleared.
    if (levelIndex >= 0 && levelIndex < levelCount())
        m_levels[static_cast<std::size_t>(levelIndex)].openRow = -1;
}

void MenuSession::finish()
{
    // Idempotent. It is called from choices, close keys, bar requests, `onEvent`, `run` and the
    // destructor.
    if (m_done)
        return;
    m_done = true;
    closeLevelsAfter(0);
    // The first popup is closed but stays in `m_levels` until `discardWindows`. Level 0 therefore
    // remains readable while the loop unwinds.
    if (!m_levels.empty())
        m_levels.front().window->closePopup();
}

void MenuSession::discardWindows()
{
    // Windows still in the chain join the deferred ones, so each window is recycled exactly once
    // here.
    for (Level& level : m_levels)
        m_closed.push_back(level.window);
    m_levels.clear();
    for (Window* window : m_closed)
        window->recycle();
    m_closed.clear();
}

int MenuSession::levelAt(Point screen) const
{
    // The search runs from the deepest level, because a submenu clamped to the work area may
    // overlap its parent. The submenu on top wins.
    for (int i = levelCount() - 1; i >= 0; --i) {
        const platform::NativeWindow* native = m_levels[static_cast<std::size_t>(i)].window->getNativeWindow();
        if (native != nullptr && native->bounds().contains(screen))
            return i;
    }
    return -1;
}

bool MenuSession::selectable(const Level& level, int row)
{
    // `isEnabledAt` is false for separators and out-of-range rows, so only -1 needs the separate
    // check.
    return row >= 0 && level.menu->isEnabledAt(row);
}

void MenuSession::hover(int levelIndex, int row)
{
    Level& level = m_levels[static_cast<std::size_t>(levelIndex)];
    if (!selectable(level, row))
        row = -1;
    // The rows that opened this popup stay highlighted in the popups before it.
    for (int i = 0; i < levelIndex; ++i) {
        const Level& before = m_levels[static_cast<std::size_t>(i)];
        before.panel->setHighlighted(before.openRow);
    }
    if (row == level.panel->highlighted())
        return;
    level.panel->setHighlighted(row);
    level.panel->stopHoverDelay();
    // Another row of a popup with an open submenu closes it after the delay; a submenu row opens
    // its submenu after the delay.
    const bool opens = row >= 0 && level.menu->submenuAt(row) != nullptr;
    // Example: when the pointer moves onto a plain row in a popup whose row 2 has an open submenu,
    // the delay starts, and `menuHoverElapsed` later closes that submenu. Leaving onto no row (-1)
    // does the same.
    if (row != level.openRow && (opens || level.openRow >= 0))
        level.panel->startHoverDelay();
}

void MenuSession::menuHoverElapsed(MenuPanel& panel)
{
    for (int i = 0; i < levelCount(); ++i) {
        Level& level = m_levels[static_cast<std::size_t>(i)];
        if (level.panel != &panel)
            continue;
        const int row = panel.highlighted();
        // The pointer came back to the row whose submenu is open before the delay ran out, so the
        // chain stays as it is.
        if (row == level.openRow)
            return;
        closeLevelsAfter(i);
        // `openSubmenu` does nothing for a row without an enabled, non-empty submenu, so this only
        // closes levels in that case.
        if (row >= 0)
            openSubmenu(i, row, false);
        return;
    }
}

void MenuSession::choose(int levelIndex, int row)
{
    const Level& level = m_levels[static_cast<std::size_t>(levelIndex)];
    const menuitem::MenuItem* item = level.menu->itemAt(row);
    // Submenu entries have no item, so they are never chosen here.
    if (item == nullptr || item->isSeparator() || !level.menu->isEnabledAt(row))
        return;
    m_result.command = item->getCommandId();
    // The command is only recorded here. The caller delivers it after `run` returns.
    finish();
}

void MenuSession::menuPointer(unsigned code, Point screen)
{
    using namespace platform;
    if (m_done || m_levels.empty())
        return;
    const int levelIndex = levelAt(screen);
    Level* level = levelIndex >= 0 ? &m_levels[static_cast<std::size_t>(levelIndex)] : nullptr;
    // Local coordinates are relative to the panel of the level under the pointer. Off every popup
    // they stay at zero and the row is -1.
    const Point local = level != nullptr ? Point{screen.x - level->panel->getScreenX(), screen.y - level->panel->getScreenY()}
                                         : Point{};
    const int row = level != nullptr ? level->panel->rowAt(local) : -1;
    switch (code) {
    case WM_MOUSEMOVE:
        // A scroll arrow under the pointer moves its popup's items; every other popup's stop.
        for (int i = 0; i < levelCount(); ++i) {
            MenuPanel* panel = m_levels[static_cast<std::size_t>(i)].panel;
            // 0 stops any scrolling in that panel.
            panel->scrollWhileOver(i == levelIndex ? panel->scrollArrowAt(local) : 0);
        }
        if (level != nullptr) {
            // Arming happens only on a selectable row. Passing over a separator or a disabled row
            // does not count as a move onto an item.
            if (selectable(*level, row))
                m_armed = true;
            hover(levelIndex, row);
            return;
        }
        // Outside every popup: the deepest keeps only the row of its open submenu highlighted,
        // and the menu bar follows the pointer.
        {
            Level& deepest = m_levels.back();
            deepest.panel->stopHoverDelay();
            deepest.panel->setHighlighted(deepest.openRow);
        }
        // A true answer from the bar ends this menu with `barSwitch`, so the bar can open another
        // entry's menu.
        if (m_bar != nullptr && m_bar->menuPointerMoved(screen)) {
            m_result.barSwitch = true;
            finish();
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
        if (level == nullptr) {
            // A press outside all of the menu's popups closes the whole chain.
            if (m_bar != nullptr)
                m_bar->menuPointerPressed(screen);
            finish();
            return;
        }
        m_armed = true;
        // Pressing a submenu row opens its submenu at once, without the hover delay.
        if (selectable(*level, row) && level->menu->submenuAt(row) != nullptr) {
            level->panel->setHighlighted(row);
            openSubmenu(levelIndex, row, false);
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // Releasing on a submenu row never chooses. Without arming, the release of the press that
        // opened a context menu is ignored.
        if (level != nullptr && m_armed && selectable(*level, row) && level->menu->submenuAt(row) == nullptr)
            choose(levelIndex, row);
        return;
    default:
        return;
    }
}

bool MenuSession::menuKey(unsigned code, int virtualKey)
{
    using namespace platform;
    if (m_done || m_levels.empty())
        return false;
    // Alt with a key belongs to the desktop; F10 alone is a menu key.
    if (code == WM_SYSKEYDOWN && virtualKey != VK_F10)
        return false;
    const int depth = levelCount() - 1;
    Level& level = m_levels.back();
    // Keys always act on the deepest open level.
    const std::vector<MenuRow> rows = menuRows(*level.menu);
    // `MenuLevel` tells the key logic whether this is a submenu and whether a bar exists. Left and
    // right on the top level can then step bar entries.
    const MenuKeyOutcome outcome = menuKeyAction(rows, level.panel->highlighted(), virtualKey, letterOf(virtualKey),
                                                 MenuLevel{depth > 0, m_bar != nullptr});
    switch (outcome.action) {
    case MenuKeyAction::Select:
        level.panel->stopHoverDelay();
        level.panel->setHighlighted(outcome.row);
        level.panel->reveal(outcome.row);
        return true;
    case MenuKeyAction::OpenSubmenu:
        openSubmenu(depth, outcome.row, true);
        return true;
    case MenuKeyAction::Choose:
        choose(depth, outcome.row);
        return true;
    case MenuKeyAction::CloseLevel:
        // In a submenu, Escape or Left closes only the deepest level. In the first popup it ends
        // the whole session.
        if (depth > 0)
            closeLevelsAfter(depth - 1);
        else
            finish();
        return true;
    case MenuKeyAction::PreviousBarEntry:
    case MenuKeyAction::NextBarEntry:
        // The bar reads `barStep` after `run` returns and opens the neighbouring entry.
        m_result.barStep = outcome.action == MenuKeyAction::NextBarEntry ? 1 : -1;
        finish();
        return true;
    case MenuKeyAction::None:
        break;
    }
    // Keys the menu knows but that found nothing to do are still the menu's.
    return virtualKey == VK_UP || virtualKey == VK_DOWN || virtualKey == VK_LEFT || virtualKey == VK_RIGHT ||
           virtualKey == VK_RETURN || virtualKey == VK_SPACE || virtualKey == VK_HOME || virtualKey == VK_END ||
           letterOf(virtualKey) != 0;
}

bool MenuSession::menuWheel(Point screen, int delta)
{
    const int levelIndex = levelAt(screen);
    // The wheel is consumed while the menu is up, even off every popup, so nothing under the menu
    // scrolls.
    if (m_done || levelIndex < 0)
        return true;
    MenuPanel* panel = m_levels[static_cast<std::size_t>(levelIndex)].panel;
    // A notch moves as many items as it moves lines elsewhere.
    const long long pixels = -static_cast<long long>(delta) * m_display->wheelScrollLines() * panel->itemHeight() / platform::WHEEL_DELTA;
    if (panel->scrollBy(static_cast<int>(std::clamp<long long>(pixels, -(1 << 24), 1 << 24))))
        hover(levelIndex, panel->rowAt({screen.x - panel->getScreenX(), screen.y - panel->getScreenY()}));
    return true;
}

void MenuSession::menuScrolled(MenuPanel& panel)
{
    // A submenu stays beside its row: when the row moves, the submenu closes.
    for (int i = 0; i < levelCount(); ++i) {
        // Only a level with an open submenu needs this. `closeLevelsAfter` also clears its
        // `openRow`.
        if (m_levels[static_cast<std::size_t>(i)].panel == &panel && m_levels[static_cast<std::size_t>(i)].openRow >= 0) {
            closeLevelsAfter(i);
            return;
        }
    }
}

int MenuSession::onEvent(base::IObject* source, int code)
{
    // The first popup closed from outside (its thread lost the activation, another program took
    // the pointer, its owner went): the whole chain ends.
    if (code == Window::kPopupClosed && !m_levels.empty() && source == static_cast<base::IObject*>(m_levels.front().window))
        finish();
    return 0;
}

}  // namespace s::gui::win
