/*
 * Builds a list with its two scroll bars. makeListBoxEx takes the list, the bars and the box from
 * the thread's pools. compose then places them: the list and the vertical bar go side by side in
 * an inner horizontal box, and that box sits above the horizontal bar in an outer vertical box.
 * compose also hands the bars to the list.
 */
#include "gui/listbox/ListBoxEx.h"

#include "gui/listbox/ListBox2.h"
#include "gui/listbox/ScrollBar.h"

namespace s::gui::win {

void ListBoxEx::reset()
{
    Box::reset();
    // Only the references are dropped; the parts themselves are left as they are.
    m_list = nullptr;
    m_vertical = m_horizontal = nullptr;
}

void ListBoxEx::compose(ListBox2* list, ScrollBar* vertical, ScrollBar* horizontal)
{
    m_list = list;
    m_vertical = vertical;
    m_horizontal = horizontal;
    Box* inner = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kHorizontal);
    inner->add(list);
    inner->add(vertical);
    Box* outer = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    // The outer box asks for no minimum size, so the composite can be made smaller than its parts'
    // minimums.
    outer->setNoMinWidth(true);
    outer->setNoMinHeight(true);
    outer->add(inner);
    outer->add(horizontal);
    list->attachScrollBars(vertical, horizontal);
    add(outer);
}

ListBoxEx* makeListBoxEx(int percentWidth, int percentHeight)
{
    ScrollBar* horizontal = makeScrollBar(0, 100);
    ScrollBar* vertical = makeScrollBar(1, 100);
    auto* list = thread::take<ListBox2>();
    list->setPercentWidth(100);
    list->setPercentHeight(100);
    auto* box = thread::take<ListBoxEx>();
    box->compose(list, vertical, horizontal);
    // A negative percentage leaves that dimension as compose left it.
    if (percentWidth >= 0)
        box->setPercentWidth(percentWidth, false);
    if (percentHeight >= 0)
        box->setPercentHeight(percentHeight, false);
    return box;
}

}  // namespace s::gui::win
