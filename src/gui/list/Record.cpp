/*
 * Makes rows from the pool with a fresh serial, fills their fixed room of cells, and gives them
 * back. recycle sends a row through its list control's queue while that queue still lives, so it
 * leaves its list on the list's thread first; reset takes a row still in a list out of it before
 * it clears every field.
 */
#include "gui/list/Record.h"

#include "gui/list/List.h"
#include "gui/list/RowOperationQueue.h"

#include <atomic>
#include <utility>

namespace s::gui::listbox2 {

namespace {

std::atomic<std::int64_t> g_lastSerial{0};

}  // namespace

Record::Record() = default;

Record::~Record()
{
    reset();
}

void Record::makeCellText(std::size_t index, std::string& text, lang::Localizer* localizer) const
{
    if (const SubRecord* cell = getCell(index))
        cell->makeText(text, localizer);
    else
        text.clear();
}

void Record::start(void* userData)
{
    // fetch_add returns the old value, so the first serial is 1 and a started row never carries
    // the 0 that reset leaves.
    m_serial = g_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    m_userData = userData;
}

bool Record::addCell(SubRecord cell)
{
    // m_cells.size() is kCellRoom, so an eighth cell is refused.
    if (m_cellCount == m_cells.size())
        return false;
    m_cells[m_cellCount++] = std::move(cell);
    return true;
}

void Record::recycle()
{
    if (std::shared_ptr<RowOperationQueue> queue = m_queue.lock())
        queue->release(*this);
    else
        thread::giveBack(this);
}

void Record::reset()
{
    if (m_owner != nullptr && !m_removed)
        m_owner->remove(*this, m_serial);
    for (std::size_t i = 0; i < m_cellCount; ++i)
        m_cells[i].reset();
    m_cellCount = 0;
    m_owner = nullptr;
    m_position = -1;
    m_userData = nullptr;
    m_serial = 0;
    m_expanderCell = -1;
    m_removed = false;
    m_selected = false;
    m_hiddenMarks = 0;
    m_queue.reset();
}

Record* makeRecord(void* userData)
{
    Record* row = thread::take<Record>();
    row->start(userData);
    return row;
}

bool addCell(Record& row, SubRecord cell)
{
    return row.addCell(std::move(cell));
}

}  // namespace s::gui::listbox2
