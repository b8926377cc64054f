/*
 * Picks the wait after a refresh cycle from the period and the tray state.
 */
#include "view/RefreshWait.h"

#include "view/ViewSettings.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

int cycleWaitMilliseconds(int period, bool iconizedToTray)
{
    constexpr int kTrayMinimum = 3000;
    constexpr int kRealTimeWait = 100;
    // In the tray, 2000 waits 3000 and 5000 waits 5000.
    if (period >= 1000)
        return iconizedToTray ? std::max(period, kTrayMinimum) : period;
    if (period <= kRealTimePeriod)
        return kRealTimeWait;
    return period;
}

}  // namespace s::file::gui::dialogs::fileaccess
