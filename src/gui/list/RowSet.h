#pragma once

#include <cstddef>
#include <vector>

namespace s::gui::listbox2 {

class Record;

// The rows a list holds, by address, to check a row handle without looking at the row (it may
// have gone back to its pool). Open addressing with linear probing in one array: adding, taking
// out and looking up a row touch a slot or two and allocate nothing until the table grows, and
// emptying it is one fill. A list of 20,000 rows adds, hides and shows thousands of rows per
// keystroke in the filter box.
class RowSet {
public:
    bool contains(const Record* row) const;
    // False when it was there already.
    bool insert(const Record* row);
    // False when it was not there.
    bool erase(const Record* row);
    void clear();
    std::size_t size() const { return m_size; }

private:
    std::size_t slotOf(const Record* row) const;
    std::size_t next(std::size_t slot) const { return (slot + 1) & (m_slots.size() - 1); }
    void grow();

    // A power of two long (or empty); null for a free slot.
    std::vector<const Record*> m_slots;
    std::size_t m_size = 0;
};

}  // namespace s::gui::listbox2
