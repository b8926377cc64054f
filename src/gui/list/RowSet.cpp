#include "gui/list/RowSet.h"

#include <algorithm>
#include <cstdint>

namespace s::gui::listbox2 {

namespace {

constexpr std::size_t kFirstSize = 64;

}  // namespace

std::size_t RowSet::slotOf(const Record* row) const
{
    // Rows are aligned allocations: the low bits say nothing. Multiplying spreads the rest.
    std::uint64_t hash = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(row)) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 32;
    return static_cast<std::size_t>(hash) & (m_slots.size() - 1);
}

bool RowSet::contains(const Record* row) const
{
    if (m_size == 0 || row == nullptr)
        return false;
    for (std::size_t slot = slotOf(row); m_slots[slot] != nullptr; slot = next(slot)) {
        if (m_slots[slot] == row)
            return true;
    }
    return false;
}

bool RowSet::insert(const Record* row)
{
    // At most half full, so a probe (and the shift after an erase) ends soon on a free slot.
    if ((m_size + 1) * 2 > m_slots.size())
        grow();
    std::size_t slot = slotOf(row);
    for (; m_slots[slot] != nullptr; slot = next(slot)) {
        if (m_slots[slot] == row)
            return false;
    }
    m_slots[slot] = row;
    ++m_size;
    return true;
}

bool RowSet::erase(const Record* row)
{
    if (m_size == 0 || row == nullptr)
        return false;
    std::size_t hole = slotOf(row);
    while (m_slots[hole] != row) {
        if (m_slots[hole] == nullptr)
            return false;
        hole = next(hole);
    }
    // The rows after it in its run move back into the hole when their own slot does not lie
    // between the hole and where they are, so every row stays reachable from its slot.
    for (std::size_t at = next(hole); m_slots[at] != nullptr; at = next(at)) {
        const std::size_t home = slotOf(m_slots[at]);
        const bool staysPut = hole <= at ? hole < home && home <= at : hole < home || home <= at;
        if (staysPut)
            continue;
        m_slots[hole] = m_slots[at];
        hole = at;
    }
    m_slots[hole] = nullptr;
    --m_size;
    return true;
}

void RowSet::clear()
{
    std::fill(m_slots.begin(), m_slots.end(), nullptr);
    m_size = 0;
}

void RowSet::grow()
{
    std::vector<const Record*> old(std::max(kFirstSize, m_slots.size() * 2), nullptr);
    old.swap(m_slots);
    m_size = 0;
    for (const Record* row : old) {
        if (row != nullptr)
            insert(row);
    }
}

}  // namespace s::gui::listbox2
