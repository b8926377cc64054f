#pragma once

#include "foundation/ClassPool.h"
#include "gui/component/Component.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/IScrollBarDrawer.h"
#include "gui/listbox/ScrollInfo.h"

namespace s::gui::win {

// The skinned scroll bar: two arrows, the track and the thumb, showing one axis of a scrolled
// component and letting the user move it. Arrows and the track step at once on a press, again
// after 500 ms (timer 1) and then every 100 ms (timer 2) while held; the thumb is dragged. While
// the partner bar (the other axis) is shown, the bar's last square is left to the corner.
class ScrollBar final : public Component {
public:
    static constexpr int kPoolCapacity = 1000;
    // The clickable zones, in their order along the bar.
    enum Zone : int { kFirstArrow = 0, kTrackBefore = 1, kThumb = 2, kTrackAfter = 3, kSecondArrow = 4 };
    static constexpr int kZoneCount = 5;
    // A thumb of this length or shorter (96-DPI pixels) is drawn kMinThumb long.
    static constexpr int kShortThumb = 10;
    static constexpr int kMinThumb = 11;
    static constexpr std::uintptr_t kRepeatDelayTimer = 1;
    static constexpr std::uintptr_t kRepeatTimer = 2;

    // Where the zones lie, in the bar's coordinates; empty rectangles for zones there are not.
    struct Geometry {
        platform::Rect zones[kZoneCount];
        platform::Rect corner;
        int trackStart = 0;
        int trackLength = 0;
        int thumbLength = 0;
        bool hasThumb = false;
    };

    ScrollBar();
    ~ScrollBar() override;

    scrollbar::Axis getAxis() const { return m_axis; }
    bool isVertical() const { return m_axis == scrollbar::Axis::Vertical; }
    // The axis and the percentage length along it; the thickness is the drawer's.
    void setAxis(scrollbar::Axis axis, int percentLength);

    // The model it shows and the component that model scrolls.
    void attach(scrollbar::ScrollInfo* info, scrollbar::IScrollTarget* target);
    scrollbar::ScrollInfo* getScrollInfo() const { return m_info; }
    void setPartner(ScrollBar* partner) { m_partner = partner; }
    ScrollBar* getPartner() const { return m_partner; }

    // Scrolls the component through the model, then repaints.
    void scrollBy(int pixels);
    // isShown() tells whether it is. Shown, the bar takes its thickness in its container; hidden, it takes nothing (so the
    // scrolled component gets the room) and leaves the screen. The container is laid out again
    // when this changes. A bar that stays shown is painted again when changed says its model
    // shows something else.
    void showWhenNeeded(bool show, bool changed);

    Geometry geometry() const;
    MouseState zoneState(int zone) const { return m_clicks.stateOf(zone); }

    void setDrawer(drawer::IScrollBarDrawer* drawer, bool owned);
    drawer::IScrollBarDrawer& getDrawer() const { return m_drawer.get(); }

    int hitTest(platform::Point local) const override;
    platform::LResult handleMessage(unsigned code, platform::WParam wParam, platform::LParam lParam) override;
    void paint(cairo_t* cr) override;
    void setVisible(bool show, bool recurse) override;
    void setEnabled(bool enabled) override;
    void detachingFromWindow() override;

    const char* getClassName() const override { return "s_gui_win_ScrollBar"; }
    base::IObject* newInstance() const override { return thread::take<ScrollBar>(); }
    void recycle() override { thread::giveBack(this); }
    // Clears the partner and the target.
    void reset() override;

protected:
    int clickPartAt(platform::Point local) const override;
    void clickPartChanged(int zone) override;
    bool takeDrawers(const drawer::ISkin* skin) override { return m_drawer.follow(skin); }
    void drawersChanged() override;

private:
    int thickness() const;
    // The length along the axis of a point or rectangle of the bar.
    int along(platform::Point p) const { return isVertical() ? p.y : p.x; }
    void applySize();
    void act(int zone);
    void dragThumb(platform::Point local);

    scrollbar::Axis m_axis = scrollbar::Axis::Vertical;
    int m_percentLength = 100;
    scrollbar::ScrollInfo* m_info = nullptr;
    scrollbar::IScrollTarget* m_target = nullptr;
    ScrollBar* m_partner = nullptr;
    Clickable m_clicks{*this};
    drawer::DrawerSlot<drawer::IScrollBarDrawer> m_drawer;
    bool m_shown = false;
    // The thumb's drag: where the pointer and the position were at the press.
    int m_dragStartPointer = 0;
    int m_dragStartPosition = 0;
    int m_dragStartThumb = 0;
};

// A bar of axis 0 (horizontal) or 1 (vertical) with a percentage length along its axis; it
// starts hidden.
ScrollBar* makeScrollBar(int axis, int percentLength);

}  // namespace s::gui::win
