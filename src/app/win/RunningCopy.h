#pragma once

#include "platform/Display.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace s::app::win {

// The program's place as the one running copy on its display: a claim held by a hidden window of
// the start-up thread, whose wait serves it. A second copy finds the holder, hands over (the
// hand-over message 1027 with the user's time stamp and the digest of what it was asked to
// watch) and ends; the holder passes the hand-over on to the main window, which comes forward,
// and tells its owner when the second start asked to watch something else. A holder that does
// not answer in time is taken over, so a hung copy cannot keep the program from starting.
class RunningCopy final : public platform::IWindowProc {
public:
    static constexpr unsigned kHandOver = 1027;
    static constexpr int kHandOverTimeoutMs = 3000;
    enum class Outcome { Claimed, HandedOver, NoDisplay };

    RunningCopy() = default;
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // What a start was asked to watch, as a number another copy can compare: 0 for the fixed
    // drives (no --watch), else a digest of the folders as the watch list gives them (never 0).
    static std::uint32_t requestDigest(const std::vector<std::string>& watchFolders);

    // Opens the calling thread's display and claims the place, or hands over to the copy that
    // holds it. userTime: the launcher's time of the start (0: now); request: requestDigest of
    // this start.
    Outcome claimOrHandOver(platform::IWindowSystem& system, std::uint32_t userTime, std::uint32_t request,
                            std::string* error);
    // Where hand-overs go from now on; one that came before is passed on at once.
    void forwardTo(platform::WindowId window);
    // Runs on the start-up thread after a hand-over from a start that asked to watch something
    // other than this copy's request is passed on (so it must not wait for the main window).
    void onOtherRequest(std::function<void()> told) { m_otherRequest = std::move(told); }
    // The start-up thread's display (null before claimOrHandOver or without a display).
    platform::Display* display() const { return m_display.get(); }
    // The hidden window that holds the claim; a message posted to it from any thread ends a wait
    // of the start-up thread's loop (0 before the claim).
    platform::WindowId windowId() const;

    platform::LResult windowProc(platform::NativeWindow& window, unsigned code, platform::WParam wParam,
                                 platform::LParam lParam) override;

private:
    void pass(std::uint32_t userTime, std::uint32_t request);

    std::unique_ptr<platform::Display> m_display;
    platform::NativeWindow* m_window = nullptr;
    platform::WindowId m_target = 0;
    bool m_pending = false;
    std::uint32_t m_pendingTime = 0;
    std::uint32_t m_pendingRequest = 0;
    std::uint32_t m_request = 0;
    std::function<void()> m_otherRequest;
};

}  // namespace s::app::win
