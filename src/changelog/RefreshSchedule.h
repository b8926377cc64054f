#pragma once

#include <chrono>
#include <cstdint>

namespace s::file::gui::dialogs::fileaccess {

// The period that stands for real time.
inline constexpr int kRealTimePeriod = 1;

// When the change session runs its refresh cycles, and how often the front-ends refresh their
// status line. A cycle runs only when something waits for it (records arrived) or is asked for at
// once (a new period, a clear, a filter or limit change, the end); with nothing to do the cycle
// thread sleeps without a deadline (the window's status line refreshes on the window's own timer,
// the console's on its output thread, at statusSpacingMilliseconds).
//
// Cycles are spaced: at real time (period 1) their starts by 16 ms, and after a cycle at least
// three times its own time passes before the next, so a burst of changes is shown a frame at a
// time and the cycles take at most a quarter of the time however large the list; at other
// periods by the period, but by at least 3000 ms while the window is hidden in the tray, for
// periods of a second and more. The status line refreshes every second at real time and with
// each cycle's period otherwise (the tray minimum again), and also with every cycle at periods
// other than real time.
//
// A flood at real time: when the records a cycle took in came at the flood rate or faster (the
// window's: its log's limit a second, more than the log can keep for a second, and
// kLeastFloodRate at least), the next cycle comes a second after it, as at the 1-second period,
// until a cycle finds them slower again. The pending queue,
// bound to the log's limit, then drops what the log would push out within that second before it
// becomes a row, so a flood costs per change what it costs at the 1-second period; a row made
// and pushed out unseen a few frames later is what a frame at a time cost before.
class RefreshSchedule {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kRealTimeSpacing{16};
    // Below this many records a second, a row for every one costs less than a hundredth of a
    // core: the list stays live however small its log.
    static constexpr std::uint64_t kLeastFloodRate = 5000;
    static constexpr std::chrono::milliseconds kRealTimeStatusPeriod{1000};

    // The loop's start: its first cycle ran then.
    explicit RefreshSchedule(Clock::time_point start);

    // Records a second from which a real-time cycle's arrivals are a flood; 0 (the start) for
    // none, for a reader that keeps every record.
    void setFloodRate(std::uint64_t perSecond) { m_floodRate = perSecond; }
    // A cycle ran from start to end and took in arrived records (every record taken from the
    // queue, kept or given back).
    void cycleRan(Clock::time_point start, Clock::time_point end, std::uint64_t arrived = 0);
    bool isFlooded() const { return m_flooded; }

    // The earliest the next cycle may run.
    Clock::time_point nextCycle(int period, bool inTray) const;

    // Whether a cycle at this period refreshes the status line too.
    static bool cycleRefreshesStatus(int period);

private:
    Clock::time_point m_lastCycle;
    Clock::duration m_lastCycleTook{};
    std::uint64_t m_floodRate = 0;
    bool m_flooded = false;
};

// The least time between the starts of two cycles, in milliseconds, before the last cycle's own
// time is counted: 16 at real time; the period below a second; the period, but at least 3000
// while the window is hidden in the tray, from a second on.
int cycleSpacingMilliseconds(int period, bool iconizedToTray);
// The time between two refreshes of the status line when no cycle refreshes it: a second at real
// time, else the cycle's spacing (at least 3000 in the tray either way, for a second and more).
int statusSpacingMilliseconds(int period, bool iconizedToTray);

}  // namespace s::file::gui::dialogs::fileaccess
