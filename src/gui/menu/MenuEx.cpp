/*
 * A horizontal menu bar whose entries are each a command item or a submenu; it sizes itself from
 * the measured captions and opens submenus in a modal session. Mouse messages go first through the
 * click tracker, which names the entry under the pointer, then through MenuBarTracker, whose
 * Outcome decides whether to open a popup or send a command. openEntry loops for as long as one
 * popup's closing asks for the next. Commands reach listeners through dispatchCommand, which
 * stores the id before firing kCommand. Each setter that changes captions, fonts, paddings or
 * margins measures again, which lays out the parent again and redraws.
 */
#include "gui/menu/MenuEx.h"

#include "gui/component/Window.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "gui/text/FontSetting.h"
#include "gui/text/TextEngine.h"

#include <algorithm>

namespace s::gui::win {

using platform::LParam;
using platform::LResult;
using platform::Point;
using platform::Rect;
using platform::WParam;

MenuEx::MenuEx()
{
    // Going through reset gives a new bar and a recycled one the same starting state.
    reset();
}

MenuEx::~MenuEx()
{
    giveBackEntries();
}

void MenuEx::reset()
{
    m_clicks.cancel();
    resetComponent();
    giveBackEntries();
    m_drawer.reset();
    m_tracker.reset();
    m_clicks.reset();
    for (Font& f : m_fonts) {
        f.resetProperties();
        f.setSizeCode(-2);
    }
    m_paddingX = kDefaultPaddingX;
    m_paddingY = kDefaultPaddingY;
    m_marginLeft = m_marginTop = m_marginRight = m_marginBottom = 0;
    m_noMinWidth = false;
    m_lastEntryRight = false;
    m_singleEntry = false;
    m_opening = false;
    m_listeners.clear();
    m_languageListeners.clear();
    m_openListeners.clear();
    m_command = -1;
    // The system's button face, shown only when made opaque: the bar lies on its window's ground.
    drawersChanged();
}

void MenuEx::giveBackEntries()
{
    // The entries are moved out first, so m_entries is already empty while their items and menus
    // are recycled; clear leaves the moved-from vector in a known empty state. They are given back
    // newest first.
    std::vector<Entry> entries = std::move(m_entries);
    m_entries.clear();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->item != nullptr)
            it->item->recycle();
        if (it->menu != nullptr)
            it->menu->recycle();
    }
}

void MenuEx::addItem(menuitem::MenuItem* item)
{
    if (item == nullptr)
        return;
    // The width is 0 until the measure below fills it in.
    m_entries.push_back({item, nullptr, item->getText(), 0});
    measure();
}

void MenuEx::addSubmenu(PopupMenu* menu)
{
    if (menu == nullptr)
        return;
    m_entries.push_back({nullptr, menu, menu->getTitle(), 0});
    measure();
}

std::string MenuEx::getEntryCaption(int entry) const
{
    return entry >= 0 && entry < getEntryCount() ? m_entries[static_cast<std::size_t>(entry)].caption : std::string();
}

PopupMenu* MenuEx::getSubmenuAt(int entry) const
{
    return entry >= 0 && entry < getEntryCount() ? m_entries[static_cast<std::size_t>(entry)].menu : nullptr;
}

bool MenuEx::isSubmenu(int entry) const
{
    return getSubmenuAt(entry) != nullptr;
}

Rect MenuEx::getEntryRect(int entry) const
{
    if (entry < 0 || entry >= getEntryCount())
        return {};
    // In single-entry mode entry 0 fills the whole component and every other entry gets an empty
    // rectangle, so entryAt finds only entry 0.
    if (m_singleEntry)
        return entry == 0 ? Rect::fromSize(0, 0, getWidth(), getHeight()) : Rect{};
    const int top = scaled(m_marginTop);
    const Entry& e = m_entries[static_cast<std::size_t>(entry)];
    // The last entry keeps to the right edge only when there are at least two entries. Example:
    // width 300, a scaled right margin of 4 and an entry 50 wide give a left of 246.
    if (m_lastEntryRight && entry == getEntryCount() - 1 && entry > 0)
        return Rect::fromSize(getWidth() - scaled(m_marginRight) - e.width, top, e.width, m_entryHeight);
    int x = scaled(m_marginLeft);
    // Entry widths are already scaled by measure; only the margins are scaled here. Example: a
    // left margin of 2 and widths 40 and 55 put entry 2 at x = 97.
    for (int i = 0; i < entry; ++i)
        x += m_entries[static_cast<std::size_t>(i)].width;
    return Rect::fromSize(x, top, e.width, m_entryHeight);
}

int MenuEx::entryAt(Point local) const
{
    for (int i = 0; i < getEntryCount(); ++i) {
        if (getEntryRect(i).contains(local))
            return i;
    }
    // Points in the margins or past the last entry hit no entry.
    return ClickTracker::kNone;
}

int MenuEx::neighbour(int entry, int step) const
{
    const int count = getEntryCount();
    for (int tried = 1; tried <= count; ++tried) {
        // Wraps both ways; the second modulo makes negative steps land in range: with 4 entries,
        // entry 0 and step -1 give ((-1 % 4) + 4) % 4 = 3. Only submenu entries qualify, and with
        // no entries the loop never runs, so no modulo by zero happens and -1 is returned.
        const int next = ((entry + step * tried) % count + count) % count;
        if (isSubmenu(next))
            return next;
    }
    return -1;
}

void MenuEx::measure()
{
    const drawer::IMenuDrawer& d = m_drawer.get();
    int height = 0;
    int width = 0;
    for (Entry& e : m_entries) {
        const text::Extent extent = d.measureCaption(e.caption, m_fonts[0]);
        // Padding goes on both sides of the caption, scaled like the margins.
        e.width = extent.width + 2 * scaled(m_paddingX);
        width += e.width;
        // Every entry shares the tallest caption's height plus the vertical padding.
        height = std::max(height, extent.height + 2 * scaled(m_paddingY));
    }
    m_entryHeight = height;
    const int totalWidth = width + scaled(m_marginLeft) + scaled(m_marginRight);
    const int totalHeight = height + scaled(m_marginTop) + scaled(m_marginBottom);
    // With m_noMinWidth the minimum width is 0, so the container may make the bar narrower than
    // its entries.
    setContentSizes(m_noMinWidth ? 0 : totalWidth, totalHeight, totalWidth, totalHeight);
    relayoutParent();
    redraw();
}

void MenuEx::drawersChanged()
{
    using Role = drawer::IMenuDrawer::FontRole;
    // Font 0 follows the drawer's normal setting and font 1 its highlighted one; the captions are
    // then measured again because their size depends on the font.
    m_fonts[0].inheritFrom(m_drawer.get().getSetting(Role::Normal));
    m_fonts[1].inheritFrom(m_drawer.get().getSetting(Role::Highlighted));
    measure();
}

void MenuEx::geometryApplied(const Rect& before)
{
    Component::geometryApplied(before);
    // The entries stand where they did unless the last one keeps to the right edge.
    if (m_lastEntryRight && before.width() != getWidth())
        redraw();
}

void MenuEx::refreshTexts()
{
    for (Entry& e : m_entries) {
        if (e.item != nullptr) {
            e.item->refreshText();
            e.caption = e.item->getText();
        } else {
            // An entry without an item always holds a menu, as addItem and addSubmenu build them.
            e.caption = e.menu->getTitle();
        }
    }
    measure();
}

void MenuEx::languageChanged()
{
    refreshTexts();
    m_languageListeners.fire(this, kLanguageChanged);
}

bool MenuEx::ownsCommand(std::int32_t commandId) const
{
    if (commandId < 0)
        return false;
    for (const Entry& e : m_entries) {
        if (e.item != nullptr ? e.item->hasCommand(commandId) : e.menu->ownsCommand(commandId))
            return true;
    }
    return false;
}

bool MenuEx::isChecked(std::int32_t commandId) const
{
    for (const Entry& e : m_entries) {
        // The first submenu that owns the id answers; item entries are never asked, so an id held
        // only by an item reads false.
        if (e.menu != nullptr && e.menu->ownsCommand(commandId))
            return e.menu->isChecked(commandId);
    }
    return false;
}

bool MenuEx::setChecked(std::int32_t commandId, bool checked)
{
    for (const Entry& e : m_entries) {
        if (e.menu != nullptr && e.menu->ownsCommand(commandId))
            return e.menu->setChecked(commandId, checked);
    }
    return false;
}

void MenuEx::dispatchCommand(std::int32_t commandId)
{
    m_command = commandId;
    m_listeners.fire(this, kCommand);
}

std::int64_t MenuEx::now() const
{
    const Window* window = getWindow();
    // Without a window or native window the time is 0; the tracker then measures its reopen delay
    // from 0.
    return window != nullptr && window->getNativeWindow() != nullptr ? window->getNativeWindow()->display().now() : 0;
}

void MenuEx::redrawEntry(int entry)
{
    const Rect r = getEntryRect(entry);
    redrawRect(r.left, r.top, r.width(), r.height());
}

void MenuEx::clickPartChanged(int part)
{
    redrawEntry(part);
}

void MenuEx::openEntry(int entry)
{
    // Opened from inside a popup's loop (a switch) the loop below carries on instead.
    if (m_opening)
        return;
    m_opening = true;
    // Each pass runs one modal popup. A keyboard step out of it (barStep) makes the tracker switch
    // to the neighbouring submenu, popupClosed returns Open for that entry, and the next pass
    // opens it. The loop ends on a command, when no switch is pending, or when the bar has no
    // window.
    while (isSubmenu(entry) && getWindow() != nullptr) {
        Window* window = getWindow();
        // The press that opened the popup is cancelled so the entry's state comes from the open
        // entry, not from a click.
        m_clicks.cancel();
        m_tracker.popupOpened(entry);
        redraw();
        m_openListeners.fire(this, kOpening);
        const Rect r = getEntryRect(entry);
        MenuSession session(*getSubmenuAt(entry), window->getWindowId(), window->getSkinner(), this);
        // The popup is placed at the screen position of the entry's bottom-left corner.
        const MenuSession::Result result = session.run({getScreenX() + r.left, getScreenY() + r.bottom},
                                                       PopupPlacement::Below);
        if (result.barStep != 0)
            m_tracker.switchTo(neighbour(entry, result.barStep));
        const MenuBarTracker::Outcome outcome = m_tracker.popupClosed(now());
        redraw();
        if (result.command >= 0) {
            dispatchCommand(result.command);
            break;
        }
        entry = outcome.action == MenuBarTracker::Action::Open ? outcome.entry : -1;
    }
    m_opening = false;
}

int MenuEx::hitTest(Point local) const
{
    // Entries are client area; anything else, such as the margins, is reported transparent.
    return entryAt(local) != ClickTracker::kNone ? platform::HTCLIENT : platform::HTTRANSPARENT;
}

LResult MenuEx::handleMessage(unsigned code, WParam wParam, LParam lParam)
{
    using namespace platform;
    const Clicks c = m_clicks.handle(code, wParam, lParam);
    if (!c.taken)
        return Component::handleMessage(code, wParam, lParam);
    if (code == WM_MOUSEMOVE) {
        const MenuBarTracker::Outcome moved = m_tracker.pointerMoved(c.under, isSubmenu(c.under));
        if (moved.action == MenuBarTracker::Action::Open)
            openEntry(moved.entry);
    } else if (c.pressed != ClickTracker::kNone) {
        const MenuBarTracker::Outcome pressed = m_tracker.pressed(c.pressed, isSubmenu(c.pressed), now());
        if (pressed.action == MenuBarTracker::Action::Open)
            openEntry(pressed.entry);
    } else if (code == WM_LBUTTONUP) {
        const MenuBarTracker::Outcome released = m_tracker.released(c.under, isSubmenu(c.under));
        // The command is sent only when the tracker and the click tracker agree on the entry; the
        // Dispatch outcome is given only for entries that are not submenus, so the item is set.
        if (released.action == MenuBarTracker::Action::Dispatch && c.clicked == released.entry) {
            if (const menuitem::MenuItem* item = m_entries[static_cast<std::size_t>(released.entry)].item)
                dispatchCommand(item->getCommandId());
        }
    } else if (code == WM_CAPTURECHANGED || c.cancelled) {
        // The tracker ignores this while a popup is open.
        m_tracker.left();
    }
    return 0;
}

// Called with screen coordinates while a popup's session runs. It returns true when the pointer
// moves onto another submenu entry, so the session can end and openEntry opens that entry next.
bool MenuEx::menuPointerMoved(Point screen)
{
    const Point local{screen.x - getScreenX(), screen.y - getScreenY()};
    const int entry = contains(local) ? entryAt(local) : -1;
    const int hotBefore = m_tracker.hotEntry();
    const MenuBarTracker::Outcome outcome = m_tracker.pointerMoved(entry, isSubmenu(entry));
    // Both the old and the new hot entry are repainted, and only when the hot entry changed.
    if (m_tracker.hotEntry() != hotBefore) {
        redrawEntry(hotBefore);
        redrawEntry(m_tracker.hotEntry());
    }
    return outcome.action == MenuBarTracker::Action::ClosePopup;
}

void MenuEx::menuPointerPressed(Point screen)
{
    const Point local{screen.x - getScreenX(), screen.y - getScreenY()};
    const int entry = contains(local) ? entryAt(local) : -1;
    // The outcome is not used; what matters is the state: a press while a popup is open clears any
    // pending switch, so popupClosed records the close time instead of opening another entry.
    m_tracker.pressed(entry, isSubmenu(entry), now());
}

void MenuEx::paint(cairo_t* cr)
{
    paintBackground(cr);
    drawer::IMenuDrawer& d = m_drawer.get();
    for (int i = 0; i < getEntryCount(); ++i) {
        drawer::MenuBarEntry face;
        face.rect = getEntryRect(i);
        face.caption = m_entries[static_cast<std::size_t>(i)].caption;
        face.font = &m_fonts[0];
        // The open entry is drawn pressed whatever the click state.
        face.state = i == m_tracker.openEntry() ? MouseState::Pressed : m_clicks.stateOf(i);
        d.paintBarEntry(cr, face);
    }
}

void MenuEx::setPaddings(int horizontal, int vertical)
{
    // Negative paddings become 0; the same holds for the margins below.
    m_paddingX = std::max(0, horizontal);
    m_paddingY = std::max(0, vertical);
    measure();
}

void MenuEx::setMargins(int left, int top, int right, int bottom)
{
    m_marginLeft = std::max(0, left);
    m_marginTop = std::max(0, top);
    m_marginRight = std::max(0, right);
    m_marginBottom = std::max(0, bottom);
    measure();
}

void MenuEx::setFontSizeCode(int code)
{
    for (Font& f : m_fonts)
        f.setSizeCode(code);
    measure();
}

void MenuEx::setFontFace(std::string_view face)
{
    for (Font& f : m_fonts)
        f.setFace(face);
    measure();
}

void MenuEx::setFontBold(bool bold)
{
    for (Font& f : m_fonts)
        f.setBold(bold);
    measure();
}

void MenuEx::setDrawer(drawer::IMenuDrawer* drawer, bool owned)
{
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void MenuEx::setFixedWidth(int pixels)
{
    // A fixed width does not change the measured content, so the parent is laid out again without
    // measuring.
    storeFixedWidth(pixels);
    relayoutParent();
}

void MenuEx::setNoMinWidth(bool on)
{
    m_noMinWidth = on;
    measure();
}

void MenuEx::setLastEntryRight(bool on)
{
    m_lastEntryRight = on;
    // Only the last entry's position changes, not any size, so a redraw is enough.
    redraw();
}

void MenuEx::setSingleEntry(bool on)
{
    m_singleEntry = on;
    // Underlining changes the captions' font, so they are measured again.
    for (Font& f : m_fonts)
        f.setUnderline(on);
    measure();
}

MenuEx* makeMenuBar()
{
    MenuEx* bar = thread::take<MenuEx>();
    bar->setFixedWidth(180);
    bar->setPaddings(MenuEx::kDefaultPaddingX, MenuEx::kDefaultPaddingY);
    return bar;
}

}  // namespace s::gui::win
