#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IEventListener.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"
#include "gui/base/Colour.h"
#include "gui/drawer/ICounterDrawer.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace s::gui::counter {

// One series of a counter graph: a ring of 64-bit samples, each the sum of valuesPerSample added
// values, with the scale it is drawn in. Values are added from any thread; the graph reads the
// series under the same lock. Listeners are told (after the lock is released) when a new sample
// starts, so that they repaint.
class CounterData final : public base::IObject, public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;
    // The code listeners are told when a new sample starts.
    enum Event { kSampleStarted = 0 };

    // The series' settings and state as the graph reads them; only valid under the lock.
    struct State {
        bool autoScale = false;
        std::int64_t minimumTop = 100;
        std::int64_t top = 100;
        std::int64_t base = 0;
        std::int32_t valuesPerSample = 1;
        std::int32_t filled = 0;
        std::vector<std::int64_t> samples;  // the ring; its size is the ring's length
        std::size_t position = 0;           // the sample being filled
        bool dotMode = false;
        bool ownColour = false;
        Colour colour = 0;
    };

    CounterData() = default;
    ~CounterData() override = default;
    CounterData(const CounterData&) = delete;
    CounterData& operator=(const CounterData&) = delete;

    // The ring holds n samples (none for n of 0 or less), each set to base; a position past the
    // new end starts again at the first sample.
    void setCapacity(int n);
    // Adds v to the sample being filled, or starts the next sample when that one is full. A ring
    // without samples takes nothing. Sums stop at the 64-bit limits instead of wrapping.
    void addValue(std::int64_t v);

    void setAutoScale(bool on);
    void setMinimumTop(std::int64_t top);
    void setTop(std::int64_t top);
    void setBase(std::int64_t base);
    void setValuesPerSample(std::int32_t count);
    void setDotMode(bool on);
    // The series is drawn in this colour instead of the drawer's.
    void setOwnColour(Colour colour);
    void clearOwnColour();

    // Runs read(const State&) under the lock.
    template <class Read>
    void read(Read&& read) const
    {
        std::lock_guard guard(m_lock);
        read(m_state);
    }
    // A copy of the state, for tests and for callers that do not paint.
    State snapshot() const;
    // Copies the series under its lock for painting: the ring into samples (whose storage is
    // reused) and the rest into series, whose samples then point into samples.
    void copyTo(std::vector<std::int64_t>& samples, drawer::CounterSeries& series) const;

    // Not owned. Told onEvent(this, kSampleStarted) on the adding thread. A listener removed
    // here is never called afterwards, not even by a notification already under way on another
    // thread: removal waits for it.
    void addListener(events::IEventListener* listener);
    void removeListener(events::IEventListener* listener);

    const char* getClassName() const override { return "s_gui_counter_CounterData"; }
    base::IObject* newInstance() const override { return thread::take<CounterData>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    template <class T>
    void assign(T State::*field, T value)
    {
        std::lock_guard guard(m_lock);
        m_state.*field = value;
    }

    mutable std::mutex m_lock;
    State m_state;
    // Held while listeners are told and while the list changes, never together with m_lock;
    // re-entrant, so a listener may add or remove listeners.
    std::recursive_mutex m_listenerLock;
    std::vector<events::IEventListener*> m_listeners;
};

}  // namespace s::gui::counter
