#pragma once

#include <functional>
#include <string>
#include <vector>

namespace s::gui::win {
class PopupMenu;
}  // namespace s::gui::win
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

// The menu commands that reach the application shell: keep on top, the middle click, starting
// with the session, the tray's Open Window, Exit, the About window and the product's pages. The
// main view hands them over; the marks of its View menu follow.
class ShellCommands {
public:
    enum Command : int {
        kKeepOnTop = 100,
        kIconizeOnMiddleClick = 110,
        kStartWithSession = 140,
        kOpenWindow = 900,
        kTrayExit = 990,
        kExit = 999,
        kAbout = 10000,
        kSoftwarePage = 10100,
        kTellDevelopers = 10200,
        kMoreSoftware = 10900,
        kCommercialUse = 10950,
    };
    using PageOpener = std::function<bool(const std::string& address)>;

    ShellCommands(IAppBase& application, win::AppFrame& frame, gui::win::PopupMenu* viewMenu)
        : m_application(application), m_frame(frame), m_viewMenu(viewMenu)
    {
    }

    // Carries out the command; false when it is not one of the shell's.
    bool carryOut(int command);
    // Marks the View menu's items as the window and the session have them now.
    void updateMarks();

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

    IAppBase& m_application;
    win::AppFrame& m_frame;
    gui::win::PopupMenu* m_viewMenu;
    PageOpener m_openPage;
    std::vector<std::string> m_watchFolders;
};

}  // namespace s::app::shell
