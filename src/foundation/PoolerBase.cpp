/*
 * Keeps freed objects in a last-in, first-out vector for reuse, under one lock; the subclass's
 * resetObject runs under it, while generate and destroyObject run outside it. In size-budget mode
 * each kept object carries the size it was counted with, so take subtracts exactly that.
 */
#include "foundation/PoolerBase.h"

#include <cassert>
#include <mutex>

namespace s::thread {

// A negative capacity becomes 0, which still keeps one object.
PoolerBase::PoolerBase(int capacity) : m_capacity(capacity < 0 ? 0 : capacity)
{
}

PoolerBase::~PoolerBase()
{
    assert(m_free.empty() && "subclass destructor must call destroyKept()");
}

int PoolerBase::sizeOf(void*) const
{
    return kDefaultLargestSize;
}

void PoolerBase::giveBack(void* object, int size)
{
    if (object == nullptr)
        return;
    bool destroy = false;
    {
        std::lock_guard guard(m_lock);
        // Callers passing a size skip sizeOf; outside the mode the size is ignored.
        if (m_sizeBudgetMode && size == -1)
            size = sizeOf(object);
        // With capacity 2, an object is kept while 0, 1 or 2 are held, so three can be kept.
        destroy = static_cast<int>(m_free.size()) > m_capacity;
        if (m_sizeBudgetMode && !destroy)
            destroy = size > m_largestSize || m_currentTotal + size > m_sizeBudget;
        if (!destroy) {
            resetObject(object);
            // Outside the mode nothing is counted, so the total stays 0.
            const int counted = m_sizeBudgetMode ? size : 0;
            m_free.push_back({object, counted});
            m_currentTotal += counted;
        }
    }
    if (destroy)
        destroyObject(object);
}

void* PoolerBase::take()
{
    {
        std::lock_guard guard(m_lock);
        if (!m_free.empty()) {
            const Kept kept = m_free.back();
            m_free.pop_back();
            m_currentTotal -= kept.size;
            return kept.object;
        }
    }
    return generate();
}

void PoolerBase::dispose(void*& object)
{
    giveBack(object, -1);
    object = nullptr;
}

void PoolerBase::setSizeBudgetMode(bool on, int largestSize, int sizeBudget)
{
    std::lock_guard guard(m_lock);
    m_sizeBudgetMode = on;
    m_largestSize = largestSize;
    m_sizeBudget = sizeBudget;
    // Objects kept before the switch are counted from now on, and none after it is switched off.
    m_currentTotal = 0;
    for (Kept& kept : m_free) {
        kept.size = on ? sizeOf(kept.object) : 0;
        m_currentTotal += kept.size;
    }
}

std::size_t PoolerBase::getKeptCount() const
{
    std::lock_guard guard(m_lock);
    return m_free.size();
}

int PoolerBase::getCurrentTotalSize() const
{
    std::lock_guard guard(m_lock);
    return m_currentTotal;
}

void PoolerBase::destroyKept()
{
    std::vector<Kept> kept;
    {
        std::lock_guard guard(m_lock);
        // Swapped out under the lock and destroyed after it is released.
        kept.swap(m_free);
        m_currentTotal = 0;
    }
    for (Kept& entry : kept)
        destroyObject(entry.object);
}

}  // namespace s::thread
