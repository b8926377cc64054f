#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IPoolable.h"
#include "gui/list/SubRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace s::gui::listbox2 {

class List;
class RowOperationQueue;

// One row: its cells in column-definition order, the maker's user data, its place in a list and
// the serial that, with the row's address, makes a row handle. Serials are 64-bit and taken from
// one process-wide counter, so a row made again for another purpose never has an old serial.
// The cells are held inside the row, room for seven (the change list's columns): a row with its
// cells is one allocation, taken from the row pool.
class Record final : public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;
    static constexpr int kCellRoom = 7;

    Record();
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    std::int64_t getSerial() const { return m_serial; }
    void* getUserData() const { return m_userData; }

    // The list holding the row (null in none) and its index in that list's display order.
    List* getOwner() const { return m_owner; }
    std::int32_t getPosition() const { return m_position; }
    bool isRemoved() const { return m_removed; }
    // Whether the row has the selected state in its list.
    bool isSelected() const { return m_selected; }

    std::size_t getCellCount() const { return m_cellCount; }
    // Null past the end.
    SubRecord* getCell(std::size_t index) { return index < m_cellCount ? &m_cells[index] : nullptr; }
    const SubRecord* getCell(std::size_t index) const { return index < m_cellCount ? &m_cells[index] : nullptr; }
    // Writes the cell's display text into the buffer (its room reused), in the localizer's
    // language where it has words; empty past the end.
    void makeCellText(std::size_t index, std::string& text, lang::Localizer* localizer = nullptr) const;
    // Appends the cell (the row holds its value from now on). A row that has no room left
    // refuses it: false, and the cell's value is released.
    bool addCell(SubRecord cell);

    // -1 for none.
    int getExpanderCell() const { return m_expanderCell; }
    void setExpanderCell(int cell) { m_expanderCell = static_cast<std::int8_t>(cell); }

    // The operation queue of the list control the row was last given to; a row given back while
    // it may still be there goes back through that queue, so it is taken out of the list (on the
    // list's thread, in order with everything sent before) before it is reset. Set and read on
    // the thread that gives rows to the list.
    void setQueue(const std::shared_ptr<RowOperationQueue>& queue)
    {
        // Most rows come back to the list they were in: no reference counts to touch then.
        if (m_queue.owner_before(queue) || queue.owner_before(m_queue))
            m_queue = queue;
    }

    // Gives the row back: through its list control's queue when it has one, else at once.
    void recycle() override;
    // Takes the row out of its list when it is still in one (with its own serial), releases its
    // cells (each cleaner releases its value) and clears owner, serial and expander cell.
    void reset() override;

    // A fresh serial and user data; used by makeRecord.
    void start(void* userData);

private:
    friend class List;
    friend class Selection;

    List* m_owner = nullptr;
    void* m_userData = nullptr;
    std::int64_t m_serial = 0;
    std::int32_t m_position = -1;
    std::uint8_t m_cellCount = 0;
    std::int8_t m_expanderCell = -1;
    bool m_removed = false;
    bool m_selected = false;
    // What the row was in its list's selection when a filter hid it (List::HiddenMark bits);
    // given back when it is added again.
    std::uint8_t m_hiddenMarks = 0;
    std::weak_ptr<RowOperationQueue> m_queue;
    std::array<SubRecord, kCellRoom> m_cells;
};

// A row from the row pool with the next serial, the user data, no cells and no expander cell.
Record* makeRecord(void* userData);
// Appends the cell to the row; false (the cell's value released) when the row is full.
bool addCell(Record& row, SubRecord cell);

// A row handle: the row and the serial the caller read from it.
struct RowHandle {
    Record* row = nullptr;
    std::int64_t serial = 0;
};

}  // namespace s::gui::listbox2
