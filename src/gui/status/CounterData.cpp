/*
 * Keeps one series as a ring of samples guarded by m_lock. addValue adds values into the current
 * sample, moves the ring on once valuesPerSample values have gone in, and only then, after m_lock
 * is released, notifies listeners under the separate recursive m_listenerLock. Each setter changes
 * one field under the lock through assign. snapshot and copyTo give readers a consistent copy.
 */
#include "gui/status/CounterData.h"

#include <algorithm>
#include <limits>

namespace s::gui::counter {

namespace {

std::int64_t saturatedSum(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // On overflow, the sign of b tells the direction. For example, max + 1 stays at max, and min +
    // -1 stays at min.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

void CounterData::setCapacity(int n)
{
    std::lock_guard guard(m_lock);
    const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Every sample is discarded and set to base. The position is kept only while it is still
    // inside the ring.
    m_state.samples.assign(length, m_state.base);
    if (m_state.position >= length)
        m_state.position = 0;
}

void CounterData::addValue(std::int64_t v)
{
    bool started = false;
    {
        std::lock_guard guard(m_lock);
        State& s = m_state;
        if (s.samples.empty())
            return;
        // With valuesPerSample 3, filled counts 1, 2, 3. The fourth value advances the position,
        // restarts that sample at base with filled 1, and notifies. With a count of 0 or less,
        // every value starts a new sample.
        if (s.filled < s.valuesPerSample) {
            ++s.filled;
        } else {
            s.position = (s.position + 1) % s.samples.size();
            s.filled = 1;
            s.samples[s.position] = s.base;
            started = true;
        }
        std::int64_t& sample = s.samples[s.position];
        sample = saturatedSum(sample, v);
        // The clamp to top applies only without autoScale, where the drawn scale is fixed.
        if (!s.autoScale && sample > s.top)
            sample = s.top;
    }
    // Listeners are told outside m_lock, so they may read the series without deadlocking.
    if (!started)
        return;
    std::lock_guard guard(m_listenerLock);
    // The loop indexes and re-reads the size on each pass, so a listener that adds to the list
    // does not invalidate the loop.
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->onEvent(this, kSampleStarted);
}

void CounterData::setAutoScale(bool on)
{
    assign(&State::autoScale, on);
}

void CounterData::setMinimumTop(std::int64_t top)
{
    assign(&State::minimumTop, top);
}

void CounterData::setTop(std::int64_t top)
{
    assign(&State::top, top);
}

void CounterData::setBase(std::int64_t base)
{
    assign(&State::base, base);
}

void CounterData::setValuesPerSample(std::int32_t count)
{
    assign(&State::valuesPerSample, count);
}

void CounterData::setDotMode(bool on)
{
    assign(&State::dotMode, on);
}

void CounterData::setOwnColour(Colour colour)
{
    std::lock_guard guard(m_lock);
    m_state.ownColour = true;
    m_state.colour = colour;
}

void CounterData::clearOwnColour()
{
    std::lock_guard guard(m_lock);
    m_state.ownColour = false;
    // The colour is reset as well as the flag.
    m_state.colour = 0;
}

CounterData::State CounterData::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

void CounterData::copyTo(std::vector<std::int64_t>& samples, drawer::CounterSeries& series) const
{
    std::lock_guard guard(m_lock);
    const State& s = m_state;
    samples.assign(s.samples.begin(), s.samples.end());
    // series.samples stays valid only while the caller's vector is unchanged.
    series.samples = samples.data();
    series.length = samples.size();
    series.position = s.position;
    series.autoScale = s.autoScale;
    series.minimumTop = s.minimumTop;
    series.top = s.top;
    series.base = s.base;
    series.dotMode = s.dotMode;
    series.ownColour = s.ownColour;
    series.colour = s.colour;
}

void CounterData::addListener(events::IEventListener* listener)
{
    // Null is ignored. Duplicates are kept and each one is called, and removeListener erases every
    // copy.
    if (listener == nullptr)
        return;
    std::lock_guard guard(m_listenerLock);
    m_listeners.push_back(listener);
}

void CounterData::removeListener(events::IEventListener* listener)
{
    std::lock_guard guard(m_listenerLock);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CounterData::reset()
{
    {
        std::lock_guard guard(m_lock);
        // Defaults: no samples, so addValue ignores values until setCapacity; top is 100 and
        // valuesPerSample is 1.
        m_state = State{};
    }
    std::lock_guard guard(m_listenerLock);
    // Taking the listener lock here waits out a notification that is under way.
    m_listeners.clear();
}

}  // namespace s::gui::counter
