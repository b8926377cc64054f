#pragma once

namespace s::file::gui::dialogs::fileaccess {

// What the refresh task needs of the window besides the list.
class IStatusLine {
public:
    // The disk figures and what was lost, on the status bar: when the task starts and with each
    // cycle at periods other than real time (in between the status line refreshes itself).
    virtual void refreshStatus() = 0;
    // Whether the window is hidden in the tray (the task then waits longer).
    virtual bool isIconizedToTray() const = 0;

protected:
    ~IStatusLine() = default;
};

}  // namespace s::file::gui::dialogs::fileaccess
