// The main view's filter box, its shown/logged count and the exclusions, on the window's thread
// (but cycled, on the session's cycle thread).
#include "access/ExclusionScope.h"
#include "changelog/ChangeRow.h"
#include "changelog/RefreshSchedule.h"
#include "foundation/HiddenCharacters.h"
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
#include <cstdio>
#include <utility>

namespace s::file::gui::dialogs::fileaccess {

namespace win = ::s::gui::win;
namespace text = lang::text;
using session::addExclusion;
using session::extensionExclusionOf;
using session::folderExclusionOf;

namespace {

// The name of the window event by which cycled hands the counts to the window's thread, where
// takeCountsEvent recognizes it by this same name.
constexpr std::string_view kCountsEvent = "UpdateShownCount";
// A menu item names its target in at most this many characters.
constexpr std::size_t kMostTargetCharacters = 60;

// The folder a change's path lies in ("/" for a name in the root); empty for a path without one.
std::string_view folderPartOf(std::string_view path)
{
    // Only the last slash counts: "/a/b.txt" gives "/a", "/b.txt" gives "/" (a slash at 0 keeps
    // one character), and "b.txt", with no slash, gives an empty view.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return path.substr(0, slash == 0 ? 1 : slash);
}

// The target as a menu item names it: its hidden characters shown, a long one cut in the middle
// (its start and its end tell most), and ", …" when the selection holds others too.
std::string targetCaption(std::string_view target, bool more)
{
    std::string shown = base::visibly(target);
    std::vector<std::size_t> starts;
    // Counts characters, not bytes: a byte whose top two bits are not 10 starts a UTF-8 sequence,
    // so starts holds the offset of each character.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    // With the limit of 60, head is 20 and tail is 39, so the first 20 characters, the marker and
    // the last 39 make 60 in all. The cuts fall on character starts, so no sequence is split.
    if (starts.size() > kMostTargetCharacters) {
        const std::size_t head = kMostTargetCharacters / 3;
        const std::size_t tail = kMostTargetCharacters - head - 1;
        shown = shown.substr(0, starts[head]) + "\xE2\x80\xA6" + shown.substr(starts[starts.size() - tail]);
    }
    if (more)
        shown += ", \xE2\x80\xA6";
    return shown;
}

// The first of the texts, and whether the others hold another one.
std::pair<std::string_view, bool> firstOf(const std::vector<std::string>& texts)
{
    // An empty list gives an empty view and no others.
    if (texts.empty())
        return {{}, false};
    // Only a text that differs from the first counts: {"/a", "/a"} gives false, so two selected
    // changes in one folder do not add the marker.
    const bool more = std::any_of(texts.begin() + 1, texts.end(), [&](const std::string& t) { return t != texts[0]; });
    return {texts[0], more};
}

}  // namespace

void FileAccess::filterTextChanged()
{
    // The filter takes the field's text first, so the cycle requested next applies it.
    m_filters->setText(m_filterField->getText());
    m_session->requestCycle();
    // The field's text alone can turn the filter on or off, so the label is redrawn at once with
    // the last counts. The new counts arrive later by the counts event.
    showCounts(m_shownCounts[0], m_shownCounts[1]);
}

void FileAccess::focusFilter()
{
    m_window->setFocus(m_filterField);
    m_filterField->selectAll();
}

void FileAccess::clearFilter()
{
    // Returns early so that an already empty field requests no cycle.
    if (m_filterField->getText().empty())
        return;
    m_filterField->setText("");
    filterTextChanged();
}

bool FileAccess::isFilterOn() const
{
    const auto off = [](const win::CheckBox* box) { return !box->isChecked(); };
    // The filter is on when TextFilter of the field's text is not empty or when any kind or drive
    // box is unchecked. With every box checked and no text, showCounts leaves its label empty.
    return !TextFilter(m_filterField->getText()).empty() || std::any_of(m_kindBoxes.begin(), m_kindBoxes.end(), off) ||
           std::any_of(m_driveBoxes.begin(), m_driveBoxes.end(), off);
}

void FileAccess::cycled(const ChangeLog::Counts& counts)
{
    // The status line is refreshed from here only at the periods the schedule picks.
    if (RefreshSchedule::cycleRefreshesStatus(m_session->getPeriod()))
        m_status->refreshStatus();
    const std::int64_t now[2] = {static_cast<std::int64_t>(counts.inList), static_cast<std::int64_t>(counts.inLog)};
    // The event is sent only when a count changed since the last one sent, so an idle cycle posts
    // nothing to the window. m_sentCounts is touched only here.
    if (std::equal(now, now + 2, m_sentCounts))
        return;
    std::copy(now, now + 2, m_sentCounts);
    // The window's thread receives these two numbers in takeCountsEvent, which passes them to
    // showCounts.
    m_window->sendEvent(kCountsEvent, now[0], now[1]);
}

void FileAccess::showCounts(std::int64_t inList, std::int64_t inLog)
{
    // Kept so that filterTextChanged can redraw the label before the next counts arrive.
    m_shownCounts[0] = inList;
    m_shownCounts[1] = inLog;
    std::string label;
    // With the filter off the label is set empty, which hides the shown-of-logged count.
    if (isFilterOn())
        label = lang::fillIn(m_setup.localizer->getText(text::kStatusShown),
                             {std::to_string(inList), std::to_string(inLog)});
    // The status bar is laid out again only when setText reports true.
    if (m_shownLabel->setText(label))
        m_statusBar->relayout();
}

void FileAccess::tellExclusions(bool relabel)
{
    const std::uint64_t excluded = m_session->exclusions().excludedCount();
    // Without relabel, the label is rebuilt only when the excluded count changed. Relabel forces
    // it, as when the rules changed but nothing more has been left out yet.
    if (!relabel && excluded == m_shownExcluded)
        return;
    m_shownExcluded = excluded;
    // What was left out once it is something; until then, that rules are in force at all.
    std::string label;
    if (excluded > 0)
        label = lang::fillIn(m_setup.localizer->getText(text::kStatusExcluded), {std::to_string(excluded)});
    else if (m_session->rulesInForce() > 0)
        label = lang::fillIn(m_setup.localizer->getText(text::kStatusExclusionsInForce),
                             {std::to_string(m_session->rulesInForce())});
    // The label is a link exactly when it has text, so an empty label offers nothing to click. The
    // link state is set only when it differs.
    if (m_exclusionsLabel->isLink() != !label.empty())
        m_exclusionsLabel->setLink(!label.empty());
    if (m_exclusionsLabel->setText(label))
        m_statusBar->relayout();
}

bool FileAccess::takeCountsEvent()
{
    // Any other event returns false so that the caller can handle it.
    if (m_window->getEventName() != kCountsEvent)
        return false;
    showCounts(m_window->getEventValue1().number(), m_window->getEventValue2().number());
    return true;
}

void FileAccess::setStoredExclusions(std::vector<Exclusion> rules)
{
    // The session gets the rules first, so the relabel below reads its new rule count.
    m_session->setStoredExclusions(rules);
    tellExclusions(true);
    // An open exclusions window is shown the same rules, including ones added from the list's
    // menu.
    if (m_exclusionsWindow)
        m_exclusionsWindow->setRules(rules);
}

void FileAccess::prepareListMenu()
{
    // Each item names what it would leave out (the first selected change's folder, extension and
    // program), so that a slip of the hand is seen before it is made.
    const std::vector<std::string> paths = selectedPaths();
    std::vector<std::string> folders;
    std::vector<std::string> extensions;
    for (const std::string& path : paths) {
        // A path with no folder part adds nothing, so the item is disabled when no selected path
        // has one.
        if (const std::string_view folder = folderPartOf(path); !folder.empty())
            folders.emplace_back(folder);
        if (Exclusion extension; extensionExclusionOf(path, extension))
            extensions.push_back(std::move(extension.text));
    }
    std::vector<std::string> programs;
    for (std::string& name : selectedPrograms()) {
        std::string error;
        // Only names that parse as a program rule are offered; the error text is not used here.
        if (Exclusion program; parseExcludedProgram(name, program, error))
            programs.push_back(std::move(name));
    }
    // A caption of its own, made again in the current language at each showing.
    const auto offer = [this](int command, int textId, const std::vector<std::string>& targets,
                              std::string_view none) {
        const auto [first, more] = firstOf(targets);
        // An empty target list disables the item and captions it with the placeholder passed as
        // none.
        m_listMenu->setItemEnabled(command, !targets.empty());
        m_listMenu->setItemTextId(command, -1);
        m_listMenu->setItemText(command, lang::fillIn(m_setup.localizer->getText(textId),
                                                      {targets.empty() ? std::string(none) : targetCaption(first, more)}));
    };
    offer(kExcludeFolderCommand, text::kMenuExcludeFolder, folders, "\xE2\x80\xA6");
    // The files-like item uses "*.*" as its placeholder, and the other two use the marker.
    offer(kExcludeFilesLikeCommand, text::kMenuExcludeFilesLike, extensions, "*.*");
    offer(kExcludeProgramCommand, text::kMenuExcludeProgram, programs, "\xE2\x80\xA6");
}

std::vector<std::string> FileAccess::selectedPrograms() const
{
    std::vector<std::string> names;
    const int count = m_list->getSelectedCount();
    for (int i = 0; i < count; ++i) {
        ::s::gui::listbox2::Record* row = nullptr;
        std::int64_t serial = 0;
        // A selection entry that cannot be read, has no row, or whose row has no process name is
        // skipped. Equal names are all kept, and firstOf tells whether they differ.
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
    // The program command works on process names, and both other commands work on the selected
    // paths.
    const std::vector<std::string> texts = programs ? selectedPrograms() : selectedPaths();
    // Rules are added to a copy of the stored list, which is stored once at the end.
    std::vector<Exclusion> rules = m_session->storedExclusions();
    bool added = false;
    // A watched folder, or one that holds it, would leave out every change there from then on,
    // across restarts: refused, and said why.
    std::vector<std::string> refusals;
    for (const std::string& text : texts) {
        if (command == kExcludeFolderCommand) {
            const Exclusion folder{Exclusion::Kind::Folder, std::string(folderPartOf(text))};
            // For a folder, one that is a session root or holds one is refused before any rule is
            // made from it.
            if (const std::string_view hidden = watchedFolderHiddenBy(folder, m_session->roots()); !hidden.empty()) {
                // The refusal names just the folder when it equals the hidden watched folder, or
                // both folders when it only lies above it.
                std::string refusal =
                    folder.text == hidden
                        ? lang::fillIn(m_setup.localizer->getText(text::kExcludeWatchedFolder),
                                       {base::isolatedVisibly(folder.text)})
                        : lang::fillIn(m_setup.localizer->getText(text::kExcludeAboveWatchedFolder),
                                       {base::isolatedVisibly(folder.text), base::isolatedVisibly(hidden)});
                // Several selected changes in one folder would give the same message, so it is
                // kept once.
                if (std::find(refusals.begin(), refusals.end(), refusal) == refusals.end())
                    refusals.push_back(std::move(refusal));
                continue;
            }
        }
        Exclusion rule;
        std::string error;
        // Any command other than the three makes no rule, because the last branch is false.
        const bool made = programs                                ? parseExcludedProgram(text, rule, error)
                          : command == kExcludeFolderCommand      ? folderExclusionOf(text, rule)
                          : command == kExcludeFilesLikeCommand && extensionExclusionOf(text, rule);
        // added comes last so that addExclusion still runs for every text after an earlier one was
        // added.
        added = (made && addExclusion(rules, std::move(rule))) || added;
    }
    // Nothing is stored, and the label is not refreshed, when no rule was added.
    if (added)
        setStoredExclusions(std::move(rules));
    if (!refusals.empty()) {
        std::string message;
        for (const std::string& refusal : refusals)
            message += (message.empty() ? "" : "\n\n") + refusal;
        m_window->showError(message);
    }
}

void FileAccess::showExclusions()
{
    // The window is made on first use and kept; its callback sends edits back through
    // setStoredExclusions.
    if (!m_exclusionsWindow) {
        m_exclusionsWindow = std::make_unique<ExclusionsWindow>(
            *m_setup.localizer, m_setup.skinner,
            [this](std::vector<Exclusion> rules) { setStoredExclusions(std::move(rules)); });
    }
    // Each showing gets the session's stored rules as they are now.
    m_exclusionsWindow->show(*m_window, m_session->storedExclusions());
}

}  // namespace s::file::gui::dialogs::fileaccess
