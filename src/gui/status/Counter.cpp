/*
 * A Box that graphs two CounterData series through the skin's counter drawer. It listens to both
 * series and turns each kSampleStarted, which arrives on an adding thread, into at most one posted
 * redraw message to its window. paint clears that pending flag and then copies each series under
 * its own lock into reused buffers before handing them to the drawer. The target window id is
 * stored atomically on attach and zeroed on detach, so posting stops once the counter leaves its
 * window. makeCounter inserts an inner content box, and add forwards children into it.
 */
#include "gui/status/Counter.h"

#include "gui/component/BoxLayout.h"
#include "gui/component/PrivateMessages.h"
#include "gui/component/Window.h"

#include <algorithm>

namespace s::gui::win {

Counter::Counter()
{
    // Listens from construction on. reset has to listen again because resetting a series drops its
    // listeners.
    m_first.addListener(this);
    m_second.addListener(this);
}

Counter::~Counter()
{
    // Stops notifications before the series members are destroyed.
    m_first.removeListener(this);
    m_second.removeListener(this);
}

void Counter::reset()
{
    // The series stay the counter's; their reset forgets the listeners and waits for a
    // notification under way on an adding thread, so listen again afterwards.
    m_first.reset();
    m_second.reset();
    m_first.addListener(this);
    m_second.addListener(this);
    m_content = nullptr;
    Box::reset();
    m_drawer.reset();
    m_showSecond = false;
    m_displayKind = 0;
    m_swapColours = false;
    m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
    m_repaintWindow = 0;
    m_repaintPosted = false;
}

void Counter::add(IComponent* child)
{
    // Until makeCounter sets the content box, children go into the counter itself.
    if (m_content != nullptr)
        m_content->add(child);
    else
        Box::add(child);
}

void Counter::setShowSecondSeries(bool on)
{
    m_showSecond = on;
    redraw();
}

void Counter::setDisplayKind(int kind)
{
    m_displayKind = kind;
    redraw();
}

void Counter::setInsets(int left, int top, int right, int bottom)
{
    // Negative insets are treated as 0.
    m_insetLeft = std::max(0, left);
    m_insetTop = std::max(0, top);
    m_insetRight = std::max(0, right);
    m_insetBottom = std::max(0, bottom);
    redraw();
}

void Counter::toggleSwapColours()
{
    m_swapColours = !m_swapColours;
    redraw();
}

void Counter::setDrawer(drawer::ICounterDrawer* drawer, bool owned)
{
    // Redraws only when choose reports a change of drawer.
    if (m_drawer.choose(drawer, owned, windowSkin()))
        drawersChanged();
}

void Counter::attachedToWindow()
{
    Box::attachedToWindow();
    m_repaintPosted = false;
    // 0 means no window. onEvent then posts nothing.
    m_repaintWindow = getWindow() != nullptr ? getWindow()->getWindowId() : 0;
}

void Counter::detachingFromWindow()
{
    m_repaintWindow = 0;
    Box::detachingFromWindow();
}

int Counter::onEvent(base::IObject* source, int code)
{
    // Events from anything other than the two series, or with any other code, go to Box.
    const bool series = source == static_cast<base::IObject*>(&m_first) || source == static_cast<base::IObject*>(&m_second);
    if (!series || code != counter::CounterData::kSampleStarted)
        return Box::onEvent(source, code);
    // On the adding thread: one repaint request at a time, posted to the window's thread.
    const platform::WindowId window = m_repaintWindow.load();
    // exchange returns the previous flag, so only the first sample after a paint posts. Later
    // samples see true and skip until paint clears it. With no window, the flag is left untouched.
    if (window != 0 && !m_repaintPosted.exchange(true))
        platform::postMessage(window, msg::kRedrawComponent, reinterpret_cast<platform::WParam>(this), 0);
    return 0;
}

void Counter::paint(cairo_t* cr)
{
    // Cleared before painting, so a sample that arrives during this paint posts another repaint.
    m_repaintPosted = false;
    Box::paint(cr);
    // The insets are scaled to pixels and taken from each side. A negative or empty result skips
    // the graph.
    const platform::Rect area{scaled(m_insetLeft), scaled(m_insetTop), getWidth() - scaled(m_insetRight),
                              getHeight() - scaled(m_insetBottom)};
    if (area.isEmpty())
        return;
    // Each series under its own lock, one after the other; painting holds none.
    drawer::CounterSeries first;
    drawer::CounterSeries second;
    m_first.copyTo(m_firstSamples, first);
    // The second series is copied only when shown. Otherwise the drawer gets null for it.
    if (m_showSecond)
        m_second.copyTo(m_secondSamples, second);
    m_drawer.get().paintGraph(cr, area,
                              drawer::CounterGraph{m_displayKind, &first, m_showSecond ? &second : nullptr, m_swapColours});
}

Counter* makeCounter(int percentWidth, int percentHeight)
{
    Counter* counter = thread::take<Counter>();
    counter->m_content = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    // Box::add is called directly because Counter::add would now forward the content box into
    // itself.
    counter->Box::add(counter->m_content);
    // A negative percentage leaves that dimension as the pool default.
    if (percentWidth >= 0)
        counter->setPercentWidth(percentWidth, false);
    if (percentHeight >= 0)
        counter->setPercentHeight(percentHeight, false);
    return counter;
}

}  // namespace s::gui::win
