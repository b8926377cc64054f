#pragma once

#include <string_view>

// The records other threads hand a window with its private messages; they stay valid until the
// send returns.
namespace s::gui::win {

struct HotKeyRequest {
    unsigned modifiers = 0;  // MOD_*
    int virtualKey = 0;
    std::string_view name;
    std::string_view report;  // shown when the key is taken elsewhere; empty: nothing shown
};

struct TimerRequest {
    int id = 0;
    int milliseconds = 0;
};

// The window's own timers for the timer listeners use native ids from here (id + base), below
// the components' timers.
inline constexpr int kListenerTimerBase = 10000;
inline constexpr int kMaxListenerTimerId = 1'000'000'000;

}  // namespace s::gui::win
