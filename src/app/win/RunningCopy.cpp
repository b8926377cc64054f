#include "app/win/RunningCopy.h"

#include "platform/Messages.h"

namespace s::app::win {

RunningCopy::~RunningCopy()
{
    // The display ends the window (and with its connection the claim) before this goes.
    m_display.reset();
}

std::uint32_t RunningCopy::requestDigest(const std::vector<std::string>& watchFolders)
{
    if (watchFolders.empty())
        return 0;
    // FNV-1a over the folders, each ended by a NUL (which no path holds).
    std::uint32_t digest = 2166136261u;
    for (const std::string& folder : watchFolders) {
        for (const char c : folder) {
            digest ^= static_cast<unsigned char>(c);
            digest *= 16777619u;
        }
        digest *= 16777619u;
    }
    return digest != 0 ? digest : 1;
}

RunningCopy::Outcome RunningCopy::claimOrHandOver(platform::IWindowSystem& system, std::uint32_t userTime,
                                                  std::uint32_t request, std::string* error)
{
    m_request = request;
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
    if (m_display->sendToProcessWindow(holder, kHandOver, kHandOverTimeoutMs, userTime, request))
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
        pass(m_pendingTime, m_pendingRequest);
    }
}

void RunningCopy::pass(std::uint32_t userTime, std::uint32_t request)
{
    // A send: while the main window is hung the second copy hears nothing and starts itself.
    platform::sendMessage(m_target, kHandOver, static_cast<platform::WParam>(userTime), 0);
    if (request != m_request && m_otherRequest)
        m_otherRequest();
}

platform::LResult RunningCopy::windowProc(platform::NativeWindow& window, unsigned code, platform::WParam wParam,
                                          platform::LParam lParam)
{
    if (code != kHandOver)
        return window.defaultProc(code, wParam, lParam);
    const auto userTime = static_cast<std::uint32_t>(wParam);
    const auto request = static_cast<std::uint32_t>(lParam);
    if (m_target != 0) {
        pass(userTime, request);
    } else {
        // The main window is still being made: it comes forward once it is there (and the last
        // start's request is the one answered).
        m_pending = true;
        m_pendingTime = userTime;
        m_pendingRequest = request;
    }
    return 1;
}

}  // namespace s::app::win
