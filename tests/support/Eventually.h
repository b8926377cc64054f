#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace s::testing {

// Asks every 10 ms until the condition holds or the seconds have passed (the machine may be
// busy with other tests); the condition's last answer.
inline bool eventually(const std::function<bool()>& condition, int seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace s::testing
