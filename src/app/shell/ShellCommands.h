#pragma once

#include "gui/command/Command.h"

#include <functional>
#include <string>
#include <vector>

namespace s::gui {
class CommandRegistry;
}  // namespace s::gui
namespace s::lang {
class Localizer;
}

namespace s::app {
class IAppBase;
}
namespace s::app::win {
class AppFrame;
}

namespace s::app::shell {

// The commands of the application shell: keep on top, the middle click, starting with the
// session (marked as the window and the session have them), the tray's Open Window, Exit (Ctrl+Q),
// the About window and the product's pages. Registered in the window's command registry when made,
// under the main window's ids (view/CommandIds.h), for the view's menus and the tray's.
class ShellCommands {
public:
    using PageOpener = std::function<bool(const std::string& address)>;

    ShellCommands(IAppBase& application, win::AppFrame& frame, gui::CommandRegistry& commands);

    // The autostart entry's name: the product's English name, a space, the version in the
    // current language ("Quillon Ostrel 1.11").
    static std::string autostartName(lang::Localizer& localizer);
    bool isStartingWithSession() const;
    // Adds the program (with "-startup", and "--watch" with each folder it was started with) to
    // the session's autostart, or takes it out; whether it is there afterwards, whatever the
    // attempt gave.
    bool setStartWithSession(bool on);
    // The folders of --watch the program was started with (absolute); none for the fixed drives.
    void setWatchFolders(std::vector<std::string> folders) { m_watchFolders = std::move(folders); }

    // How pages are opened: the desktop's handler (web pages only) unless set.
    void setPageOpener(PageOpener opener) { m_openPage = std::move(opener); }

private:
    void openText(int textId) const;

    void add(int id, int textId, std::function<void()> run, std::vector<gui::KeyChord> keys = {});

    IAppBase& m_application;
    win::AppFrame& m_frame;
    gui::CommandRegistry& m_commands;
    PageOpener m_openPage;
    std::vector<std::string> m_watchFolders;
};

}  // namespace s::app::shell
