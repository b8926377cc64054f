/*
 * Builds the main window and its view. build makes the window in an AppFrame, a ChangeSession from
 * the options, and the FileAccess view, which gets the callbacks services makes. It then makes the
 * shell's commands and, on the window's thread, the view's content and the tray menu, and finally
 * starts the session and the view and shows the window. The callbacks capture this, the
 * application and the desktop pointer, so they rely on those staying alive. The destructor takes
 * things down roughly in reverse order.
 */
#include "app/shell/MainView.h"

#include "app/IAppBase.h"
#include "app/IAppWindow.h"
#include "app/win/AppFrame.h"
#include "gui/component/DesktopOpening.h"
#include "gui/component/Window.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "platform/DesktopServices.h"
#include "view/FileAccessMenus.h"
#include "view/ViewSettings.h"

#include <cstdio>

namespace s::app::shell {

namespace fa = file::gui::dialogs::fileaccess;

MainView::~MainView()
{
    // The view's menus go with it: the tray lets go of its menu first.
    if (m_frame != nullptr)
        m_frame->setTrayMenu(nullptr);
    // The session is stopped before the view is reset, so the view goes once the session no longer
    // runs; it is null if build failed before making it.
    if (m_session)
        m_session->stop();
    m_view.reset();
    m_session.reset();
    if (m_trayMenu != nullptr)
        m_trayMenu->recycle();
    if (m_window != nullptr) {
        m_window->clearListeners();
        m_window->setMenuBar(nullptr);
    }
    m_frame.reset();
}

bool MainView::build(IAppBase& application, IAppWindow& mainWindow, bool startedAtBoot, Options options)
{
    m_frame = std::make_unique<win::AppFrame>();
    m_window = &m_frame->window();
    // On failure only m_frame and m_window are set; the destructor handles the null session, view
    // and tray menu.
    if (!m_window->create(application.getWindowServices()))
        return false;
    m_frame->attach(&mainWindow, false);
    // Kept in a member, since ShellCommands is given them below, after the other option fields
    // have been moved into the session's setup.
    m_watchFolders = std::move(options.watchFolders);

    file::session::SessionSetup sessionSetup;
    sessionSetup.roots = std::move(options.roots);
    sessionSetup.ownFiles = std::move(options.ownFiles);
    sessionSetup.runExclusions = std::move(options.exclusions);
    sessionSetup.settings = application.getSettings();
    sessionSetup.exclusionsPath = fa::exclusionsPath(mainWindow.getWindowName());
    // As the console does: which folder is watched how, what is left out, and what the watches
    // lost (folders this user cannot read, overflows, ...), besides the status line.
    sessionSetup.notices = stderr;
    // The session is made before the view, because setup.session points at it.
    m_session = std::make_unique<file::session::ChangeSession>(std::move(sessionSetup));

    // The services callbacks capture application by reference, so application has to outlive the
    // view's use of them.
    m_view = std::make_unique<fa::FileAccess>(services(application));
    fa::FileAccess::Setup setup;
    setup.window = m_window;
    setup.localizer = application.getLocalizer();
    setup.settings = application.getSettings();
    // Without a skinner the view gets null.
    setup.skinner = application.hasSkinner() ? application.getSkinner() : nullptr;
    setup.windowPath = mainWindow.getWindowName();
    setup.titleTextId = application.getTextBase();
    setup.icon16 = application.getIcon16();
    setup.session = m_session.get();
    setup.commands = &m_commandRegistry;
    // The shell's commands first: the view's menus hold some of them.
    m_commands = std::make_unique<ShellCommands>(application, *m_frame, m_commandRegistry);
    m_commands->setWatchFolders(m_watchFolders);
    // The window's thread already paints it: its content is made there, not beside it.
    m_window->runOnThread([&] {
        m_view->build(setup);
        lang::Localizer* localizer = application.getLocalizer();
        // The tray menu starts with the open-window command and a separator, then gets the About
        // submenu, a separator and Exit.
        m_trayMenu = fa::makeCommandMenu(m_commandRegistry, -1, {fa::kOpenWindowCommand, fa::kSeparator}, localizer);
        m_trayMenu->setTitle("Iconized Popup Menu");
        m_trayMenu->addSubmenu(fa::makeAboutMenu(m_commandRegistry, localizer));
        m_trayMenu->addItem(gui::menuitem::makeSeparator());
        m_trayMenu->addItem(m_commandRegistry.makeItem(fa::kTrayExitCommand, localizer));
        m_commandRegistry.takeCommandsOf(*m_trayMenu);
    });
    // Set after the window-thread block that made m_trayMenu.
    m_frame->setTrayMenu(m_trayMenu);

    m_frame->setShowInTaskbar(true);
    m_frame->setCloseToTray(true);
    m_frame->setKeepTrayIcon(true);
    m_window->moveOntoScreen();
    // Every subscriber is there before the first change can come.
    m_session->start();
    // The view starts after the session it subscribes to.
    m_view->start();
    if (startedAtBoot) {
        m_frame->show(true, false);
        // When started at boot the window is shown and then sent straight to the tray.
        m_frame->iconizeToTray();
    } else {
        m_frame->show(true, true);
    }
    return true;
}

fa::ViewServices MainView::services(IAppBase& application)
{
    fa::ViewServices services;
    services.frameAction = [this](fa::ViewServices::FrameAction action) {
        switch (action) {
        case fa::ViewServices::FrameAction::Iconize:
            m_frame->iconizeToTray();
            break;
        // The same action restores a maximized window and maximizes any other.
        case fa::ViewServices::FrameAction::ToggleMaximized:
            if (m_window->isMaximized())
                m_window->showNormal();
            else
                m_window->maximize();
            break;
        case fa::ViewServices::FrameAction::Minimize:
            m_window->minimize();
            break;
        }
    };
    services.isMaximized = [this] { return m_window->isMaximized(); };
    services.isIconizedToTray = [this] { return m_frame->isIconizedToTray(); };
    // The desktop pointer is read once here and captured by value, so each callback checks it for
    // null itself.
    platform::DesktopServices* desktop = application.getWindowServices().desktop;
    services.showItems = [desktop](const std::vector<std::string>& paths, std::function<void(bool)> shown) {
        // Without a desktop the caller is told at once that nothing was shown.
        if (desktop == nullptr) {
            shown(false);
            return;
        }
        desktop->showItemsInFileManager(paths, std::string(), std::move(shown));
    };
    // Nothing that opens is silent when it fails: the window says what could not be opened.
    services.openFolder = [this, &application](const std::string& folder) {
        // The message is filled with the folder, so the window names what could not be opened.
        gui::win::openForWindow(*m_window, folder, false,
                                lang::fillIn(application.getLocalizer()->getText(lang::text::kOpenFolderFailed), {folder}));
    };
    services.openWebPage = [this, &application](const std::string& address) {
        gui::win::openForWindow(*m_window, address, true,
                                lang::fillIn(application.getLocalizer()->getText(lang::text::kOpenWebPageFailed), {address}));
    };
    services.askSaveFile = [this, desktop](const fa::ViewServices::SaveQuestion& question,
                                  std::function<void(fa::ViewServices::SaveAnswer)> answered) {
        platform::SaveFileRequest request;
        // Owned by the main window: the dialog opens over it, also while it is kept on top.
        request.parentWindow = m_window->getSystemHandle();
        request.title = question.title;
        request.folder = question.folder;
        request.fileName = question.fileName;
        // A single filter, made of the question's name and patterns.
        request.filters.push_back({question.filterName, question.patterns});
        // Maps the platform's answer onto the view's one case to one case and moves the path
        // across; answered is moved into the lambda so it lives as long as done.
        const auto done = [answered = std::move(answered)](platform::SaveFileAnswer answer) {
            fa::ViewServices::SaveAnswer given;
            given.path = std::move(answer.path);
            switch (answer.status) {
            case platform::SaveFileAnswer::Status::Chosen:
                given.status = fa::ViewServices::SaveAnswer::Status::Chosen;
                break;
            case platform::SaveFileAnswer::Status::Cancelled:
                given.status = fa::ViewServices::SaveAnswer::Status::Cancelled;
                break;
            case platform::SaveFileAnswer::Status::NoDialog:
                given.status = fa::ViewServices::SaveAnswer::Status::NoDialog;
                break;
            }
            answered(std::move(given));
        };
        if (desktop == nullptr) {
            // Without a desktop the view gets the conversion of a default-constructed answer.
            done({});
            return;
        }
        desktop->askSaveFile(request, done);
    };
    services.documentsFolder = [desktop] {
        // An empty string when there is no desktop.
        return desktop != nullptr ? desktop->documentsFolder() : std::string();
    };
    // The view gets whatever offerClipboardText returns.
    services.copyText = [this](const std::string& text) { return m_window->offerClipboardText(text); };
    return services;
}

}  // namespace s::app::shell
