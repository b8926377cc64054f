/*
 * Builds the shell's commands and registers each one in the command registry as the constructor
 * runs, so the registry holds them from the moment the object exists. Check commands carry a
 * `checked` callback that reads the state back from the frame or from the session's autostart.
 * Plain commands carry only a run action and optional key chords. Autostart entries are looked up
 * and written under a name made from the localizer's texts. Pages are opened through `openText`,
 * which uses the page opener when one is set and the window's desktop opening otherwise.
 */
#include "app/shell/ShellCommands.h"

#include "app/IAppBase.h"
#include "app/IAppWindow.h"
#include "app/about/About3.h"
#include "app/win/AppFrame.h"
#include "gui/command/CommandRegistry.h"
#include "gui/component/DesktopOpening.h"
#include "gui/component/Window.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "platform/DesktopServices.h"
#include "platform/Files.h"
#include "view/CommandIds.h"

namespace s::app::shell {

namespace fa = file::gui::dialogs::fileaccess;
namespace text = lang::text;

// The version part comes from `getText`, so it is in the current language, while the product name
// is always the English text.
std::string ShellCommands::autostartName(lang::Localizer& localizer)
{
    return localizer.getEnglishText(text::kProductName) + " " + localizer.getText(text::kProductVersion);
}

bool ShellCommands::isStartingWithSession() const
{
    lang::Localizer* localizer = m_application.getLocalizer();
    platform::DesktopServices* desktop = m_application.getWindowServices().desktop;
    // Without a localizer or desktop services this reports false and never asks the desktop.
    return localizer != nullptr && desktop != nullptr && desktop->hasAutostartEntry(autostartName(*localizer));
}

bool ShellCommands::setStartWithSession(bool on)
{
    lang::Localizer* localizer = m_application.getLocalizer();
    platform::DesktopServices* desktop = m_application.getWindowServices().desktop;
    // Nothing in the session is touched when either service is missing.
    if (localizer == nullptr || desktop == nullptr)
        return false;
    const std::string name = autostartName(*localizer);
    if (!on) {
        desktop->removeAutostartEntry(name);
    } else if (platform::fileExists(m_application.getExecutablePath()) && !desktop->hasAutostartEntry(name)) {
        platform::AutostartEntry entry;
        // The entry's own name is the English product name alone; the key it is stored under also
        // carries the version.
        entry.name = localizer->getEnglishText(text::kProductName);
        entry.executable = m_application.getExecutablePath();
        // For example, watch folders `/a` and `/b` give the arguments `-startup --watch /a --watch
        // /b`.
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

void ShellCommands::openText(int textId) const
{
    lang::Localizer* localizer = m_application.getLocalizer();
    if (localizer == nullptr)
        return;
    const std::string& address = localizer->getText(textId);
    // The opener's bool result is not used here.
    if (m_openPage)
        m_openPage(address);
    else
        gui::win::openForWindow(m_frame.window(), address, true, lang::fillIn(localizer->getText(text::kOpenWebPageFailed), {address}));
}

ShellCommands::ShellCommands(IAppBase& application, win::AppFrame& frame, gui::CommandRegistry& commands)
    : m_application(application), m_frame(frame), m_commands(commands)
{
    using gui::Command;
    // Each call builds a check-marked command and adds it to the registry at once.
    const auto check = [this](int id, int textId, std::function<bool()> checked, std::function<void()> run) {
        Command command;
        command.id = id;
        command.textId = textId;
        command.mark = Command::Mark::Check;
        command.checked = std::move(checked);
        command.run = std::move(run);
        m_commands.add(std::move(command));
    };
    check(fa::kKeepOnTopCommand, text::kMenuKeepOnTop, [this] { return m_frame.isKeepOnTop(); },
          [this] { m_frame.setKeepOnTop(!m_frame.isKeepOnTop()); });
    check(
        fa::kMiddleClickCommand, text::kMenuIconizeOnMiddleClick,
        [this] { return m_frame.getMiddleClickAction() == MiddleClickAction::Iconize; },
        [this] {
            // Any action other than Iconize toggles to Iconize, and Iconize toggles to DoNothing.
            m_frame.setMiddleClickAction(m_frame.getMiddleClickAction() == MiddleClickAction::Iconize
                                             ? MiddleClickAction::DoNothing
                                             : MiddleClickAction::Iconize);
        });
    // The mark shows what is there, not what was asked for.
    check(fa::kStartWithSessionCommand, text::kMenuStartOnBoot, [this] { return isStartingWithSession(); },
          [this] { setStartWithSession(!isStartingWithSession()); });
    add(fa::kOpenWindowCommand, text::kMenuOpenWindow, [this] {
        // One command both restores from the tray and iconizes to it, chosen by the frame's
        // current tray state.
        if (m_frame.isIconizedToTray())
            m_frame.restoreFromTray();
        else
            m_frame.iconizeToTray();
    });
    add(fa::kTrayExitCommand, text::kMenuExit, [this] { m_frame.window().close(); });
    // This does the same as the tray's Exit; only this one carries the Ctrl+Q chord.
    add(fa::kExitCommand, text::kMenuExit, [this] { m_frame.window().close(); }, {{'Q', true, false, "Ctrl+Q"}});
    add(fa::kAboutCommand, text::kMenuVersionInformation,
        [this] { gui::dialogs::About3::showAbout(m_application, m_frame.window()); });
    // The text base is read once here and captured by value, so each page address is the text at
    // the base plus its offset.
    const int base = m_application.getTextBase();
    add(fa::kSoftwarePageCommand, text::kMenuSoftwarePage, [this, base] { openText(base + text::kProductPageOffset); });
    add(fa::kTellDevelopersCommand, text::kMenuTellDevelopers,
        [this, base] { openText(base + text::kFeedbackPageOffset); });
    add(fa::kMoreSoftwareCommand, text::kMoreSoftwareLinkText, [this] { openText(text::kMoreSoftwareAddress); });
    add(fa::kCommercialUseCommand, text::kWorkplaceLinkText, [this] { openText(text::kCommercialUseAddress); });
}

// Commands added here have no mark and no checked callback.
void ShellCommands::add(int id, int textId, std::function<void()> run, std::vector<gui::KeyChord> keys)
{
    gui::Command command;
    command.id = id;
    command.textId = textId;
    command.keys = std::move(keys);
    command.run = std::move(run);
    m_commands.add(std::move(command));
}

}  // namespace s::app::shell
