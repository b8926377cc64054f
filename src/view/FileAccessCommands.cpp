// The main view's events and commands, on the window's thread.
#include "changelog/ChangeRow.h"
#include "changelog/KindTable.h"
#include "changelog/LineText.h"
#include "gui/command/CommandRegistry.h"
#include "gui/component/Window.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/list/Record.h"
#include "gui/listbox/ListBox2.h"
#include "gui/menu/MenuEx.h"
#include "gui/menu/PopupMenu.h"
#include "gui/skin/SkinSetting.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextField.h"
#include "lang/LanguageSetting.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "platform/ChangeSource.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "session/ChangeSession.h"
#include "settings/IMappedData.h"
#include "view/FileAccess.h"
#include "view/FileAccessMenus.h"
#include "view/ListChangeView.h"
#include "view/Locating.h"
#include "view/LogRows.h"
#include "view/LossReport.h"
#include "view/StatusLine.h"
#include "view/ViewSettings.h"
#include "view/WarningColour.h"

namespace s::file::gui::dialogs::fileaccess {

namespace win = ::s::gui::win;
namespace text = lang::text;

// Routes each event by comparing the sender against the widgets the view made, in this order: the
// filter check boxes, the filter box, the window, the frame buttons, the list, the two link
// labels, and last the menus and command buttons. It returns 0 whatever was done.
int FileAccess::onEvent(base::IObject* source, int code)
{
    // Compares addresses only. A widget that was never made stays null and so never matches, even
    // if the source is null.
    const auto is = [source](const void* object) {
        return object != nullptr && static_cast<const void*>(source) == object;
    };
    // The drive and kind boxes are tried first. A true result means the event was a filter change
    // and is fully handled.
    if (onFilterChange(source))
        return 0;
    // Any event from the filter box counts as a change of its text, whatever its code.
    if (is(static_cast<base::IObject*>(m_filterField))) {
        filterTextChanged();
        return 0;
    }
    if (is(static_cast<base::IObject*>(m_window))) {
        onWindowEvent(code);
    } else if (is(static_cast<base::IObject*>(m_iconize)) && m_services.frameAction) {
        m_services.frameAction(ViewServices::FrameAction::Iconize);
    } else if (is(static_cast<base::IObject*>(m_maximize)) && m_services.frameAction) {
        m_services.frameAction(ViewServices::FrameAction::ToggleMaximized);
    } else if (is(static_cast<base::IObject*>(m_minimize)) && m_services.frameAction) {
        m_services.frameAction(ViewServices::FrameAction::Minimize);
    } else if (is(static_cast<base::IObject*>(m_list))) {
        // The list's events are told apart by their code; any other list code is ignored.
        if (code == win::ListBox2::kActivated) {
            // The row double-clicked (or the one Enter activated).
            if (::s::gui::listbox2::Record* row = m_list->getActivatedRow())
                locate({std::string(rowFullPath(*row))});
        } else if (code == win::ListBox2::kBeforeMenu) {
            // Runs just before the list's menu opens, so the menu reflects the current selection.
            prepareListMenu();
        } else if (code == win::ListBox2::kColumnsReordered) {
            // Stored at once as well as at the close, which an end without the window (the
            // display gone) never reaches.
            storeColumnOrder();
        }
    } else if (is(static_cast<base::IObject*>(m_lossLabel))) {
        onLossClick();
    } else if (is(static_cast<base::IObject*>(m_exclusionsLabel))) {
        showExclusions();
    } else {
        // Either menu may still be null; is() skips it. Each menu reports the command the user
        // picked.
        for (win::PopupMenu* menu : {m_listMenu, m_viewMenu}) {
            if (is(static_cast<base::IObject*>(menu)))
                runCommand(menu->getCommand());
        }
        if (is(static_cast<base::IObject*>(m_menuBar)))
            runCommand(m_menuBar->getCommand());
        // A button gives the command paired with it when the buttons were made.
        for (const auto& [button, command] : m_buttonCommands) {
            if (is(static_cast<base::IObject*>(button)))
                runCommand(command);
        }
    }
    return 0;
}

// The box's position in m_driveBoxes is the drive index handed to the filters. The new state is
// stored through m_setup.settings.
bool FileAccess::onFilterChange(base::IObject* source)
{
    for (std::size_t i = 0; i < m_driveBoxes.size(); ++i) {
        if (source == static_cast<base::IObject*>(m_driveBoxes[i])) {
            m_filters->setDriveEnabled(i, m_driveBoxes[i]->isChecked(), m_setup.settings);
            // Asks the session for a cycle so the list is rebuilt under the new filter.
            m_session->requestCycle();
            // Reshows the last counts at once, without waiting for a cycle, so the "shown" label
            // follows the filter being on or off.
            showCounts(m_shownCounts[0], m_shownCounts[1]);
            return true;
        }
    }
    for (win::CheckBox* box : m_kindBoxes) {
        if (source == static_cast<base::IObject*>(box)) {
            // Any kind box rebuilds every flag from every box. Box i sets the KindFlags member
            // that kKindTable[i] points to, so the boxes must be in the table's order.
            KindFlags kinds;
            for (std::size_t i = 0; i < m_kindBoxes.size(); ++i)
                kinds.*kKindTable[i].flag = m_kindBoxes[i]->isChecked();
            m_filters->setKindFlags(kinds, m_setup.settings);
            m_session->requestCycle();
            showCounts(m_shownCounts[0], m_shownCounts[1]);
            return true;
        }
    }
    return false;
}

// Returns whether the window event was taken.
bool FileAccess::onWindowEvent(int code)
{
    switch (static_cast<win::WindowEvent>(code)) {
    case win::WindowEvent::Close:
        // The session ends when the shell lets go of the window; what comes until then is still
        // taken (a recording misses nothing).
        m_status->stopRefreshing();
        // The column order is stored here as well as when columns are reordered.
        storeColumnOrder();
        return true;
    // Each refresh of the status line also counts what the exclusions left out, which may be
    // all that happened.
    case win::WindowEvent::Event:
        // Both the status line and cycled() post the same window event. The status line is asked
        // first; if it declines, the event is taken as the counts from the cycle thread.
        if (m_status->takeEvent()) {
            tellExclusions();
            return true;
        }
        return takeCountsEvent();
    case win::WindowEvent::Timer:
        // Only the status line's timer is handled; any other timer is left untaken.
        if (m_status->takeTimer()) {
            tellExclusions();
            return true;
        }
        return false;
    case win::WindowEvent::SizeState:
        updateMaximizeGlyph();
        // The status line may be absent. When it exists, the session is told whether the window
        // now sits in the tray.
        if (m_status) {
            m_status->followWindowState();
            m_session->setIconizedToTray(m_status->isIconizedToTray());
        }
        return true;
    case win::WindowEvent::Key:
        // The window keeps the last key itself; the event code does not carry it.
        onKey(m_window->getLastKey());
        return true;
    default:
        return false;
    }
}

void FileAccess::onKey(int virtualKey)
{
    platform::Display* display = platform::currentDisplay();
    // With no current display, Ctrl counts as not held.
    const bool control = display != nullptr && display->isKeyDown(platform::VK_CONTROL);
    // The registry returns 0 for a key with no command bound to it.
    const int command = m_setup.commands->commandForKey(virtualKey, control);
    // Enter in the filter box ends the typing; it locates nothing.
    if (command == 0 || (virtualKey == platform::VK_RETURN &&
                         m_window->getFocus() == static_cast<::s::gui::IComponent*>(m_filterField)))
        return;
    // Key presses go through the registry like menu picks, so one command behaves the same from
    // every source.
    runCommand(command);
}

void FileAccess::updateMaximizeGlyph()
{
    // When the shell gives no isMaximized, the window is treated as never maximized. The glyph
    // text is set only when the state actually changes.
    const bool maximized = m_services.isMaximized && m_services.isMaximized();
    if (maximized != m_showsRestoreGlyph) {
        m_showsRestoreGlyph = maximized;
        m_maximize->setText(maximized ? kRestoreGlyph : kMaximizeGlyph);
    }
}

void FileAccess::storeColumnOrder()
{
    const std::vector<int> order = m_list->getColumnOrder();
    // Stored under "<windowPath>\<kColumnOrderGroup>", for example "MainWindow\" followed by the
    // group name.
    fileaccess::storeColumnOrder(*m_setup.settings, m_setup.windowPath + "\\" + std::string(kColumnOrderGroup), order);
}

void FileAccess::runCommand(int command)
{
    m_setup.commands->run(command);
}

void FileAccess::registerCommands()
{
    using ::s::gui::Command;
    using ::s::gui::KeyChord;
    // Each command's run calls a member function on this view. The registry must therefore not run
    // these commands after the view is gone.
    const auto own = [this](int id, int textId, void (FileAccess::*run)(), std::vector<KeyChord> keys = {}) {
        Command command;
        command.id = id;
        command.textId = textId;
        command.keys = std::move(keys);
        command.run = [this, run] { (this->*run)(); };
        m_setup.commands->add(std::move(command));
    };
    // The keys users of file-monitoring tools expect beside the menus. Enter and Escape act with
    // Ctrl held or not.
    own(kClearLogCommand, text::kMenuClearLog, &FileAccess::requestClear, {{'X', true, false, "Ctrl+X"}});
    own(kStopResumeCommand, text::kButtonStop, &FileAccess::toggleStop, {{'E', true, false, "Ctrl+E"}});
    own(kSaveLogCommand, text::kButtonSaveLog, &FileAccess::saveLog, {{'S', true, false, "Ctrl+S"}});
    own(kLocateCommand, text::kMenuLocateFile, &FileAccess::locateSelection,
        {{'J', true, false, "Ctrl+J"}, {platform::VK_RETURN, false, true, "Enter"}});
    // A text id of -1 gives the command no localized caption.
    own(kSelectAllCommand, -1, &FileAccess::selectAll, {{'A', true, false, "Ctrl+A"}});
    own(kCopyCommand, -1, &FileAccess::copySelection, {{'C', true, false, "Ctrl+C"}});
    own(kFilterCommand, -1, &FileAccess::focusFilter, {{'F', true, false, "Ctrl+F"}});
    own(kClearFilterCommand, -1, &FileAccess::clearFilter, {{platform::VK_ESCAPE, false, true, "Esc"}});
    own(kExcludeFolderCommand, text::kMenuExcludeFolder, &FileAccess::excludeFolders);
    own(kExcludeFilesLikeCommand, text::kMenuExcludeFilesLike, &FileAccess::excludeFilesLike);
    own(kExcludeProgramCommand, text::kMenuExcludeProgram, &FileAccess::excludePrograms);
    own(kExclusionsCommand, text::kMenuExclusions, &FileAccess::showExclusions);
    registerValueCommands();
}

void FileAccess::registerValueCommands()
{
    using ::s::gui::Command;
    ::s::gui::CommandRegistry& commands = *m_setup.commands;
    // The registry asks checked() to decide which radio item carries the mark. When textId is -1,
    // the caption passed here is the item's text.
    const auto radio = [&](int id, int textId, std::string caption, std::function<bool()> checked,
                           std::function<void()> run) {
        Command command;
        command.id = id;
        command.textId = textId;
        command.text = std::move(caption);
        command.mark = Command::Mark::Radio;
        command.checked = std::move(checked);
        command.run = std::move(run);
        commands.add(std::move(command));
    };
    // A refresh item is checked while the session's period equals its value.
    for (const ValueChoice& choice : kRefreshChoices)
        radio(choice.command, choice.textId, {}, [this, period = choice.value] { return m_session->getPeriod() == period; },
              [this, period = choice.value] { chooseRefresh(period); });
    // A stored limit the menu does not offer (1234) checks no item.
    for (const ValueChoice& choice : kLogLimitChoices)
        radio(choice.command, choice.textId, {}, [this, limit = choice.value] { return m_log->getLimit() == limit; },
              [this, limit = choice.value] { chooseLimit(limit); });
    // One command per language, captioned with its own name, and the page that asks for more.
    lang::Localizer& localizer = *m_setup.localizer;
    // Language commands use the language index itself as their id. With three languages the ids
    // are 0, 1 and 2, and the translate command below takes 3.
    const int languages = static_cast<int>(localizer.getLanguageCount());
    for (int index = 0; index < languages; ++index)
        radio(index, -1, localizer.getLanguage(static_cast<std::size_t>(index))->getNativeName(),
              [&localizer, index] { return localizer.getCurrentLanguageIndex() == index; },
              [this, index] { chooseLanguage(index); });
    Command translate;
    translate.id = languages;
    translate.textId = text::kMenuTranslate;
    // Without openWebPage, the translate command does nothing.
    translate.run = [this] {
        if (m_services.openWebPage)
            m_services.openWebPage(m_setup.localizer->getText(text::kTranslationPageAddress));
    };
    commands.add(std::move(translate));
    if (::s::gui::drawer::Skinner* skinner = m_setup.skinner) {
        const std::vector<std::string>& names = skinner->getSkinNames();
        // Skins beyond the command range get no item. With a range of 10 ids and 12 skins, only
        // the first 10 are offered.
        const int count = static_cast<int>(std::min<std::size_t>(names.size(), kLastSkinCommand - kFirstSkinCommand + 1));
        for (int index = 0; index < count; ++index)
            radio(kFirstSkinCommand + index, -1, names[static_cast<std::size_t>(index)],
                  [skinner, index] { return skinner->getCurrentIndex() == index; },
                  [this, index] { chooseSkin(index); });
    }
}

void FileAccess::chooseRefresh(int period)
{
    // The period goes to the session and the status line, and is stored so the next run starts
    // with it.
    m_session->setPeriod(period);
    m_status->setPeriod(period);
    m_setup.settings->setS32(m_viewPath, kRefreshFrequencyKey, period);
}

void FileAccess::chooseLimit(int limit)
{
    m_log->setLimit(limit);
    // A new cycle lets the list and counts reflect the new limit without waiting for the next
    // change.
    m_session->requestCycle();
    m_setup.settings->setS32(m_viewPath, kLogUpToKey, limit);
}

void FileAccess::chooseLanguage(int index)
{
    // The localizer's listeners (menus, labels, buttons, the window's title) take the new texts.
    lang::chooseLanguage(*m_setup.localizer, *m_setup.settings, static_cast<std::size_t>(index));
    // The stop button's caption depends on the pause state, so it is set here rather than left to
    // the localizer's listeners.
    m_stop->setText(m_setup.localizer->getText(isPaused() ? text::kButtonResume : text::kButtonStop));
    // The rows' texts in words: the Change captions are handed over, the other texts (a program
    // that ended) are asked of the localizer as the list shows them.
    m_listView->followLanguage(*m_setup.localizer);
    // Forces the rows to draw again with the new texts. The counts and the exclusions' label are
    // then redrawn in the new language.
    m_list->redraw();
    showCounts(m_shownCounts[0], m_shownCounts[1]);
    tellExclusions(true);
}

void FileAccess::chooseSkin(int index)
{
    ::s::gui::drawer::Skinner* skinner = m_setup.skinner;
    // Out-of-range indexes and a missing skin are ignored, leaving the current skin and settings
    // unchanged.
    if (skinner == nullptr || index < 0 || static_cast<std::size_t>(index) >= skinner->getSkinCount())
        return;
    const ::s::gui::drawer::ISkin* skin = skinner->getSkin(static_cast<std::size_t>(index));
    if (skin == nullptr)
        return;
    skinner->selectSkinByIndex(static_cast<std::size_t>(index));
    const std::string& name = skin->getName();
    ::s::gui::drawer::skin::storeSkinName(*m_setup.settings, name);
    // The warning colour depends on the skin, so the loss label is coloured again after each
    // switch.
    colourLossLabel(name);
}

void FileAccess::colourLossLabel(const std::string& skinName)
{
    // The same colour is used for the text and for every link state, so the label keeps one colour
    // when hovered or clicked.
    const ::s::gui::Colour warning = warningColourOf(skinName);
    m_lossLabel->setTextColour(warning);
    m_lossLabel->setLinkColours(warning, warning, warning);
}

void FileAccess::requestClear()
{
    m_session->clear();
}

void FileAccess::toggleStop()
{
    // Flips the session's pause. The button then names the action that would undo it: Resume while
    // paused, Stop while running.
    const bool paused = !m_session->isPaused();
    m_session->setPaused(paused);
    m_stop->setText(m_setup.localizer->getText(paused ? text::kButtonResume : text::kButtonStop));
}

std::vector<std::string> FileAccess::selectedPaths() const
{
    std::vector<std::string> paths;
    const int count = m_list->getSelectedCount();
    for (int i = 0; i < count; ++i) {
        ::s::gui::listbox2::Record* row = nullptr;
        std::int64_t serial = 0;
        // A selection that yields no row is skipped, so the result may hold fewer paths than the
        // selected count. The serial is not used.
        if (m_list->getSelected(i, &row, &serial) && row != nullptr)
            paths.emplace_back(rowFullPath(*row));
    }
    return paths;
}

void FileAccess::selectAll()
{
    m_list->selectAll();
}

void FileAccess::locateSelection()
{
    locate(selectedPaths());
}

void FileAccess::locate(std::vector<std::string> paths)
{
    // planLocate splits the paths, using fileExists, into folders to open and items to show.
    const LocatePlan plan = planLocate(paths, [](const std::string& path) { return platform::fileExists(path); });
    if (m_services.openFolder) {
        for (const std::string& folder : plan.openFolders)
            m_services.openFolder(folder);
    }
    if (plan.show.empty())
        return;
    // Without showItems, the folders of the items to show are opened instead.
    if (!m_services.showItems) {
        if (m_services.openFolder) {
            for (const std::string& folder : foldersOf(plan.show))
                m_services.openFolder(folder);
        }
        return;
    }
    // Without a file manager on the bus, the folders open instead.
    m_services.showItems(plan.show, [open = m_services.openFolder, shown = plan.show](bool done) {
        if (done || !open)
            return;
        for (const std::string& folder : foldersOf(shown))
            open(folder);
    });
}

void FileAccess::copySelection()
{
    if (!m_services.copyText)
        return;
    // In the order the list shows them, whatever order they were selected in.
    std::string lines;
    // One LogTexts object serves every row copied in this call.
    LogTexts texts;
    // Walks the model's rows in the order shown. Nothing reaches the clipboard when no row is
    // selected.
    for (::s::gui::listbox2::Record* row : m_list->model().rows()) {
        if (row->isSelected())
            appendTabbedLine(lines, rowCells(*row, texts, m_setup.localizer));
    }
    if (!lines.empty())
        m_services.copyText(lines);
}

void FileAccess::onLossClick()
{
    // The explanation is built from the session's losses and the platform's directory-watch limit.
    // When it is empty, no dialog is shown.
    const std::string explanation = lossMessage(m_session->losses(), platform::directoryWatchLimit(), *m_setup.localizer);
    if (!explanation.empty())
        m_window->showInformation(explanation);
}

}  // namespace s::file::gui::dialogs::fileaccess
