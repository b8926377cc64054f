#include "gui/list/Record.h"

#include "gui/list/List.h"
#include "gui/list/RowOperationQueue.h"

#include <atomic>

namespace s::gui::listbox2 {

namespace {

std::atomic<std::int64_t> g_lastSerial{0};

}  // namespace

Record::Record()
{
    m_cells.reserve(kCellRoom);
}

Record::~Record()
{
    reset();
}

void Record::start(void* userData)
{
    m_serial = g_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    m_userData = userData;
}

void Record::addCell(SubRecord* cell)
{
    if (cell == nullptr)
        return;
    cell->attach(this, static_cast<std::int32_t>(m_cells.size()));
    m_cells.push_back(cell);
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
    for (SubRecord* cell : m_cells)
        thread::giveBack(cell);
    m_cells.clear();
    m_owner = nullptr;
    m_position = -1;
    m_userData = nullptr;
    m_serial = 0;
    m_expanderCell = -1;
    m_removed = false;
    m_selected = false;
    m_queue.reset();
}

Record* makeRecord(void* userData)
{
    Record* row = thread::take<Record>();
    row->start(userData);
    return row;
}

void addCell(Record& row, SubRecord* cell)
{
    row.addCell(cell);
}

}  // namespace s::gui::listbox2
