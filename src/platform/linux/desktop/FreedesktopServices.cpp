/*
 * Implements DesktopServices for a freedesktop session by forwarding each request to a free
 * platform function. It owns the optional bus and the application id. Requests that need the bus
 * answer at once, on the caller's thread, when there is none. The other requests never touch the
 * bus.
 */
#include "platform/linux/desktop/FreedesktopServices.h"

#include "platform/linux/Launch.h"
#include "platform/linux/UserFolders.h"
#include "platform/linux/desktop/Autostart.h"
#include "platform/linux/desktop/DesktopBus.h"
#include "platform/linux/desktop/DesktopTrayIcon.h"
#include "platform/linux/desktop/FileManager.h"
#include "platform/linux/desktop/SaveFileDialog.h"

namespace s::platform {

FreedesktopServices::FreedesktopServices(std::unique_ptr<DesktopBus> bus, std::string applicationId)
    : m_bus(std::move(bus)), m_applicationId(std::move(applicationId))
{
}

// Defined here, where DesktopBus is complete, because destroying the unique_ptr member needs the
// full type and the header only declares it.
FreedesktopServices::~FreedesktopServices() = default;

std::unique_ptr<TrayIcon> FreedesktopServices::createTrayIcon(NativeWindow& owner, unsigned message)
{
    // With a null bus, create can rely only on the window system's tray, and returns null when
    // that is missing too.
    return DesktopTrayIcon::create(m_bus.get(), m_applicationId, owner, message);
}

void FreedesktopServices::showItemsInFileManager(const std::vector<std::string>& paths, const std::string& startupId,
                                                 std::function<void(bool shown)> done)
{
    // Without a bus, done runs synchronously here on the caller's thread; with one, it runs later
    // on the bus thread.
    if (m_bus == nullptr) {
        if (done)
            done(false);
        return;
    }
    platform::showItemsInFileManager(*m_bus, paths, startupId, std::move(done));
}

void FreedesktopServices::askSaveFile(const SaveFileRequest& request, std::function<void(SaveFileAnswer)> done)
{
    if (m_bus == nullptr) {
        // A value-initialized answer stands for "no bus".
        if (done)
            done({});
        return;
    }
    platform::askSaveFile(*m_bus, request, std::move(done));
}

bool FreedesktopServices::hasAutostartEntry(std::string_view name) const
{
    return autostartEntryExists(name);
}

FileResult FreedesktopServices::writeAutostartEntry(std::string_view name, const AutostartEntry& entry)
{
    return platform::writeAutostartEntry(name, entry);
}

FileResult FreedesktopServices::removeAutostartEntry(std::string_view name)
{
    return platform::removeAutostartEntry(name);
}

bool FreedesktopServices::openWithDesktop(const std::string& target, OpenedCallback opened)
{
    return platform::openWithDesktop(target, std::move(opened));
}

bool FreedesktopServices::openWebPage(const std::string& address, OpenedCallback opened)
{
    return platform::openWebPage(address, std::move(opened));
}

std::string FreedesktopServices::documentsFolder() const
{
    return platform::documentsFolder();
}

std::unique_ptr<DesktopServices> openDesktopServices(const std::string& applicationId)
{
    // open may return null when no bus thread could be made; the services then run as on a desktop
    // without a bus.
    return std::make_unique<FreedesktopServices>(DesktopBus::open(), applicationId);
}

}  // namespace s::platform
