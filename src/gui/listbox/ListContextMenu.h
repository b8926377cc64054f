#pragma once

#include "platform/WindowTypes.h"

namespace s::gui::win {

class ListBox2;

// The list's context menu as the list sees it: shown at a screen point with the list as its
// owner, after a right click on selected rows. The popup menus implement it.
class IListContextMenu {
public:
    virtual void showFor(ListBox2& list, platform::Point screen) = 0;

protected:
    ~IListContextMenu() = default;
};

}  // namespace s::gui::win
