#pragma once

#include <string_view>

// The records other threads hand a window with its private messages; they stay valid until the
// send returns.
namespace s::gui::win {

struct TimerRequest {
    int id = 0;
    int milliseconds = 0;
};

// The window's own timers for the timer listeners use native ids from here (id + base), below
// the components' timers.
inline constexpr int kListenerTimerBase = 10000;
inline constexpr int kMaxListenerTimerId = 1'000'000'000;

}  // namespace s::gui::win
