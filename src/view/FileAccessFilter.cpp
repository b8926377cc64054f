// The main view's filter box, its shown/logged count and the exclusions, on the window's thread
// (but cycled, on the session's cycle thread).
#include "changelog/ChangeRow.h"
#include "changelog/LineText.h"
#include "changelog/RefreshSchedule.h"
#include "gui/component/Box.h"
#include "gui/component/Window.h"
#include "gui/list/Record.h"
#include "gui/listbox/ListBox2.h"
#include "gui/menu/PopupMenu.h"
#include "gui/status/StatusBar.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextField.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "session/ChangeSession.h"
#include "session/ExclusionSettings.h"
#include "settings/IMappedData.h"
#include "view/ExclusionsWindow.h"
#include "view/FileAccess.h"
#include "view/FileAccessMenus.h"
#include "view/StatusLine.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

namespace win = ::s::gui::win;
namespace text = lang::text;
using session::addExclusion;
using session::extensionExclusionOf;
using session::folderExclusionOf;

namespace {

constexpr std::string_view kCountsEvent = "UpdateShownCount";

}  // namespace

void FileAccess::filterTextChanged()
{
    m_filters->setText(m_filterField->getText());
    m_session->requestCycle();
    showCounts(m_shownCounts[0], m_shownCounts[1], m_shownCounts[2]);
}

void FileAccess::focusFilter()
{
    m_window->setFocus(m_filterField);
    m_filterField->selectAll();
}

void FileAccess::clearFilter()
{
    if (m_filterField->getText().empty())
        return;
    m_filterField->setText("");
    filterTextChanged();
}

bool FileAccess::isFilterOn() const
{
    const auto off = [](const win::CheckBox* box) { return !box->isChecked(); };
    return !TextFilter(m_filterField->getText()).empty() || std::any_of(m_kindBoxes.begin(), m_kindBoxes.end(), off) ||
           std::any_of(m_driveBoxes.begin(), m_driveBoxes.end(), off);
}

void FileAccess::cycled(const ChangeLog::Counts& counts)
{
    if (RefreshSchedule::cycleRefreshesStatus(m_session->getPeriod()))
        m_status->refreshStatus();
    const std::int64_t now[3] = {static_cast<std::int64_t>(counts.inList), static_cast<std::int64_t>(counts.inLog),
                                 static_cast<std::int64_t>(m_session->exclusions().excludedCount())};
    if (std::equal(now, now + 3, m_sentCounts))
        return;
    std::copy(now, now + 3, m_sentCounts);
    m_window->sendEvent(kCountsEvent, now[0], now[1], now[2]);
}

void FileAccess::showCounts(std::int64_t inList, std::int64_t inLog, std::int64_t excluded)
{
    m_shownCounts[0] = inList;
    m_shownCounts[1] = inLog;
    m_shownCounts[2] = excluded;
    lang::Localizer& localizer = *m_setup.localizer;
    std::string label;
    if (isFilterOn())
        label = lang::fillIn(localizer.getText(text::kStatusShown), {std::to_string(inList), std::to_string(inLog)});
    if (excluded > 0) {
        if (!label.empty())
            label += " \u00B7 ";
        label += lang::fillIn(localizer.getText(text::kStatusExcluded), {std::to_string(excluded)});
    }
    if (m_shownLabel->setText(label))
        m_statusBar->relayout();
}

bool FileAccess::takeCountsEvent()
{
    if (m_window->getEventName() != kCountsEvent)
        return false;
    showCounts(m_window->getEventValue1().number(), m_window->getEventValue2().number(),
               m_window->getEventValue3().number());
    return true;
}

void FileAccess::setStoredExclusions(std::vector<Exclusion> rules)
{
    m_session->setStoredExclusions(rules);
    if (m_exclusionsWindow)
        m_exclusionsWindow->setRules(rules);
}

void FileAccess::prepareListMenu()
{
    // The rules the first selected change offers; the pattern shows in the item's caption.
    const std::vector<std::string> paths = selectedPaths();
    Exclusion folder;
    Exclusion extension;
    const bool hasFolder = !paths.empty() && folderExclusionOf(paths.front(), folder);
    const bool hasExtension = !paths.empty() && extensionExclusionOf(paths.front(), extension);
    m_listMenu->setItemEnabled(kExcludeFolderCommand, hasFolder);
    m_listMenu->setItemEnabled(kExcludeFilesLikeCommand, hasExtension);
    const std::string caption = lang::fillIn(m_setup.localizer->getText(text::kMenuExcludeFilesLike),
                                             {hasExtension ? escaped(extension.text) : std::string("*.*")});
    // A caption of its own, made again in the current language at each showing.
    m_listMenu->setItemTextId(kExcludeFilesLikeCommand, -1);
    m_listMenu->setItemText(kExcludeFilesLikeCommand, caption);
    Exclusion program;
    const std::vector<std::string> programs = selectedPrograms();
    std::string error;
    m_listMenu->setItemEnabled(kExcludeProgramCommand,
                               !programs.empty() && parseExcludedProgram(programs.front(), program, error));
}

std::vector<std::string> FileAccess::selectedPrograms() const
{
    std::vector<std::string> names;
    const int count = m_list->getSelectedCount();
    for (int i = 0; i < count; ++i) {
        ::s::gui::listbox2::Record* row = nullptr;
        std::int64_t serial = 0;
        if (m_list->getSelected(i, &row, &serial) && row != nullptr && !rowProcessName(*row).empty())
            names.emplace_back(rowProcessName(*row));
    }
    return names;
}

void FileAccess::excludeFolders()
{
    excludeSelected(kExcludeFolderCommand);
}

void FileAccess::excludeFilesLike()
{
    excludeSelected(kExcludeFilesLikeCommand);
}

void FileAccess::excludePrograms()
{
    excludeSelected(kExcludeProgramCommand);
}

void FileAccess::excludeSelected(int command)
{
    const bool programs = command == kExcludeProgramCommand;
    const std::vector<std::string> texts = programs ? selectedPrograms() : selectedPaths();
    std::vector<Exclusion> rules = m_session->storedExclusions();
    bool added = false;
    for (const std::string& text : texts) {
        Exclusion rule;
        std::string error;
        const bool made = programs                                ? parseExcludedProgram(text, rule, error)
                          : command == kExcludeFolderCommand      ? folderExclusionOf(text, rule)
                          : command == kExcludeFilesLikeCommand && extensionExclusionOf(text, rule);
        added = (made && addExclusion(rules, std::move(rule))) || added;
    }
    if (added)
        setStoredExclusions(std::move(rules));
}

void FileAccess::showExclusions()
{
    if (!m_exclusionsWindow) {
        m_exclusionsWindow = std::make_unique<ExclusionsWindow>(
            *m_setup.localizer, m_setup.skinner,
            [this](std::vector<Exclusion> rules) { setStoredExclusions(std::move(rules)); });
    }
    m_exclusionsWindow->show(*m_window, m_session->storedExclusions());
}

}  // namespace s::file::gui::dialogs::fileaccess
