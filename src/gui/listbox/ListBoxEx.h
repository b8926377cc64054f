#pragma once

#include "foundation/ClassPool.h"
#include "gui/component/Box.h"

namespace s::gui::win {

class ListBox2;
class ScrollBar;

// A list with its two skinned scroll bars, as a view places it: an outer vertical box holding
// a horizontal box (the list and the vertical bar) above the horizontal bar. A bar shows only
// while its axis needs scrolling, and then narrows (or shortens) the list by its thickness.
class ListBoxEx final : public Box {
public:
    static constexpr int kPoolCapacity = 1000;

    ListBox2* getList() const { return m_list; }
    ScrollBar* getVerticalBar() const { return m_vertical; }
    ScrollBar* getHorizontalBar() const { return m_horizontal; }
    // Made by makeListBoxEx.
    void compose(ListBox2* list, ScrollBar* vertical, ScrollBar* horizontal);

    const char* getClassName() const override { return "s_gui_win_ListBoxEx"; }
    base::IObject* newInstance() const override { return thread::take<ListBoxEx>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    ListBox2* m_list = nullptr;
    ScrollBar* m_vertical = nullptr;
    ScrollBar* m_horizontal = nullptr;
};

// The list in its box with both bars; a percentage below 0 leaves that one unset.
ListBoxEx* makeListBoxEx(int percentWidth, int percentHeight);

}  // namespace s::gui::win
