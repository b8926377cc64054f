/*
 * Holds the change log's filters behind one lock: a switch per drive root, a flag per kind, and
 * the filter-box text. It also decides whether a record is shown. Each setter updates its part and
 * raises that part's changed flag. A reader collects each part once with its take method, which
 * copies the value and clears the flag, or copies all three into a FilterSnapshot and tests
 * records without the lock. Drive and kind switches are read from and written to the settings
 * store under m_group.
 */
#include "changelog/ChangeFilters.h"

#include "changelog/Change.h"
#include "changelog/KindTable.h"
#include "settings/IMappedData.h"

namespace s::file::gui::dialogs::fileaccess {

bool KindFlags::governs(ChangeKind kind) const
{
    switch (kind) {
    case ChangeKind::Created:
        return created;
    case ChangeKind::Deleted:
        return deleted;
    case ChangeKind::Written:
        return written;
    case ChangeKind::RenamedFrom:
    case ChangeKind::RenamedTo:
        return renamed;
    }
    // A value outside the listed kinds is governed by no flag, so it is hidden.
    return false;
}

bool isUnderRoot(std::string_view root, std::string_view path)
{
    // Example: root "/home" accepts "/home" and "/home/a" but not "/homer". After the prefix the
    // path must end, or the root must end in '/', or the next character must be '/'. An empty root
    // accepts nothing.
    if (root.empty() || path.substr(0, root.size()) != root)
        return false;
    return path.size() == root.size() || root.back() == '/' || path[root.size()] == '/';
}

int owningDrive(const std::vector<std::string>& roots, std::string_view path)
{
    // The longest matching root wins: with roots "/" and "/mnt/usb", the path "/mnt/usb/x" gets
    // index 1. Only a strictly longer root replaces the owner, so among equal roots the first one
    // keeps it. The result is -1 when no root matches.
    int owner = -1;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (roots[i].size() > longest && isUnderRoot(roots[i], path)) {
            owner = static_cast<int>(i);
            longest = roots[i].size();
        }
    }
    return owner;
}

MatchSubject matchSubjectOf(const Change& change)
{
    return MatchSubject{change.getFullPath(), change.getName(), change.getProcessName()};
}

bool FilterSnapshot::isVisible(const std::vector<std::string>& roots, const Change& change) const
{
    // The filter box's words before the drive: a word typed leaves few records, and the rest
    // need no search through the roots.
    if (!kinds.governs(change.getKind()) || !text.matches(matchSubjectOf(change)))
        return false;
    const int drive = owningDrive(roots, change.getFullPath());
    // A record under no root, or whose drive index lies past the switch list, is hidden.
    return drive >= 0 && static_cast<std::size_t>(drive) < driveEnabled.size() &&
           driveEnabled[static_cast<std::size_t>(drive)] != 0;
}

ChangeFilters::ChangeFilters(std::vector<std::string> roots, KindFlags kinds)
    : m_roots(std::move(roots)), m_driveEnabled(m_roots.size(), 1), m_kinds(kinds)
{
}

void ChangeFilters::load(map::IMappedData& settings)
{
    std::lock_guard hold(m_lock);
    // A missing drive key counts as on, and any nonzero stored value counts as on. Kind flags
    // default to true. Loading raises no changed flag.
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        m_driveEnabled[i] = settings.getS32(m_group, m_roots[i], 1) != 0 ? 1 : 0;
    for (const KindEntry& kind : kKindTable)
        m_kinds.*kind.flag = settings.getBool(m_group, kind.settingsKey, true);
}

void ChangeFilters::setDriveEnabled(std::size_t index, bool enabled, map::IMappedData* settings)
{
    std::lock_guard hold(m_lock);
    // An index past the roots is ignored and raises no flag.
    if (index >= m_roots.size())
        return;
    m_driveEnabled[index] = enabled ? 1 : 0;
    // With null settings only memory changes, but the change is still flagged.
    if (settings != nullptr)
        settings->setS32(m_group, m_roots[index], enabled ? 1 : 0);
    m_driveChanged = true;
}

void ChangeFilters::setKindFlags(KindFlags flags, map::IMappedData* settings)
{
    std::lock_guard hold(m_lock);
    m_kinds = flags;
    if (settings != nullptr)
        storeKinds(flags, *settings);
    m_kindChanged = true;
}

void ChangeFilters::setText(std::string_view text)
{
    // The text is parsed before the lock is taken. Setting text whose parsed rules equal the
    // current ones raises no flag.
    TextFilter rules(text);
    std::lock_guard hold(m_lock);
    if (rules == m_text)
        return;
    m_text = std::move(rules);
    m_textChanged = true;
}

void ChangeFilters::storeKinds(const KindFlags& flags, map::IMappedData& settings) const
{
    for (const KindEntry& kind : kKindTable)
        settings.setBool(m_group, kind.settingsKey, flags.*kind.flag);
}

FilterSnapshot ChangeFilters::snapshot() const
{
    std::lock_guard hold(m_lock);
    return FilterSnapshot{m_driveEnabled, m_kinds, m_text};
}

bool ChangeFilters::takeDriveChange(std::vector<char>& driveEnabled)
{
    std::lock_guard hold(m_lock);
    // Returns false and leaves the output untouched when nothing changed since the last successful
    // take.
    if (!m_driveChanged)
        return false;
    driveEnabled = m_driveEnabled;
    m_driveChanged = false;
    return true;
}

bool ChangeFilters::takeKindChange(KindFlags& kinds)
{
    std::lock_guard hold(m_lock);
    if (!m_kindChanged)
        return false;
    kinds = m_kinds;
    m_kindChanged = false;
    return true;
}

bool ChangeFilters::takeTextChange(TextFilter& text)
{
    std::lock_guard hold(m_lock);
    if (!m_textChanged)
        return false;
    text = m_text;
    m_textChanged = false;
    return true;
}

bool ChangeFilters::hasChanges() const
{
    std::lock_guard hold(m_lock);
    // Only looks at the flags; it clears none of them, so a take must follow.
    return m_driveChanged || m_kindChanged || m_textChanged;
}

}  // namespace s::file::gui::dialogs::fileaccess
