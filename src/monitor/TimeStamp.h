#pragma once

#include <cstdint>

namespace s::monitor {

// What the next stamp is decided from: the last stamp given and the clock reading it was
// given at.
struct StampState {
    std::int64_t lastStamp = 0;
    std::int64_t lastReading = 0;
    // How many stamps before the last one had its millisecond.
    std::uint32_t lastTie = 0;
};

// A stamp, and its place among the stamps of the same millisecond in the order they were taken
// (0 for the first): a burst faster than one record per millisecond shares milliseconds, and the
// tie keeps the order the changes came in.
struct TimeStamp {
    std::int64_t milliseconds = 0;
    std::uint32_t tie = 0;
};
// Ties past this many share it (more records than a millisecond could ever bring).
inline constexpr std::uint32_t kMostTies = (1u << 20) - 1;

// The stamp of a record made when the clock reads `now`, advancing state: `now` itself when it
// is later than the last stamp, or when the clock went back by more than 5000 ms since the last
// reading (it was set back for good); otherwise last stamp + 1, so that stamps keep increasing
// through bursts, but never more than 1000 ms ahead of the clock: a burst faster than one record
// per millisecond shares that last millisecond (the log keeps the records' order), and a clock
// set back by up to 5000 ms is followed 1000 ms ahead. The step back is measured between clock
// readings, not against the stamps, so a long burst never makes them jump back. state.lastTie
// counts the stamps that repeat a millisecond (up to kMostTies), 0 for a new one.
std::int64_t nextTimeStamp(std::int64_t now, StampState& state);

// Stamps the present moment of the system clock against the process's stamp state, with its
// tie. Safe to call from several threads: stamps and ties follow the order of the calls.
TimeStamp takeTimeStamp();

}  // namespace s::monitor
