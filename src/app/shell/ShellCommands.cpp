#include "app/shell/ShellCommands.h"

#include "app/IAppBase.h"
#include "app/IAppWindow.h"
#include "app/about/About3.h"
#include "app/win/AppFrame.h"
#include "gui/component/DesktopOpening.h"
#include "gui/component/Window.h"
#include "gui/menu/PopupMenu.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "platform/DesktopServices.h"
#include "platform/Files.h"

namespace s::app::shell {

namespace text = lang::text;

std::string ShellCommands::autostartName(lang::Localizer& localizer)
{
    return localizer.getEnglishText(text::kProductName) + " " + localizer.getText(text::kProductVersion);
}

bool ShellCommands::isStartingWithSession() const
{
    lang::Localizer* localizer = m_application.getLocalizer();
    platform::DesktopServices* desktop = m_application.getWindowServices().desktop;
    return localizer != nullptr && desktop != nullptr && desktop->hasAutostartEntry(autostartName(*localizer));
}

bool ShellCommands::setStartWithSession(bool on)
{
    lang::Localizer* localizer = m_application.getLocalizer();
    platform::DesktopServices* desktop = m_application.getWindowServices().desktop;
    if (localizer == nullptr || desktop == nullptr)
        return false;
    const std::string name = autostartName(*localizer);
    if (!on) {
        desktop->removeAutostartEntry(name);
    } else if (platform::fileExists(m_application.getExecutablePath()) && !desktop->hasAutostartEntry(name)) {
        platform::AutostartEntry entry;
        entry.name = localizer->getEnglishText(text::kProductName);
        entry.executable = m_application.getExecutablePath();
        entry.arguments = {"-startup"};
        // The session starts the program watching what it watches now.
        for (const std::string& folder : m_watchFolders)
            entry.arguments.insert(entry.arguments.end(), {"--watch", folder});
        entry.workingFolder = m_application.getExecutableFolder();
        desktop->writeAutostartEntry(name, entry);
    }
    // The mark shows what is there, not what was asked for.
    return desktop->hasAutostartEntry(name);
}

void ShellCommands::updateMarks()
{
    if (m_viewMenu == nullptr)
        return;
    m_viewMenu->setChecked(kKeepOnTop, m_frame.isKeepOnTop());
    m_viewMenu->setChecked(kIconizeOnMiddleClick, m_frame.getMiddleClickAction() == MiddleClickAction::Iconize);
    m_viewMenu->setChecked(kStartWithSession, isStartingWithSession());
}

void ShellCommands::openText(int textId) const
{
    lang::Localizer* localizer = m_application.getLocalizer();
    if (localizer == nullptr)
        return;
    const std::string& address = localizer->getText(textId);
    if (m_openPage)
        m_openPage(address);
    else
        gui::win::openForWindow(m_frame.window(), address, true, lang::fillIn(localizer->getText(text::kOpenWebPageFailed), {address}));
}

bool ShellCommands::carryOut(int command)
{
    const int base = m_application.getTextBase();
    switch (command) {
    case kKeepOnTop:
        m_frame.setKeepOnTop(!m_frame.isKeepOnTop());
        break;
    case kIconizeOnMiddleClick:
        m_frame.setMiddleClickAction(m_frame.getMiddleClickAction() == MiddleClickAction::Iconize
                                          ? MiddleClickAction::DoNothing
                                          : MiddleClickAction::Iconize);
        break;
    case kStartWithSession:
        setStartWithSession(!isStartingWithSession());
        break;
    case kOpenWindow:
        if (m_frame.isIconizedToTray())
            m_frame.restoreFromTray();
        else
            m_frame.iconizeToTray();
        return true;
    case kTrayExit:
    case kExit:
        m_frame.window().close();
        return true;
    case kAbout:
        gui::dialogs::About3::showAbout(m_application, m_frame.window());
        return true;
    case kSoftwarePage: openText(base + text::kProductPageOffset); return true;
    case kTellDevelopers: openText(base + text::kFeedbackPageOffset); return true;
    case kMoreSoftware: openText(text::kMoreSoftwareAddress); return true;
    case kCommercialUse: openText(text::kCommercialUseAddress); return true;
    default:
        return false;
    }
    updateMarks();
    return true;
}

}  // namespace s::app::shell
