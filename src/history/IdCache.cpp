/*
 * Maps texts to ids with a linear-probing table whose slots point into one shared byte buffer.
 * find checks the last-hit slot before probing, and add keeps both limits by clearing everything.
 */
#include "history/IdCache.h"

#include <bit>
#include <functional>

namespace s::history {

namespace {

// Texts past this many bytes together make the table start again too.
constexpr std::size_t kTextBytesPerEntry = 256;

}  // namespace

// A power of two at least twice limit, so hash & mask picks a slot: limit 1000 gives 2048 slots
// and a mask of 2047.
IdCache::IdCache(std::size_t limit) : m_limit(limit), m_slots(std::bit_ceil(limit * 2)) {}

std::size_t IdCache::slotOf(std::string_view text, std::uint64_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const Slot& slot = m_slots[index];
        if (slot.id == 0 || (slot.hash == hash && slot.length == text.size() &&
                             std::string_view(m_texts).substr(slot.offset, slot.length) == text))
            return index;
    }
}

std::int64_t IdCache::find(std::string_view text)
{
    const Slot& last = m_slots[m_last];
    if (last.id != 0 && last.length == text.size() && std::string_view(m_texts).substr(last.offset, last.length) == text)
        return last.id;
    const std::size_t index = slotOf(text, std::hash<std::string_view>()(text));
    if (m_slots[index].id == 0)
        return -1;
    // Only a hit moves m_last; a miss leaves it where it was.
    m_last = index;
    return m_slots[index].id;
}

void IdCache::add(std::string_view text, std::int64_t id)
{
    // Cleared before hashing and probing, so the new text lands in the fresh table. A text already
    // kept is appended again, and its old bytes stay unused until the next clear.
    if (m_count >= m_limit || m_texts.size() + text.size() > m_limit * kTextBytesPerEntry)
        clear();
    const std::uint64_t hash = std::hash<std::string_view>()(text);
    const std::size_t index = slotOf(text, hash);
    Slot& slot = m_slots[index];
    if (slot.id == 0)
        ++m_count;
    slot.hash = hash;
    slot.offset = static_cast<std::uint32_t>(m_texts.size());
    slot.length = static_cast<std::uint32_t>(text.size());
    slot.id = id;
    m_texts.append(text);
    m_last = index;
}

void IdCache::clear()
{
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
    m_texts.clear();
    m_count = 0;
    m_last = 0;
}

}  // namespace s::history
