#include "changelog/ChangeLog.h"

#include "changelog/Change.h"
#include "changelog/IChangeListView.h"
#include "changelog/RefreshSchedule.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

namespace {

// How far ahead the filter's pass over the log asks for a record's memory, and its path's.
constexpr std::size_t kRecordsAhead = 16;
constexpr std::size_t kPathsAhead = 8;

}  // namespace

ChangeLog::ChangeLog(ChangeFilters& filters, IChangeListView& view)
    : m_filters(filters), m_view(view), m_snapshot(filters.snapshot())
{
}

ChangeLog::~ChangeLog()
{
    sessionEnded();
}

std::size_t ChangeLog::recordsUsed() const
{
    // The newest limit - 1 survive a cycle, and at least one is taken, as the limit below 1 does.
    return m_takesEvery ? 0 : static_cast<std::size_t>(std::max(m_limit.load(), 1));
}

std::uint64_t ChangeLog::floodRate() const
{
    // A log that would turn over within a second is flooded; a small log stays live.
    return m_takesEvery ? 0
                        : std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(m_limit.load(), 0)),
                                                  RefreshSchedule::kLeastFloodRate);
}

void ChangeLog::takeChanges(std::span<Change* const> changes)
{
    m_rowsChanged = false;
    std::size_t first = 0;
    if (!m_takesEvery) {
        // Only the newest limit - 1 can survive the cycle: the older ones are not looked at. The
        // two halves of a rename go together.
        const std::size_t keep = static_cast<std::size_t>(std::max(m_limit.load(), 1)) - 1;
        if (changes.size() > keep) {
            first = changes.size() - keep;
            if (first < changes.size() && first > 0 && changes[first]->getKind() == ChangeKind::RenamedTo &&
                changes[first - 1]->getKind() == ChangeKind::RenamedFrom)
                ++first;
            m_counts.dropped += first;
        }
    }
    const std::vector<std::string>& roots = m_filters.getRoots();
    for (Change* change : changes.subspan(first)) {
        change->retain();
        if (m_snapshot.isVisible(roots, *change)) {
            show(*change);
            ++m_counts.shown;
        }
        m_log.push_back(change);
    }
    m_counts.logged += changes.size() - first;
    flushRows();
}

void ChangeLog::cycleEnded()
{
    std::vector<char> driveEnabled;
    if (m_filters.takeDriveChange(driveEnabled))
        applyDriveChange(driveEnabled);
    KindFlags kinds;
    if (m_filters.takeKindChange(kinds))
        applyKindChange(kinds);
    TextFilter text;
    if (m_filters.takeTextChange(text))
        applyTextChange(std::move(text));
    flushRows();

    // A limit below 1 keeps nothing, rather than looping on an empty log.
    const std::size_t limit = static_cast<std::size_t>(std::max(m_limit.load(), 1));
    while (!m_log.empty() && m_log.size() >= limit) {
        giveBack(*m_log.front());
        m_log.pop_front();
    }

    m_counts.inLog = m_log.size();
    m_counts.inList = m_inList;
    endRowChanges();
    if (m_cycled)
        m_cycled(m_counts);
}

void ChangeLog::cleared()
{
    giveBackAll();
}

void ChangeLog::sessionEnded()
{
    giveBackAll();
    m_counts.inLog = 0;
    m_counts.inList = m_inList;
    if (m_held) {
        m_held = false;
        m_view.setRedrawSuspended(false);
    }
}

void ChangeLog::endRowChanges()
{
    if (m_rowsChanged)
        m_view.sort();
    m_rowsChanged = false;
    if (m_held) {
        m_held = false;
        m_view.setRedrawSuspended(false);
    }
}

void ChangeLog::holdRedraw()
{
    if (!m_held) {
        m_view.setRedrawSuspended(true);
        m_held = true;
    }
}

void ChangeLog::giveBack(Change& change)
{
    // Its row leaves the list with the cycle's other row changes, not in a send of its own, and
    // now: another holder may keep the record longer.
    if (thread::IPoolable* row = change.getRow()) {
        holdRedraw();
        change.setRow(nullptr);
        row->recycle();
    }
    if (change.isShown()) {
        change.setShown(false);
        --m_inList;
    }
    change.recycle();
}

void ChangeLog::show(Change& change)
{
    holdRedraw();
    m_rowsChanged = true;
    change.setShown(true);
    ++m_inList;
    if (change.getRow() == nullptr)
        change.setRow(m_view.makeRow(change));
    m_adding.push_back(&change);
}

void ChangeLog::hide(Change& change)
{
    holdRedraw();
    m_hiding.push_back(&change);
    change.setShown(false);
    --m_inList;
}

void ChangeLog::flushRows()
{
    if (!m_hiding.empty()) {
        m_view.hideRows(m_hiding);
        m_hiding.clear();
    }
    if (!m_adding.empty()) {
        m_view.addRows(m_adding);
        m_adding.clear();
    }
}

void ChangeLog::applyDriveChange(const std::vector<char>& driveEnabled)
{
    const std::vector<std::string>& roots = m_filters.getRoots();
    for (std::size_t drive = 0; drive < roots.size() && drive < driveEnabled.size(); ++drive) {
        const bool on = driveEnabled[drive] != 0;
        if (drive < m_snapshot.driveEnabled.size() && (m_snapshot.driveEnabled[drive] != 0) == on)
            continue;
        for (Change* change : m_log) {
            if (owningDrive(roots, change->getFullPath()) != static_cast<int>(drive))
                continue;
            if (on && !change->isShown() && m_snapshot.kinds.governs(change->getKind()))
                show(*change);
            else if (!on && change->isShown())
                hide(*change);
        }
    }
    m_snapshot.driveEnabled = driveEnabled;
}

void ChangeLog::applyKindChange(const KindFlags& kinds)
{
    m_snapshot.kinds = kinds;
    applyVisibility();
}

void ChangeLog::applyTextChange(TextFilter text)
{
    m_snapshot.text = std::move(text);
    applyVisibility();
}

void ChangeLog::applyVisibility()
{
    // One pass, and the rows that stay shown stay where they are: a word typed over a full log
    // hides most rows in one call, with no sort, and the rows keep their selection.
    const std::vector<std::string>& roots = m_filters.getRoots();
    const auto end = m_log.end();
    // The records and their paths lie apart on the heap: each is asked for a few records ahead
    // (the record, then its path once the record has come), so the pass does not wait for memory
    // record by record. Iterators step through the log's blocks without an index's arithmetic.
    auto recordAhead = m_log.begin() + static_cast<std::ptrdiff_t>(std::min(kRecordsAhead, m_log.size()));
    auto pathAhead = m_log.begin() + static_cast<std::ptrdiff_t>(std::min(kPathsAhead, m_log.size()));
    for (auto at = m_log.begin(); at != end; ++at) {
        if (recordAhead != end)
            __builtin_prefetch(*recordAhead++);
        if (pathAhead != end)
            __builtin_prefetch((*pathAhead++)->getPath().get());
        Change* change = *at;
        const bool visible = m_snapshot.isVisible(roots, *change);
        if (!visible && change->isShown())
            hide(*change);
        else if (visible && !change->isShown())
            show(*change);
    }
}

void ChangeLog::giveBackAll()
{
    for (Change* change : m_log)
        giveBack(*change);
    std::deque<Change*>().swap(m_log);
}

}  // namespace s::file::gui::dialogs::fileaccess
