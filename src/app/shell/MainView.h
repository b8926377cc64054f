#pragma once

#include "app/shell/ShellCommands.h"
#include "changelog/Exclusions.h"
#include "gui/command/CommandRegistry.h"
#include "session/ChangeSession.h"
#include "view/FileAccess.h"

#include <memory>
#include <string>
#include <vector>

namespace s::gui::win {
class PopupMenu;
class Window;
}  // namespace s::gui::win

namespace s::app {
class IAppBase;
class IAppWindow;
}  // namespace s::app
namespace s::app::win {
class AppFrame;
}

namespace s::app::shell {

// The main window with the main view in it, and the change session the view shows: the window
// is made in its application frame, which is given the main window's object here, the view builds
// its content and runs in it as one of the session's subscribers, and the shell carries out the
// commands that are its own (keep on top, the session's start, the tray, Exit, About, the pages)
// and lends the view the desktop (the file manager, the save dialog, the clipboard).
class MainView {
public:
    struct Options {
        // The fixed drives' mount points, or the folders of --watch.
        std::vector<std::string> roots;
        // The folders of --watch as roots has them; empty when started without --watch.
        std::vector<std::string> watchFolders;
        // Files the program writes itself (its settings), whose changes are not listed.
        std::vector<std::string> ownFiles;
        // --exclude and --exclude-process: for this run, beside the stored exclusions.
        std::vector<file::gui::dialogs::fileaccess::Exclusion> exclusions;
    };

    MainView() = default;
    // The session ends first (its watches and cycles), then the view, then the window goes back.
    ~MainView();
    MainView(const MainView&) = delete;
    MainView& operator=(const MainView&) = delete;

    // Makes the main window on its own thread, builds the view in it, starts it and shows the
    // window (iconized when started with the session); false when no window could be made.
    bool build(IAppBase& application, IAppWindow& mainWindow, bool startedAtBoot, Options options);
    gui::win::Window* window() const { return m_window; }
    win::AppFrame* frame() const { return m_frame.get(); }
    file::gui::dialogs::fileaccess::FileAccess* view() const { return m_view.get(); }
    file::session::ChangeSession* session() const { return m_session.get(); }
    ShellCommands* commands() const { return m_commands.get(); }

private:
    file::gui::dialogs::fileaccess::ViewServices services(IAppBase& application);

    std::unique_ptr<win::AppFrame> m_frame;
    gui::win::Window* m_window = nullptr;
    // The window's commands, the shell's and the view's; the tray's menu is made of them.
    gui::CommandRegistry m_commandRegistry;
    std::unique_ptr<ShellCommands> m_commands;
    gui::win::PopupMenu* m_trayMenu = nullptr;
    std::vector<std::string> m_watchFolders;
    std::unique_ptr<file::session::ChangeSession> m_session;
    std::unique_ptr<file::gui::dialogs::fileaccess::FileAccess> m_view;
};

}  // namespace s::app::shell
