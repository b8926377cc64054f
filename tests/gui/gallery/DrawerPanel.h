#pragma once

#include "foundation/IEventListener.h"
#include "gui/component/Box.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/Skinner.h"
#include "gui/text/Font.h"

#include <cstdint>
#include <vector>

// A box painted by the drawers of the current skin that the coming widgets will use: a list
// header with a normal, a hot and a pressed cell, list rows (plain, alternate, selected), a
// scroll bar (arrows, the track beside a hot thumb, a track held down), a popup menu with check
// and radio marks, a separator and a highlighted item with a submenu arrow, and a counter graph.
namespace s::gui::gallery {

class DrawerPanel final : public events::IEventListener {
public:
    // The places at 96 DPI, in the panel (the display's scale multiplies them).
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 100;
    static constexpr platform::Rect kHeader{0, 0, 250, 17};
    static constexpr int kRowHeight = 17;
    static constexpr platform::Rect kRows{0, 17, 235, 85};
    static constexpr platform::Rect kScrollBar{235, 17, 250, 85};
    static constexpr platform::Rect kCounter{0, 87, 250, 100};
    static constexpr platform::Rect kMenu{262, 0, 440, 100};

    explicit DrawerPanel(drawer::Skinner& skinner);
    // The panel's box (fixed size), painting through this listener.
    win::Box* make();
    int onEvent(base::IObject* source, int code) override;

private:
    void paint(cairo_t* cr, double scale);
    void paintHeader(cairo_t* cr, double scale);
    void paintRows(cairo_t* cr, double scale);
    void paintScrollBar(cairo_t* cr, double scale);
    void paintMenu(cairo_t* cr, double scale);
    void paintCounter(cairo_t* cr, double scale);

    drawer::Skinner& m_skinner;
    win::Box* m_box = nullptr;
    drawer::DrawerSlot<drawer::IListHeaderDrawer> m_header;
    drawer::DrawerSlot<drawer::IListBoxDrawer> m_list;
    drawer::DrawerSlot<drawer::IScrollBarDrawer> m_scrollBar;
    drawer::DrawerSlot<drawer::IMenuDrawer> m_menu;
    drawer::DrawerSlot<drawer::ICounterDrawer> m_counter;
    win::Font m_font;
    std::vector<std::int64_t> m_first;
    std::vector<std::int64_t> m_second;
};

}  // namespace s::gui::gallery
