#pragma once

#include "gui/component/Box.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/ICounterDrawer.h"
#include "gui/status/CounterData.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace s::gui::win {

// A small bar graph of one or two series of samples, painted by the skin's counter drawer into
// its rectangle less its insets. The series belong to the counter for its whole life; values are
// added to them from any thread, and a new sample asks the counter's window, on its own thread,
// to repaint it (never painted on the adding thread). Points no child covers fall through.
class Counter final : public Box {
public:
    static constexpr int kPoolCapacity = 1000;

    Counter();
    ~Counter() override;

    counter::CounterData* getFirstSeries() { return &m_first; }
    counter::CounterData* getSecondSeries() { return &m_second; }
    void setShowSecondSeries(bool on);
    // 0 columns from the bottom, 1 a level bar of the newest sample, 2 columns centred.
    void setDisplayKind(int kind);
    void setInsets(int left, int top, int right, int bottom);
    void toggleSwapColours();
    void setDrawer(drawer::ICounterDrawer* drawer, bool owned);
    // Into the content box.
    void add(IComponent* child) override;

    int onEvent(base::IObject* source, int code) override;
    void paint(cairo_t* cr) override;
    void attachedToWindow() override;
    void detachingFromWindow() override;

    const char* getClassName() const override { return "s_gui_win_Counter"; }
    base::IObject* newInstance() const override { return thread::take<Counter>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    bool takeDrawers(const drawer::ISkin* skin) override { return m_drawer.follow(skin); }
    void drawersChanged() override { redraw(); }

private:
    friend Counter* makeCounter(int percentWidth, int percentHeight);

    counter::CounterData m_first;
    counter::CounterData m_second;
    Box* m_content = nullptr;
    bool m_showSecond = false;
    int m_displayKind = 0;
    bool m_swapColours = false;
    int m_insetLeft = 0;
    int m_insetTop = 0;
    int m_insetRight = 0;
    int m_insetBottom = 0;
    drawer::DrawerSlot<drawer::ICounterDrawer> m_drawer;
    // The series as last copied for painting, kept so that painting allocates nothing.
    std::vector<std::int64_t> m_firstSamples;
    std::vector<std::int64_t> m_secondSamples;
    // Where a repaint is asked for from the adding thread, and whether one is under way.
    std::atomic<platform::WindowId> m_repaintWindow{0};
    std::atomic<bool> m_repaintPosted{false};
};

// A counter with a content box (a column aligned left and top); each percentage applies when 0 or
// more.
Counter* makeCounter(int percentWidth, int percentHeight);

}  // namespace s::gui::win
