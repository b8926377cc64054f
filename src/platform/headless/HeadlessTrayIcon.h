#pragma once

#include "platform/TrayIcon.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <functional>

namespace s::platform::headless {

// A tray icon on the headless desktop: what it shows is kept for the tests (trayIcons()), and
// its window hears when the desktop's tray comes or goes (setTrayAvailable).
class HeadlessTrayIcon final : public TrayIcon {
public:
    HeadlessTrayIcon(HeadlessWindowSystem& system, WindowId owner, unsigned message);
    ~HeadlessTrayIcon() override;

    void setIcons(const std::vector<Icon>& icons) override;
    void setTitle(const std::string& title) override;
    void show(bool on) override;
    bool hasTray() const override { return m_system.isTrayAvailable(); }
    unsigned message() const { return m_message; }

private:
    void change(const std::function<void(HeadlessWindowSystem::TrayIconState&)>& edit);

    HeadlessWindowSystem& m_system;
    unsigned m_message;
};

}  // namespace s::platform::headless
