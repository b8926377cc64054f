#include "app/win/RunningCopy.h"

#include "platform/Messages.h"

namespace s::app::win {

RunningCopy::~RunningCopy()
{
    // The display ends the window (and with its connection the claim) before this goes.
    m_display.reset();
}

RunningCopy::Outcome RunningCopy::claimOrHandOver(platform::IWindowSystem& system, std::uint32_t userTime,
                                                  std::string* error)
{
    m_display = system.openDisplay(error);
    if (m_display == nullptr)
        return Outcome::NoDisplay;
    platform::WindowParams params;
    params.showInTaskbar = false;
    m_window = m_display->createWindow(params, this);
    if (m_window == nullptr) {
        if (error != nullptr)
            *error = "the window system refused a window";
        return Outcome::NoDisplay;
    }
    platform::acceptFromOtherProcesses(kHandOver);
    const platform::ForeignWindow holder = m_display->claimRunningCopy(*m_window, false);
    if (holder == 0)
        return Outcome::Claimed;
    if (m_display->sendToProcessWindow(holder, kHandOver, kHandOverTimeoutMs, userTime))
        return Outcome::HandedOver;
    m_display->claimRunningCopy(*m_window, true);
    return Outcome::Claimed;
}

platform::WindowId RunningCopy::windowId() const
{
    return m_window != nullptr ? m_window->id() : 0;
}

void RunningCopy::forwardTo(platform::WindowId window)
{
    m_target = window;
    if (m_pending && m_target != 0) {
        m_pending = false;
        pass(m_pendingTime);
    }
}

void RunningCopy::pass(std::uint32_t userTime)
{
    // A send: while the main window is hung the second copy hears nothing and starts itself.
    platform::sendMessage(m_target, kHandOver, static_cast<platform::WParam>(userTime), 0);
}

platform::LResult RunningCopy::windowProc(platform::NativeWindow& window, unsigned code, platform::WParam wParam,
                                          platform::LParam lParam)
{
    if (code != kHandOver)
        return window.defaultProc(code, wParam, lParam);
    const auto userTime = static_cast<std::uint32_t>(wParam);
    if (m_target != 0) {
        pass(userTime);
    } else {
        // The main window is still being made: it comes forward once it is there.
        m_pending = true;
        m_pendingTime = userTime;
    }
    return 1;
}

}  // namespace s::app::win
