#include "view/StatusLine.h"

#include "counters/DiskFigureTexts.h"
#include "gui/component/Box.h"
#include "gui/component/Window.h"
#include "gui/status/Counter.h"
#include "gui/status/CounterData.h"
#include "gui/widgets/Label.h"

#include <chrono>

namespace s::file::gui::dialogs::fileaccess {

namespace counter = ::s::system::counter;

StatusLine::StatusLine(Widgets widgets, Sources sources, std::string diskBusyCaption, lang::Localizer& localizer)
    : m_widgets(widgets), m_sources(std::move(sources)), m_caption(std::move(diskBusyCaption)), m_localizer(localizer)
{
}

bool StatusLine::isIconizedToTray() const
{
    return m_inTray;
}

void StatusLine::refreshStatus()
{
    std::int64_t busy = 0;
    std::int64_t read = 0;
    std::int64_t write = 0;
    if (m_sources.diskFigures)
        m_sources.diskFigures(busy, read, write);

    m_busyText = counter::diskBusyText(m_caption, busy);
    m_losses = m_sources.losses ? m_sources.losses() : std::vector<DriveLosses>();
    if (m_widgets.window != nullptr) {
        const auto start = std::chrono::steady_clock::now();
        m_widgets.window->sendEvent(kUpdateEvent, m_busyText);
        const std::int64_t waited =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        if (waited > m_longestWait)
            m_longestWait = waited;
    }

    if (m_widgets.graph != nullptr) {
        m_widgets.graph->getFirstSeries()->addValue(read + write);
        m_widgets.graph->getSecondSeries()->addValue(write);
    }
    m_readText = counter::rateLabelText(read);
    m_writeText = counter::rateLabelText(write);
    if (m_widgets.read != nullptr)
        m_widgets.read->setText(m_readText);
    if (m_widgets.write != nullptr)
        m_widgets.write->setText(m_writeText);
}

bool StatusLine::takeEvent()
{
    ::s::gui::win::Window* window = m_widgets.window;
    if (window == nullptr || window->getEventName() != kUpdateEvent)
        return false;
    // The window's state is read on its own thread; the task reads the copy after the send.
    m_inTray = m_sources.iconizedToTray && m_sources.iconizedToTray();
    if (m_widgets.busy != nullptr && m_widgets.busy->setText(window->getEventValue1().text())) {
        if (m_widgets.busyBox != nullptr)
            m_widgets.busyBox->relayout();
        if (m_widgets.bar != nullptr)
            m_widgets.bar->relayout();
    }
    // Empty while nothing was lost, which takes no room (and takes no focus nor clicks).
    if (::s::gui::win::Label* losses = m_widgets.losses) {
        const std::string text = lossLabelText(m_losses, m_localizer);
        if (losses->isLink() != !text.empty())
            losses->setLink(!text.empty());
        if (losses->setText(text) && m_widgets.bar != nullptr)
            m_widgets.bar->relayout();
    }
    return true;
}

}  // namespace s::file::gui::dialogs::fileaccess
