#pragma once

#include "foundation/ClassPool.h"
#include "gui/component/Component.h"
#include "gui/drawer/DrawerSlot.h"
#include "gui/drawer/IListHeaderDrawer.h"
#include "gui/text/Font.h"

#include <vector>

namespace s::gui::win {

class ListBox2;

// The strip of column headers above a list. Each column's header is a clickable part (a click
// sorts by it); a header dragged sideways past the drag threshold moves its column; the dividers
// between headers resize the column on their left when dragged and fit it to its texts on a
// double click. Other double clicks do nothing.
class ListHeader final : public Component {
public:
    static constexpr int kPoolCapacity = 1000;
    // How far from a divider (96-DPI pixels, either way) the pointer takes it.
    static constexpr int kDividerReach = 3;

    ListHeader();
    ~ListHeader() override;

    // Fixes the header's height (96-DPI pixels); without it the header takes its drawer's
    // preferred height for its font. Negative: not fixed.
    void setHeight(int height) override;
    // The height the header takes in its list.
    int headerHeight() const;
    Font& getFont() { return m_font; }
    // The column indices in display order, as the list keeps them.
    const std::vector<int>& getColumnOrder() const { return m_order; }
    void setColumnOrder(const std::vector<int>& order);

    // The list it heads; set by the list.
    void setList(ListBox2* list) { m_list = list; }
    void setDrawer(drawer::IListHeaderDrawer* drawer, bool owned);
    drawer::IListHeaderDrawer& getDrawer() const { return m_drawer.get(); }
    MouseState cellState(int column) const { return m_clicks.stateOf(column); }
    // The column whose divider is at x, or -1.
    int dividerAt(int x) const;
    // The column under x, or -1.
    int columnAt(int x) const;
    // The column being dragged to another place, or -1.
    int draggedColumn() const { return m_dragging; }

    int hitTest(platform::Point local) const override;
    platform::Cursor cursorAt(platform::Point local) const override;
    platform::LResult handleMessage(unsigned code, platform::WParam wParam, platform::LParam lParam) override;
    void paint(cairo_t* cr) override;
    void detachingFromWindow() override;

    const char* getClassName() const override { return "s_gui_win_ListHeader"; }
    base::IObject* newInstance() const override { return thread::take<ListHeader>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

protected:
    int clickPartAt(platform::Point local) const override;
    void clickPartChanged(int) override { redraw(); }
    bool takeDrawers(const drawer::ISkin* skin) override { return m_drawer.follow(skin); }
    void drawersChanged() override;

private:
    // Where the dragged column would go: its new index in the display order.
    int dropIndex(int x) const;
    void endDrag(bool drop);
    void endResize();

    ListBox2* m_list = nullptr;
    Font m_font;
    int m_fixedHeight = -1;
    std::vector<int> m_order;
    Clickable m_clicks{*this};
    drawer::DrawerSlot<drawer::IListHeaderDrawer> m_drawer;
    // A press on a header that may become a drag: the column and where the press was.
    int m_pressedColumn = -1;
    int m_pressX = 0;
    int m_dragging = -1;
    int m_dragX = 0;
    // The divider being dragged: its column, and where the pointer and the width were.
    int m_resizing = -1;
    int m_resizeStartX = 0;
    int m_resizeStartWidth = 0;
};

}  // namespace s::gui::win
