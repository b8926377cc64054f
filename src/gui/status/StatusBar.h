#pragma once

#include "gui/component/Box.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/IStatusBarDrawer.h"

namespace s::gui::win {

class Button;

// A strip docked at the bottom of a window (Window::setStatusBar): a row of components and, at its
// right, a size grip. Painted by the skin's status-bar drawer under its children; its height is
// the fixed one when set, else the drawer's, or its content's minimum when that is more (a font
// with taller glyphs), so that its texts are never cut. Points no child covers fall through to
// the window.
class StatusBar final : public Box {
public:
    static constexpr int kPoolCapacity = 1000;

    StatusBar() = default;

    // Into the content box, which lays out again.
    void add(IComponent* child) override;
    // The box that receives the bar's children (null before makeStatusBar built the bar).
    Box* getContentBox() const { return m_content; }
    // The size grip at the bar's right (null before makeStatusBar built the bar).
    Button* getGrip() const { return m_grip; }
    void setDrawer(drawer::IStatusBarDrawer* drawer, bool owned);

    int getMinHeight() const override;
    int getPreferredHeight() const override;
    void paint(cairo_t* cr) override;

    const char* getClassName() const override { return "s_gui_win_StatusBar"; }
    base::IObject* newInstance() const override { return thread::take<StatusBar>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    bool takeDrawers(const drawer::ISkin* skin) override { return m_drawer.follow(skin); }
    void drawersChanged() override;

private:
    friend StatusBar* makeStatusBar();
    // The outer row: the content box, then the row box with the size grip.
    void build();

    Box* m_content = nullptr;
    Button* m_grip = nullptr;
    drawer::DrawerSlot<drawer::IStatusBarDrawer> m_drawer;
};

// A bar of percentage width 100 with a content box (a row aligned left and middle, margins 2)
// and a 12 × 12 size grip in a row box aligned right and bottom.
StatusBar* makeStatusBar();

}  // namespace s::gui::win
