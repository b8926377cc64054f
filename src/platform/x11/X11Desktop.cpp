// The desktop: its monitors, their work areas, and the settings the desktop shares (DPI,
// double-click time and distance, drag threshold).
#include "platform/x11/X11Display.h"

#include "platform/window/Monitors.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Properties.h"
#include "platform/x11/XSettings.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace s::platform::x11 {

void X11Display::readMonitors()
{
    m_monitors.clear();
    int count = 0;
    XRRMonitorInfo* monitors = m_randrEvent >= 0 ? XRRGetMonitors(m_x, m_root, True, &count) : nullptr;
    for (int i = 0; i < count; ++i)
        m_monitors.push_back(Rect::fromSize(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height));
    if (monitors != nullptr)
        XRRFreeMonitors(monitors);
    if (m_monitors.empty())
        m_monitors.push_back(Rect::fromSize(0, 0, DisplayWidth(m_x, m_screen), DisplayHeight(m_x, m_screen)));

    m_workArea = Rect{};
    const std::vector<long> desktop = cardinals(m_x, m_root, m_atoms.netCurrentDesktop, XA_CARDINAL);
    const std::vector<long> areas = cardinals(m_x, m_root, m_atoms.netWorkArea, XA_CARDINAL);
    const std::size_t index = desktop.empty() ? 0 : static_cast<std::size_t>(std::max(0L, desktop[0]));
    if (areas.size() >= 4 * (index + 1)) {
        const long* a = &areas[4 * index];
        m_workArea = Rect::fromSize(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                                    static_cast<int>(a[3]));
    }
}

void X11Display::readDesktop()
{
    // The DPI: the settings manager's Xft/DPI, then Xft.dpi of the resource database (what the
    // desktop's fonts are set up with where no settings manager runs), then the screen's
    // physical size when it is plausible (servers often invent it), else 96.
    double resourceDpi = 0;
    if (const char* resources = XResourceManagerString(m_x)) {
        XrmDatabase db = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value{};
        if (db != nullptr && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
            const double dpi = std::atof(value.addr);
            if (dpi >= 48 && dpi <= 960)
                resourceDpi = dpi;
        }
        if (db != nullptr)
            XrmDestroyDatabase(db);
    }
    int settingsDpi = 0;
    if (const ::Window owner = XGetSelectionOwner(m_x, m_atoms.xsettingsSelection); owner != 0) {
        ErrorTrap trap(m_x);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_x, owner, m_atoms.xsettingsSettings, 0, 65536, False, m_atoms.xsettingsSettings, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            const XSettings settings = parseXSettings(data, format == 8 ? count : 0);
            XFree(data);
            const auto take = [&](const char* key, int low, int high, int* into) {
                auto found = settings.integers.find(key);
                if (found != settings.integers.end() && found->second >= low && found->second <= high)
                    *into = found->second;
            };
            take("Net/DoubleClickTime", 50, 5000, &m_doubleClickTime);
            take("Net/DoubleClickDistance", 0, 100, &m_doubleClickDistance);
            take("Net/DndDragThreshold", 0, 100, &m_dragThreshold);
            take("Xft/DPI", 48 * 1024, 960 * 1024, &settingsDpi);
            if (const auto theme = settings.texts.find("Net/IconThemeName"); theme != settings.texts.end())
                m_iconThemeName = theme->second;
        }
    }
    const int millimetres = DisplayWidthMM(m_x, m_screen);
    // Millimetres are whole numbers: the DPI they give is only good to the nearest dot.
    const double physicalDpi = millimetres > 0 ? std::round(DisplayWidth(m_x, m_screen) * 25.4 / millimetres) : 0;
    if (settingsDpi > 0)
        m_dpi = settingsDpi / 1024.0;
    else if (resourceDpi > 0)
        m_dpi = resourceDpi;
    else if (physicalDpi >= 72 && physicalDpi <= 480)
        m_dpi = physicalDpi;
    else
        m_dpi = 96.0;
}

Rect X11Display::virtualScreen() const
{
    Rect all;
    for (const Rect& m : m_monitors)
        all = all.unite(m);
    return all;
}

Rect X11Display::monitorArea(const Rect& rect) const
{
    return m_monitors[monitorHolding(m_monitors, rect)];
}

Rect X11Display::workArea(const Rect& rect) const
{
    const Rect monitor = monitorArea(rect);
    // The desktop's work area spans all monitors; its part on this monitor is this monitor's.
    const Rect work = m_workArea.isEmpty() ? monitor : monitor.intersect(m_workArea);
    return work.isEmpty() ? monitor : work;
}

}  // namespace s::platform::x11
