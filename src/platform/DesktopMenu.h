#pragma once

#include <string>
#include <vector>

namespace s::platform {

// One entry of a menu handed to the desktop: the tray menu as the desktop's panel shows it.
struct DesktopMenuEntry {
    enum class Kind { Item, Separator, Submenu };
    enum class Mark { None, Check, Radio };

    Kind kind = Kind::Item;
    // What choosing the item reports (items only; several items may share one).
    int command = 0;
    std::string caption;  // UTF-8, shown as it is
    bool enabled = true;
    Mark mark = Mark::None;
    bool checked = false;
    std::vector<DesktopMenuEntry> children;  // a submenu's entries
};
using DesktopMenu = std::vector<DesktopMenuEntry>;

}  // namespace s::platform
