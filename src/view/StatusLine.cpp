#include "view/StatusLine.h"

#include "counters/DiskFigureTexts.h"
#include "gui/component/Box.h"
#include "gui/component/Window.h"
#include "gui/status/Counter.h"
#include "gui/status/CounterData.h"
#include "gui/widgets/Label.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "view/ViewSettings.h"

#include <utility>

namespace s::file::gui::dialogs::fileaccess {

namespace counter = ::s::system::counter;

StatusLine::StatusLine(Widgets widgets, Sources sources, lang::Localizer& localizer)
    : m_widgets(widgets),
      m_sources(std::move(sources)),
      m_localizer(localizer),
      m_period(kDefaultRefreshPeriod)
{
}

bool StatusLine::isIconizedToTray() const
{
    return m_inTray;
}

bool StatusLine::collect(bool forEvent)
{
    std::int64_t busy = 0;
    std::int64_t read = 0;
    std::int64_t write = 0;
    if (m_sources.diskFigures)
        m_sources.diskFigures(busy, read, write);
    Texts texts{busy, counter::rateLabelText(read), counter::rateLabelText(write),
                m_sources.losses ? m_sources.losses() : std::vector<DriveLosses>()};
    std::lock_guard hold(m_lock);
    m_texts = std::move(texts);
    // A window that does not take its events keeps the graph's ring of samples at most.
    if (m_samples.size() < kMostWaitingSamples)
        m_samples.push_back({read + write, write});
    if (!forEvent)
        return false;
    const bool post = !m_posted;
    m_posted = true;
    return post;
}

void StatusLine::refreshStatus()
{
    // One event at a time: a later refresh finds its texts taken by the event under way.
    if (collect(true) && (m_widgets.window == nullptr || !m_widgets.window->postEvent(kUpdateEvent))) {
        std::lock_guard hold(m_lock);
        m_posted = false;
    }
}

void StatusLine::setPeriod(int period)
{
    m_period = period;
    if (m_refreshing)
        armTimer(false);
}

void StatusLine::startRefreshing()
{
    m_refreshing = true;
    armTimer(true);
}

void StatusLine::stopRefreshing()
{
    m_refreshing = false;
    // Carried out on the window's thread, after any refresh under way there.
    if (m_widgets.window != nullptr)
        m_widgets.window->stopTimer(kTimerId);
    m_timerSpacing = 0;
}

void StatusLine::armTimer(bool restart)
{
    const int spacing = statusSpacingMilliseconds(m_period, m_inTray);
    if (m_widgets.window == nullptr || (!restart && spacing == m_timerSpacing))
        return;
    // Without the timer the status line still refreshes with the session's cycles.
    m_timerSpacing = m_widgets.window->startTimer(kTimerId, spacing) ? spacing : 0;
}

void StatusLine::readTrayState()
{
    // The window's state is read on its own thread; the session's cycles read the copy.
    m_inTray = m_sources.iconizedToTray && m_sources.iconizedToTray();
}

void StatusLine::followWindowState()
{
    readTrayState();
    if (m_refreshing)
        armTimer(false);
}

void StatusLine::show(::s::gui::win::Label* label, const std::string& text,
                      std::initializer_list<::s::gui::win::Box*> boxes)
{
    if (label == nullptr)
        return;
    const int width = label->getPreferredWidth();
    const int height = label->getPreferredHeight();
    if (!label->setText(text) || (label->getPreferredWidth() == width && label->getPreferredHeight() == height))
        return;
    for (::s::gui::win::Box* box : boxes) {
        if (box != nullptr)
            box->relayout();
    }
}

bool StatusLine::takeEvent()
{
    ::s::gui::win::Window* window = m_widgets.window;
    if (window == nullptr || window->getEventName() != kUpdateEvent)
        return false;
    readTrayState();
    showCollected(true);
    // The next timed refresh comes a whole spacing after this one.
    if (m_refreshing)
        armTimer(true);
    return true;
}

bool StatusLine::takeTimer()
{
    ::s::gui::win::Window* window = m_widgets.window;
    if (window == nullptr || window->getTimerId() != kTimerId)
        return false;
    window->setTimerHandled();
    if (!m_refreshing)
        return true;
    readTrayState();
    collect(false);
    showCollected(false);
    armTimer(false);
    return true;
}

void StatusLine::showCollected(bool eventTaken)
{
    {
        std::lock_guard hold(m_lock);
        if (eventTaken)
            m_posted = false;
        m_shown = m_texts;
        m_taken.swap(m_samples);
        m_samples.clear();
    }
    show(m_widgets.busy, counter::diskBusyText(m_localizer.getText(lang::text::kStatusDiskBusy), m_shown.busy),
         {m_widgets.busyBox, m_widgets.bar});
    // The rates' labels keep the room of their boxes.
    show(m_widgets.read, m_shown.read, {});
    show(m_widgets.write, m_shown.write, {});
    // Empty while nothing was lost, which takes no room (and takes no focus nor clicks).
    if (::s::gui::win::Label* losses = m_widgets.losses) {
        const std::string text = lossLabelText(m_shown.losses, m_localizer);
        if (losses->isLink() != !text.empty())
            losses->setLink(!text.empty());
        show(losses, text, {m_widgets.bar});
    }
    if (m_widgets.graph != nullptr) {
        for (const Sample& sample : m_taken) {
            m_widgets.graph->getFirstSeries()->addValue(sample.total);
            m_widgets.graph->getSecondSeries()->addValue(sample.written);
        }
    }
    m_taken.clear();
}

}  // namespace s::file::gui::dialogs::fileaccess
