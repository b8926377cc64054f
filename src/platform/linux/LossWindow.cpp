/*
 * Keeps a flat list of hashed (directory, name) keys with bit flags for what the events said,
 * grouped by the read they came from. note() appends, startRead() marks where a read's names
 * begin, and forgetBefore() trims older reads. sort() must run before said(), which does a binary
 * search over the sorted list.
 */
#include "platform/linux/LossWindow.h"

#include <algorithm>
#include <functional>

namespace s::platform::linux_impl {

std::uint64_t NamesSeen::keyOf(int directory, std::string_view name)
{
    // The directory is widened through uint32 first, so -1 becomes 0xFFFFFFFF instead of being
    // sign-extended, before it is mixed with the name's hash.
    return std::hash<std::string_view>()(name) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(directory)) * 0x9E3779B97F4A7C15ULL);
}

void NamesSeen::note(int directory, std::string_view name, Said said)
{
    if (m_incomplete)
        return;
    // Past kLimit entries the list is dropped rather than kept partial; incomplete stays set until
    // clear().
    if (m_entries.size() >= kLimit) {
        m_incomplete = true;
        m_entries.clear();
        return;
    }
    m_entries.push_back(Entry{keyOf(directory, name), said});
}

void NamesSeen::startRead(std::int64_t time)
{
    // Reads ending in the same tick form one group, so forgetBefore keeps them together.
    if (time == m_newestReadAt)
        return;
    m_newestReadAt = time;
    m_newestReadFirst = m_entries.size();
}

void NamesSeen::forgetBefore(std::int64_t time)
{
    // Even the newest read ended before time, so every entry is older.
    if (m_newestReadAt < time) {
        clear();
        return;
    }
    // Reads end in time order, so the names to forget lie before the newest read's.
    const std::size_t first = std::min(m_newestReadFirst, m_entries.size());
    m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(first));
    m_newestReadFirst = 0;
}

void NamesSeen::clear()
{
    m_entries.clear();
    m_incomplete = false;
    m_newestReadFirst = 0;
}

void NamesSeen::merge(const NamesSeen& other)
{
    m_incomplete = m_incomplete || other.m_incomplete;
    if (m_incomplete) {
        m_entries.clear();
        return;
    }
    m_entries.insert(m_entries.end(), other.m_entries.begin(), other.m_entries.end());
}

void NamesSeen::sort()
{
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // One entry a name, with everything said of it.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // After sorting, equal keys sit next to each other and their flags are ORed: kAdded then
        // kModified leave 3.
        if (kept > 0 && m_entries[kept - 1].key == m_entries[i].key)
            m_entries[kept - 1].said |= m_entries[i].said;
        else
            m_entries[kept++] = m_entries[i];
    }
    m_entries.resize(kept);
}

std::uint8_t NamesSeen::said(int directory, std::string_view name) const
{
    const std::uint64_t key = keyOf(directory, name);
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                        [](const Entry& entry, std::uint64_t wanted) { return entry.key < wanted; });
    return found != m_entries.end() && found->key == key ? found->said : 0;
}

}  // namespace s::platform::linux_impl
