/*
 * Holds an ordered list of entries, each pairing either a menu item or a child submenu with an
 * enabled flag that lives on the entry rather than on the item. Submenus record their parent, and
 * `addSubmenu` uses that chain to refuse cycles and double parents. Lookups by command id search
 * this menu's own items first, then each submenu recursively, and return the menu that holds the
 * match so edits apply there. Removed entries are given back, so their items and submenus are
 * recycled. `show` runs a `MenuSession` and delivers the chosen command only after its loop ends,
 * while `describe` turns the tree into a platform menu description.
 */
#include "gui/menu/PopupMenu.h"

#include "gui/component/Window.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/MenuSession.h"
#include "lang/Localizer.h"

#include <utility>

namespace s::gui::win {

using menuitem::MenuItem;

PopupMenu::~PopupMenu()
{
    // Giving back every entry also recycles every nested submenu. The localizer registration is
    // dropped here too.
    reset();
}

void PopupMenu::addItem(MenuItem* item)
{
    insertItem(-1, item);
}

void PopupMenu::insertItem(int position, MenuItem* item)
{
    if (item == nullptr)
        return;
    // An item with a text id but no localizer of its own borrows this menu's localizer. Items with
    // a localizer keep theirs.
    if (item->getLocalizer() == nullptr && item->getTextId() >= 0)
        item->setLocalizer(m_localizer);
    // New items start enabled. The enabled state lives on the entry, not on the item.
    insertEntry(position, Entry{item, nullptr, true});
}

bool PopupMenu::addSubmenu(PopupMenu* menu)
{
    // A submenu may have only one parent. A menu that already has one is refused.
    if (menu == nullptr || menu->m_parent != nullptr)
        return false;
    // Walking up from this menu rejects cycles. Example: if A holds B, then `B.addSubmenu(A)`
    // finds A among B's ancestors and fails.
    for (const PopupMenu* m = this; m != nullptr; m = m->m_parent) {
        if (m == menu)
            return false;
    }
    menu->m_parent = this;
    // Submenus are always appended, never inserted at a position.
    insertEntry(-1, Entry{nullptr, menu, true});
    return true;
}

void PopupMenu::insertEntry(int position, Entry entry)
{
    // Any position outside the current entries, including -1, appends. Example: with 3 entries,
    // positions 3, 5 and -1 all append.
    if (position < 0 || position >= getEntryCount())
        m_entries.push_back(entry);
    else
        m_entries.insert(m_entries.begin() + position, entry);
}

void PopupMenu::giveBack(Entry& entry)
{
    if (entry.item != nullptr)
        entry.item->recycle();
    if (entry.submenu != nullptr) {
        // The parent link is cleared before recycling, so the submenu could be attached elsewhere
        // afterwards.
        entry.submenu->m_parent = nullptr;
        entry.submenu->recycle();
    }
    entry = {};
}

void PopupMenu::removeAll()
{
    // Taken out of the list first: a give-back may reach code that reads this menu.
    std::vector<Entry> entries = std::move(m_entries);
    // The moved-from vector's state is unspecified, so `clear` leaves it definitely empty.
    m_entries.clear();
    // Entries are given back from last to first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        giveBack(*it);
}

bool PopupMenu::removeItemAt(int position)
{
    if (entryAt(position) == nullptr)
        return false;
    // The entry is copied and erased before being given back, so the menu no longer lists it while
    // recycling runs.
    Entry entry = m_entries[static_cast<std::size_t>(position)];
    m_entries.erase(m_entries.begin() + position);
    giveBack(entry);
    return true;
}

bool PopupMenu::removeItemById(std::int32_t commandId)
{
    PopupMenu* owner = nullptr;
    // The id may sit in a nested submenu. Removal happens in the menu that holds it.
    MenuItem* item = findItem(commandId, &owner);
    if (item == nullptr)
        return false;
    for (std::size_t i = 0; i < owner->m_entries.size(); ++i) {
        if (owner->m_entries[i].item == item)
            return owner->removeItemAt(static_cast<int>(i));
    }
    return false;
}

bool PopupMenu::removeItemByTag(std::int32_t tag)
{
    int position = -1;
    // Only this menu's own entries are searched. Tags inside submenus are not found.
    return findPositionByTag(tag, &position) && removeItemAt(position);
}

MenuItem* PopupMenu::findItem(std::int32_t commandId, PopupMenu** owner) const
{
    // Negative ids never match.
    if (commandId < 0)
        return nullptr;
    // All of this menu's direct items are checked before any submenu. An id that appears both here
    // and deeper resolves to the item here.
    for (const Entry& entry : m_entries) {
        if (entry.item != nullptr && entry.item->hasCommand(commandId)) {
            // `owner` receives the menu that directly holds the item. The const_cast lets callers
            // edit that menu's entries.
            if (owner != nullptr)
                *owner = const_cast<PopupMenu*>(this);
            return entry.item;
        }
    }
    for (const Entry& entry : m_entries) {
        if (entry.submenu == nullptr)
            continue;
        if (MenuItem* item = entry.submenu->findItem(commandId, owner))
            return item;
    }
    return nullptr;
}

MenuItem* PopupMenu::getItemById(std::int32_t commandId) const
{
    return findItem(commandId, nullptr);
}

bool PopupMenu::findPosition(std::int32_t commandId, int* position) const
{
    // Only direct entries are searched, unlike `findItem`.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const MenuItem* item = m_entries[i].item;
        if (item != nullptr && item->hasCommand(commandId)) {
            if (position != nullptr)
                *position = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool PopupMenu::findPositionByTag(std::int32_t tag, int* position) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const MenuItem* item = m_entries[i].item;
        if (item != nullptr && item->getTag() == tag) {
            if (position != nullptr)
                *position = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

int PopupMenu::getItemCount() const
{
    int count = 0;
    // Submenu entries are not counted. `getEntryCount` counts both kinds.
    for (const Entry& entry : m_entries)
        count += entry.item != nullptr ? 1 : 0;
    return count;
}

bool PopupMenu::ownsCommand(std::int32_t commandId) const
{
    return findItem(commandId, nullptr) != nullptr;
}

bool PopupMenu::setItemEnabled(std::int32_t commandId, bool enabled)
{
    PopupMenu* owner = nullptr;
    MenuItem* item = findItem(commandId, &owner);
    if (item == nullptr)
        return false;
    // The flag is set on the owning menu's entry, because enabled state is stored per entry.
    for (Entry& entry : owner->m_entries) {
        if (entry.item == item)
            entry.enabled = enabled;
    }
    return true;
}

bool PopupMenu::isChecked(std::int32_t commandId) const
{
    const MenuItem* item = getItemById(commandId);
    // A radio mark also counts as checked.
    return item != nullptr && (item->isChecked() || item->isRadioChecked());
}

bool PopupMenu::setChecked(std::int32_t commandId, bool checked)
{
    MenuItem* item = getItemById(commandId);
    if (item == nullptr)
        return false;
    item->setChecked(checked);
    // Unchecking clears both marks. Checking sets only the check mark.
    if (!checked)
        item->setRadioChecked(false);
    return true;
}

bool PopupMenu::setItemText(std::int32_t commandId, std::string text)
{
    MenuItem* item = getItemById(commandId);
    if (item == nullptr)
        return false;
    item->setText(std::move(text));
    return true;
}

bool PopupMenu::setItemTextId(std::int32_t commandId, std::int32_t textId)
{
    PopupMenu* owner = nullptr;
    MenuItem* item = findItem(commandId, &owner);
    if (item == nullptr)
        return false;
    // The same localizer fallback as in `insertItem` applies, using the owning menu's localizer.
    if (item->getLocalizer() == nullptr)
        item->setLocalizer(owner->m_localizer);
    item->setTextId(textId);
    return true;
}

bool PopupMenu::setSubmenuEnabled(const PopupMenu* menu, bool enabled)
{
    for (Entry& entry : m_entries) {
        // Only direct submenus are matched, and a null menu matches nothing.
        if (menu != nullptr && entry.submenu == menu) {
            entry.enabled = enabled;
            return true;
        }
    }
    return false;
}

bool PopupMenu::checkRadioAt(int position)
{
    // The range is the whole menu, so every other radio item in this menu is cleared. For an empty
    // menu `last` is -1 and the call fails.
    return checkRadioRange(position, 0, getEntryCount() - 1);
}

bool PopupMenu::checkRadioRange(int position, int first, int last)
{
    // Example: with 6 entries, `checkRadioRange(3, 2, 4)` clears entries 2 and 4 and marks 3. Any
    // position outside first..last returns false and changes nothing.
    if (first < 0 || last >= getEntryCount() || position < first || position > last)
        return false;
    for (int i = first; i <= last; ++i) {
        if (MenuItem* item = m_entries[static_cast<std::size_t>(i)].item)
            item->setRadioChecked(i == position && !item->isSeparator());
    }
    return true;
}

bool PopupMenu::checkRadioById(std::int32_t commandId)
{
    int position = -1;
    return findPosition(commandId, &position) && checkRadioAt(position);
}

void PopupMenu::setLocalizer(lang::Localizer* localizer)
{
    if (m_localizer == localizer)
        return;
    // The listener moves with the localizer, so `onEvent` hears only from the current one.
    if (m_localizer != nullptr)
        m_localizer->removeListener(this);
    m_localizer = localizer;
    if (localizer != nullptr)
        localizer->addListener(this);
    refreshTexts();
}

void PopupMenu::setTitle(std::string title)
{
    m_title = std::move(title);
}

void PopupMenu::setTitleId(std::int32_t textId)
{
    // Every negative id is stored as -1, which `getTitle` treats as no id.
    m_titleId = textId < 0 ? -1 : textId;
}

std::string PopupMenu::getTitle() const
{
    // A title id wins only when a localizer is set. Otherwise the plain title is used.
    if (m_titleId >= 0 && m_localizer != nullptr)
        return m_localizer->getText(m_titleId);
    return m_title;
}

void PopupMenu::refreshTexts()
{
    for (Entry& entry : m_entries) {
        if (entry.item == nullptr || entry.item->getTextId() < 0)
            continue;
        // Items without a localizer get this menu's localizer. Items that already have one re-read
        // their text.
        if (entry.item->getLocalizer() == nullptr)
            entry.item->setLocalizer(m_localizer);
        else
            entry.item->refreshText();
    }
}

std::int32_t PopupMenu::showBelow(int x, int y, IComponent* owner)
{
    return show(x, y, owner, PopupPlacement::Below);
}

std::int32_t PopupMenu::showAbove(int x, int y, IComponent* owner)
{
    return show(x, y, owner, PopupPlacement::Above);
}

std::int32_t PopupMenu::show(int x, int y, IComponent* owner, PopupPlacement placement)
{
    // The owner's window supplies the popup's owner id and skinner. Without one, 0 and null are
    // passed. No bar is linked.
    Window* window = owner != nullptr ? owner->getWindow() : nullptr;
    MenuSession session(*this, window != nullptr ? window->getWindowId() : 0,
                        window != nullptr ? window->getSkinner() : nullptr, nullptr);
    const std::int32_t command = session.run({x, y}, placement).command;
    // A negative command means nothing was chosen, and nothing is delivered.
    if (command < 0)
        return -1;
    // The menu's loop has ended: the command goes to its owner now, never while the popup held
    // the pointer.
    if (owner == nullptr) {
        // With no owner component, the command goes to this menu's own listeners.
        dispatchCommand(command);
    } else if (window != nullptr && owner == static_cast<IComponent*>(window)) {
        if (platform::NativeWindow* native = window->getNativeWindow())
            native->send(platform::WM_COMMAND, static_cast<platform::WParam>(command), 0);
    } else {
        // Any other owner component handles the command message directly.
        owner->handleMessage(platform::WM_COMMAND, static_cast<platform::WParam>(command), 0);
    }
    return command;
}

void PopupMenu::dispatchCommand(std::int32_t commandId)
{
    m_command = commandId;
    // Listeners read the command from `m_command` after the `kCommand` event.
    m_listeners.fire(this, kCommand);
}

const PopupMenu::Entry* PopupMenu::entryAt(int position) const
{
    // Out-of-range positions give null. The accessors below rely on this.
    if (position < 0 || position >= getEntryCount())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(position)];
}

const MenuItem* PopupMenu::itemAt(int position) const
{
    const Entry* entry = entryAt(position);
    return entry != nullptr ? entry->item : nullptr;
}

PopupMenu* PopupMenu::submenuAt(int position) const
{
    const Entry* entry = entryAt(position);
    return entry != nullptr ? entry->submenu : nullptr;
}

std::string PopupMenu::captionAt(int position) const
{
    const Entry* entry = entryAt(position);
    if (entry == nullptr)
        return {};
    // Every entry is created with a non-null item or submenu, so a non-submenu entry has an item.
    return entry->submenu != nullptr ? entry->submenu->getTitle() : entry->item->getText();
}

std::string PopupMenu::shortcutAt(int position) const
{
    const MenuItem* item = itemAt(position);
    // Submenu entries and separators have no shortcut text.
    return item != nullptr && !item->isSeparator() ? item->getShortcutText() : std::string();
}

bool PopupMenu::setItemShortcut(std::int32_t commandId, std::string text)
{
    MenuItem* item = findItem(commandId, nullptr);
    if (item == nullptr)
        return false;
    item->setShortcutText(std::move(text));
    return true;
}

PopupMenu::Mark PopupMenu::markAt(int position) const
{
    const MenuItem* item = itemAt(position);
    if (item == nullptr || item->isSeparator())
        return Mark::None;
    // A radio mark takes precedence over a check mark.
    if (item->isRadioChecked())
        return Mark::Radio;
    return item->isChecked() ? Mark::Check : Mark::None;
}

bool PopupMenu::isEnabledAt(int position) const
{
    const Entry* entry = entryAt(position);
    // Separators and out-of-range positions count as disabled.
    return entry != nullptr && entry->enabled && !isSeparatorAt(position);
}

bool PopupMenu::isSeparatorAt(int position) const
{
    const Entry* entry = entryAt(position);
    // Out-of-range positions count as separators. Submenu entries do not.
    return entry == nullptr || (entry->item != nullptr && entry->item->isSeparator());
}

int PopupMenu::onEvent(base::IObject* source, int)
{
    // Only events from the current localizer refresh texts.
    if (source != nullptr && source == static_cast<base::IObject*>(m_localizer))
        refreshTexts();
    return 0;
}

void PopupMenu::reset()
{
    // Leaves the menu in its default state: no entries, no parent, no title, no listeners and no
    // command.
    removeAll();
    if (m_localizer != nullptr)
        m_localizer->removeListener(this);
    m_localizer = nullptr;
    m_parent = nullptr;
    m_title.clear();
    m_titleId = -1;
    m_listeners.clear();
    m_command = -1;
}

PopupMenu* makePopupMenuById(std::int32_t textId, lang::Localizer* localizer)
{
    // The new menu gets the localizer first, so the title id can be resolved by `getTitle`.
    PopupMenu* menu = thread::take<PopupMenu>();
    menu->setLocalizer(localizer);
    menu->setTitleId(textId);
    return menu;
}

PopupMenu* makePopupMenu(std::string title, lang::Localizer* localizer)
{
    PopupMenu* menu = thread::take<PopupMenu>();
    menu->setLocalizer(localizer);
    menu->setTitle(std::move(title));
    return menu;
}

platform::DesktopMenu PopupMenu::describe() const
{
    using Described = platform::DesktopMenuEntry;
    platform::DesktopMenu entries;
    for (int position = 0; position < getEntryCount(); ++position) {
        Described entry;
        entry.caption = captionAt(position);
        entry.enabled = isEnabledAt(position);
        if (PopupMenu* submenu = submenuAt(position)) {
            entry.kind = Described::Kind::Submenu;
            // Submenus are described recursively, so the result mirrors the whole tree.
            entry.children = submenu->describe();
        } else if (isSeparatorAt(position)) {
            entry.kind = Described::Kind::Separator;
        } else if (const menuitem::MenuItem* item = itemAt(position)) {
            entry.command = item->getCommandId();
            // An item shows its mark only while it is set: the menu knows no unchecked marks.
            const Mark mark = markAt(position);
            // `checked` is true for both check and radio marks, and the kind of mark goes in
            // `mark`.
            entry.checked = mark != Mark::None;
            entry.mark = mark == Mark::Radio   ? Described::Mark::Radio
                         : mark == Mark::Check ? Described::Mark::Check
                                               : Described::Mark::None;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace s::gui::win
