#pragma once

#include <chrono>
#include <optional>

namespace s::base {

// Whether the reader of a queue has stalled: something waited for it and it has taken nothing for
// the stall time. The time runs from the moment something was queued for a reader that was owed
// nothing, and again from whatever it takes. A queue may hold its input back while its reader is
// taking, however slowly, and drop only once the reader has stalled.
class ReaderStall {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kDefaultStallTime = std::chrono::seconds(2);

    explicit ReaderStall(Clock::duration stallTime = kDefaultStallTime) : m_stallTime(stallTime) {}

    // Something was queued for a reader that was owed nothing.
    void startOwing(Clock::time_point now) { m_lastProgress = now; }
    // The reader took something.
    void tookSome(Clock::time_point now)
    {
        m_lastProgress = now;
        m_stalled = false;
    }
    // Judges the reader, which is owed something or not; true when it stalls now.
    bool check(bool owed, Clock::time_point now)
    {
        if (m_stalled || !owed || now - m_lastProgress < m_stallTime)
            return false;
        m_stalled = true;
        return true;
    }
    bool stalled() const { return m_stalled; }
    // When check has something to decide, if ever.
    std::optional<Clock::time_point> deadline(bool owed) const
    {
        if (m_stalled || !owed)
            return std::nullopt;
        return m_lastProgress + m_stallTime;
    }

private:
    Clock::duration m_stallTime;
    Clock::time_point m_lastProgress{};
    bool m_stalled = false;
};

}  // namespace s::base
