#include "history/IdCache.h"

namespace s::history {

std::int64_t IdCache::find(std::string_view text)
{
    if (const auto found = m_newer.find(text); found != m_newer.end())
        return found->second;
    const auto older = m_older.find(text);
    if (older == m_older.end())
        return -1;
    const std::int64_t id = older->second;
    add(text, id);
    return id;
}

void IdCache::add(std::string_view text, std::int64_t id)
{
    if (m_newer.size() >= m_halfLimit) {
        m_older.swap(m_newer);
        m_newer.clear();
    }
    m_newer.emplace(std::string(text), id);
}

void IdCache::clear()
{
    m_newer.clear();
    m_older.clear();
}

}  // namespace s::history
