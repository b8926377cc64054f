#pragma once

namespace s::file::gui::dialogs::fileaccess {

// What the refresh task needs of the window besides the list.
class IStatusLine {
public:
    // On the task's schedule (RefreshSchedule): the disk figures and what was lost, on the status
    // bar.
    virtual void refreshStatus() = 0;
    // Whether the window is hidden in the tray (the task then waits longer).
    virtual bool isIconizedToTray() const = 0;

protected:
    ~IStatusLine() = default;
};

}  // namespace s::file::gui::dialogs::fileaccess
