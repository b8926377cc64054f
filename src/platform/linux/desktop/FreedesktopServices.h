#pragma once

#include "platform/DesktopServices.h"

#include <memory>
#include <string>

namespace s::platform {

class DesktopBus;

// The desktop services of a freedesktop session: the panel's item or the window system's tray,
// the file manager and the save dialog over the session bus (on the bus's own thread), XDG
// autostart entries, xdg-open, and the XDG user folders.
class FreedesktopServices final : public DesktopServices {
public:
    // bus: the session's bus, or null for a desktop without one.
    FreedesktopServices(std::unique_ptr<DesktopBus> bus, std::string applicationId);
    ~FreedesktopServices() override;

    std::unique_ptr<TrayIcon> createTrayIcon(NativeWindow& owner, unsigned message) override;
    void showItemsInFileManager(const std::vector<std::string>& paths, const std::string& startupId,
                                std::function<void(bool shown)> done) override;
    void askSaveFile(const SaveFileRequest& request, std::function<void(SaveFileAnswer)> done) override;
    bool hasAutostartEntry(std::string_view name) const override;
    FileResult writeAutostartEntry(std::string_view name, const AutostartEntry& entry) override;
    FileResult removeAutostartEntry(std::string_view name) override;
    bool openWithDesktop(const std::string& target, OpenedCallback opened) override;
    bool openWebPage(const std::string& address, OpenedCallback opened) override;
    std::string documentsFolder() const override;

private:
    std::unique_ptr<DesktopBus> m_bus;
    std::string m_applicationId;
};

}  // namespace s::platform
