#include "view/FileAccess.h"

#include "changelog/KindCaptions.h"
#include "changelog/KindTable.h"
#include "counters/DiskFigures.h"
#include "foundation/HiddenCharacters.h"
#include "gui/command/CommandRegistry.h"
#include "gui/component/Box.h"
#include "gui/component/BoxLayout.h"
#include "gui/component/Window.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/listbox/ListBox2.h"
#include "gui/listbox/ListBoxEx.h"
#include "gui/listbox/ListHeader.h"
#include "gui/menu/MenuEx.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/PopupMenu.h"
#include "gui/status/Counter.h"
#include "gui/status/CounterData.h"
#include "gui/status/StatusBar.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Spacer.h"
#include "gui/widgets/TextField.h"
#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "lang/TextIds.h"
#include "session/ChangeSession.h"
#include "settings/IMappedData.h"
#include "view/ChangeColumns.h"
#include "view/ExclusionsWindow.h"
#include "view/FileAccessMenus.h"
#include "view/ListChangeView.h"
#include "view/LossReport.h"
#include "view/StatusLine.h"
#include "view/ViewSettings.h"
#include "view/WarningColour.h"

#include <array>
#include <cstdio>

namespace s::file::gui::dialogs::fileaccess {

namespace win = ::s::gui::win;
namespace layout = ::s::gui::layout;
namespace text = lang::text;
using ::s::gui::menuitem::makeSeparator;

namespace {

// Size codes of the fonts: the status texts, the smaller fonts of the buttons and the header,
// the title beside the icon.
constexpr int kStatusSizeCode = 100001;
constexpr int kSmallSizeCode = -2;
constexpr int kTitleSizeCode = -104;
// The least width of the boxes of Clear and Save Log beside the centred Stop button.
constexpr int kButtonBoxWidth = 130;

win::Spacer* across(int pixels)
{
    return win::makeSpacer(0, pixels);
}

win::Spacer* down(int pixels)
{
    return win::makeSpacer(1, pixels);
}

}  // namespace

FileAccess::FileAccess(ViewServices services) : m_services(std::move(services)) {}

FileAccess::~FileAccess()
{
    stop();
    m_exclusionsWindow.reset();
    // The window may stay a while (its owner gives it back): it keeps nothing of the view's.
    if (m_window != nullptr) {
        m_window->clearListeners();
        m_window->setContextMenu(nullptr, false);
    }
    if (m_list != nullptr)
        m_list->setContextMenu(nullptr);
    if (m_viewMenu != nullptr && m_setup.commands != nullptr)
        m_setup.commands->unfollow(*m_viewMenu);
    if (m_listMenu != nullptr)
        m_listMenu->recycle();
}

win::CheckBox* FileAccess::driveCheckBox(std::size_t index) const
{
    return index < m_driveBoxes.size() ? m_driveBoxes[index] : nullptr;
}

win::CheckBox* FileAccess::kindCheckBox(std::size_t index) const
{
    return index < m_kindBoxes.size() ? m_kindBoxes[index] : nullptr;
}

void FileAccess::build(const Setup& setup)
{
    m_setup = setup;
    m_session = setup.session;
    m_window = setup.window;
    m_viewPath = setup.windowPath + "\\" + std::string(kViewGroup);
    m_filters = std::make_unique<ChangeFilters>(m_session->roots());
    m_filters->setSettingsPath(m_viewPath);

    m_window->setResizable(true);
    m_window->setClientEdge(false);
    // Texts by id follow the language from now on (the shell's window object binds it too).
    m_window->bindLocalizer(setup.localizer);
    registerCommands();
    makeMenus();
    makeContent();
    readFilters();
    tellExclusions(true);
    defineList();
    listenToWindow();

    lang::Localizer& localizer = *setup.localizer;
    m_listView = std::make_unique<ListChangeView>(*m_list, KindCaptions(localizer));
    StatusLine::Widgets widgets{m_window, m_busy, m_busyBox, m_read, m_write, m_graph, m_lossLabel, m_statusBar};
    StatusLine::Sources sources;
    sources.diskFigures = [](std::int64_t& busy, std::int64_t& read, std::int64_t& write) {
        ::s::system::counter::getDiskBusyPercent(busy);
        ::s::system::counter::getDiskReadBytesPerSec(read);
        ::s::system::counter::getDiskWriteBytesPerSec(write);
    };
    sources.losses = [session = m_session] {
        // Told on standard error as the console tells them, with each refresh.
        session->tellLosses();
        return session->losses();
    };
    sources.iconizedToTray = [this] { return m_services.isIconizedToTray && m_services.isIconizedToTray(); };
    m_status = std::make_unique<StatusLine>(widgets, std::move(sources), localizer);
    const int period = readRefreshPeriod(*setup.settings, m_viewPath);
    m_session->setPeriod(period);
    m_status->setPeriod(period);
    m_log = std::make_unique<ChangeLog>(*m_filters, *m_listView);
    m_log->setLimit(readLogLimit(*setup.settings, m_viewPath));
    m_log->setCycleListener([this](const ChangeLog::Counts& counts) { cycled(counts); });
    m_session->subscribe(*m_log);
    // The menus' marks follow the commands' states from now on (the log's limit among them).
    m_setup.commands->follow(*m_viewMenu);
}

void FileAccess::makeMenus()
{
    lang::Localizer* localizer = m_setup.localizer;
    ::s::gui::CommandRegistry& commands = *m_setup.commands;

    if (m_setup.skinner != nullptr)
        m_skinMenu = makeSkinMenu(commands, localizer);
    m_languageMenu = makeLanguageMenu(commands, *localizer);
    m_refreshMenu = makeRefreshMenu(commands, localizer);
    m_limitMenu = makeLimitMenu(commands, localizer);

    m_viewMenu = win::makePopupMenuById(text::kMenuView, localizer);
    m_viewMenu->addSubmenu(m_refreshMenu);
    m_viewMenu->addSubmenu(m_limitMenu);
    // The shell's items (keep on top, the middle click, the session's start, Exit) are the shell's
    // commands; a shell that has none leaves them out.
    const auto addItems = [&](std::initializer_list<int> ids) {
        for (const int id : ids) {
            if (id == kSeparator)
                m_viewMenu->addItem(makeSeparator());
            else if (::s::gui::menuitem::MenuItem* item = commands.makeItem(id, localizer))
                m_viewMenu->addItem(item);
        }
    };
    addItems({kExclusionsCommand, kSeparator, kKeepOnTopCommand, kMiddleClickCommand, kStartWithSessionCommand,
              kSeparator});
    if (m_skinMenu != nullptr)
        m_viewMenu->addSubmenu(m_skinMenu);
    m_viewMenu->addSubmenu(m_languageMenu);
    addItems({kSeparator, kExitCommand});
    m_viewMenu->addListener(this);

    m_menuBar = win::makeMenuBar();
    m_menuBar->addSubmenu(m_viewMenu);
    m_menuBar->addSubmenu(makeAboutMenu(commands, localizer));
    m_menuBar->addListener(this);
    m_window->setMenuBar(m_menuBar);
    // The bar owns the View menu, which is also the window's context menu.
    m_window->setContextMenu(m_viewMenu, false);
}

void FileAccess::makeContent()
{
    m_busy = win::makeLabel("Collecting Information..", false, kStatusSizeCode);
    m_read = win::makeLabel("0 B/s", false, kStatusSizeCode);
    m_write = win::makeLabel("0 B/s", false, kStatusSizeCode);

    m_graph = win::makeCounter(100, 90);
    for (::s::gui::counter::CounterData* series : {m_graph->getFirstSeries(), m_graph->getSecondSeries()}) {
        series->setValuesPerSample(1);
        series->setCapacity(1000);
        series->setTop(100);
        series->setBase(0);
        series->setAutoScale(true);
        series->setMinimumTop(1024);
    }
    m_graph->setShowSecondSeries(true);

    m_busyBox = win::makeBox(-1, -1, layout::kLeft, layout::kBottom, 0, 0, 0, 0, layout::kHorizontal);
    m_statusBar = win::makeStatusBar();

    m_save = win::makeButtonById(text::kButtonSaveLog, -1, 18);
    m_stop = win::makeButtonById(text::kButtonStop, -1, 18);
    m_stop->setFixedWidth(200);
    m_clear = win::makeButtonById(text::kButtonClear, -1, 18);

    win::ListBoxEx* listBox = win::makeListBoxEx(100, 100);
    m_list = listBox->getList();
    for (const KindEntry& kind : kKindTable)
        m_kindBoxes.push_back(win::makeCheckBoxById(kind.captionId, false));

    win::Box* kindBar = win::makeBox(-1, -1, layout::kLeft, layout::kTop, 10, 0, 12, 0, layout::kHorizontal);
    for (win::CheckBox* box : m_kindBoxes)
        kindBar->add(box);
    win::Box* driveBar = win::makeBox(100, -1, layout::kLeft, layout::kTop, 10, 0, 12, 0, layout::kFlow);
    for (const std::string& root : m_session->roots()) {
        // A mount point is a name: its hidden characters show. A long one ends in "…" where the
        // bar is narrower than it.
        win::CheckBox* box = win::makeCheckBox(base::visibly(root), false);
        box->setEllipsis(true);
        m_driveBoxes.push_back(box);
        driveBar->add(box);
    }
    m_filterField = win::makeTextField(-1, "");
    m_filterField->setPlaceholderId(text::kFilterPlaceholder);
    m_filterField->setFixedWidth(190);
    m_filterField->setMaxLength(TextFilter::kMaxBytes);
    m_filterField->addChangeListener(this);
    // Where the window is narrower than the drives, the kinds and the filter box side by side (a
    // large scale, a language of long captions, long roots), the filter box goes to a row of its
    // own at the right, below the kinds, and the kinds with it when they do not fit beside the
    // drives.
    win::Box* filterBar = win::makeBox(100, -1, layout::kRight, layout::kTop, 0, 6, 0, 6, layout::kHorizontal);
    filterBar->setWrap(true);
    filterBar->add(driveBar);
    filterBar->add(kindBar);
    filterBar->add(m_filterField);

    // Clear and Save Log stand in boxes at least 130 pixels wide, wider where their caption needs
    // it (a pile of the 130-pixel spacer and the button).
    win::Box* clearBox = win::makeBox(-1, -1, layout::kLeft, layout::kTop, 0, 0, 0, 0, layout::kPile);
    clearBox->add(across(kButtonBoxWidth));
    clearBox->add(m_clear);
    win::Box* stopBox = win::makeBox(100, -1, layout::kCentre, layout::kTop, 0, 0, 0, 0, layout::kHorizontal);
    stopBox->add(m_stop);
    win::Box* saveBox = win::makeBox(-1, -1, layout::kRight, layout::kTop, 0, 0, 0, 0, layout::kPile);
    saveBox->add(across(kButtonBoxWidth));
    saveBox->add(m_save);
    win::Box* buttonRow = win::makeBox(100, -1, layout::kLeft, layout::kTop, 0, 0, 0, 0, layout::kHorizontal);
    buttonRow->add(clearBox);
    buttonRow->add(stopBox);
    buttonRow->add(saveBox);

    win::Box* mainColumn = win::makeBox(100, 100, layout::kLeft, layout::kTop, 0, 0, 0, 0, layout::kVertical);
    mainColumn->add(filterBar);
    mainColumn->add(listBox);
    mainColumn->add(down(2));
    mainColumn->add(buttonRow);

    // The graph fills what the texts leave; the lost-changes label gives way only when the graph
    // has nothing more to give.
    win::Box* statusContent = win::makeBox(100, 100, layout::kLeft, layout::kBottom, 0, 0, 0, 0, layout::kHorizontal);
    statusContent->setFillersLast(true);
    makeStatusContent(statusContent);
    m_statusBar->add(statusContent);

    // The status bar is the root's last row, below the buttons (docked to the window instead,
    // it would lie over them).
    m_statusBar->setFixedHeight(16, false);
    win::Box* root = win::makeBox(100, 100, 0, 0, -1, -1, 4, 4, layout::kVertical);
    root->add(makeTopBar());
    root->add(mainColumn);
    root->add(m_statusBar);
    m_window->add(root);

    m_buttonCommands = {{m_clear, kClearLogCommand}, {m_stop, kStopResumeCommand}, {m_save, kSaveLogCommand}};
    for (const auto& buttonCommand : m_buttonCommands) {
        buttonCommand.first->addClickListener(this);
        buttonCommand.first->setFontSizeCode(kSmallSizeCode);
    }
}

void FileAccess::makeStatusContent(win::Box* statusContent)
{
    // Empty (without room) until a filter is on.
    m_shownLabel = win::makeLabel("", false, kStatusSizeCode);
    statusContent->add(m_shownLabel);
    statusContent->add(across(10));
    // Empty (without room) while no exclusion is in force and none left a change out; else a
    // link to the exclusions' window.
    m_exclusionsLabel = win::makeLabel("", false, kStatusSizeCode);
    m_exclusionsLabel->addClickListener(this);
    statusContent->add(m_exclusionsLabel);
    statusContent->add(across(10));
    m_busyBox->add(m_busy);
    statusContent->add(m_busyBox);
    statusContent->add(across(7));
    statusContent->add(m_graph);
    statusContent->add(across(12));
    statusContent->add(win::makeLabelById(text::kStatusRead, false, kStatusSizeCode));
    win::Box* readBox = win::makeRowBox(100, 65);
    readBox->add(m_read);
    statusContent->add(readBox);
    statusContent->add(across(10));
    statusContent->add(win::makeLabelById(text::kStatusWrite, false, kStatusSizeCode));
    win::Box* writeBox = win::makeRowBox(100, 65);
    writeBox->add(m_write);
    statusContent->add(writeBox);
    statusContent->add(across(7));
    // What was lost, in the warning colour; empty (and so without room) while nothing was. A
    // link while it tells something: a click explains the cause and the fix, after the label's
    // whole text, which ends in "…" where the bar is too short for it.
    m_lossLabel = win::makeLabel("", true, kStatusSizeCode);
    const ::s::gui::drawer::ISkin* skin =
        m_setup.skinner != nullptr ? m_setup.skinner->getCurrentSkin() : nullptr;
    colourLossLabel(skin != nullptr ? skin->getName() : std::string());
    m_lossLabel->addClickListener(this);
    statusContent->add(m_lossLabel);
    statusContent->add(across(7));
}

win::Box* FileAccess::makeTopBar()
{
    win::Box* titleGroup = win::makeBox(100, -1, layout::kCentre, layout::kMiddle, 0, 0, 0, 0, layout::kHorizontal);
    titleGroup->setFixedHeight(26, false);
    if (m_setup.icon16 != nullptr)
        titleGroup->add(win::makeImage(m_setup.icon16));
    titleGroup->add(across(5));
    titleGroup->add(win::makeLabelById(m_setup.titleTextId, false, kTitleSizeCode));

    m_minimize = win::makeButton(kMinimizeGlyph, 18, 18);
    m_maximize = win::makeButton(kMaximizeGlyph, 18, 18);
    m_iconize = win::makeButton(kIconizeGlyph, 18, 18);
    win::Box* topBar = win::makeBox(100, -1, layout::kLeft, layout::kMiddle, 0, 0, 0, 0, layout::kHorizontal);
    topBar->setFixedHeight(26, false);
    topBar->add(m_menuBar);
    topBar->add(titleGroup);
    topBar->add(across(122));
    for (win::Button* glyph : {m_minimize, m_maximize, m_iconize}) {
        glyph->addClickListener(this);
        topBar->add(glyph);
        if (glyph != m_iconize)
            topBar->add(across(2));
    }
    return topBar;
}

void FileAccess::readFilters()
{
    map::IMappedData& settings = *m_setup.settings;
    m_filters->load(settings);
    const FilterSnapshot now = m_filters->snapshot();
    for (std::size_t i = 0; i < m_driveBoxes.size(); ++i) {
        m_driveBoxes[i]->setCheckedSilently(i < now.driveEnabled.size() && now.driveEnabled[i] != 0);
        m_driveBoxes[i]->addCheckedListener(this);
        m_driveBoxes[i]->addUncheckedListener(this);
    }
    for (std::size_t i = 0; i < m_kindBoxes.size(); ++i) {
        m_kindBoxes[i]->setCheckedSilently(now.kinds.*kKindTable[i].flag);
        m_kindBoxes[i]->addCheckedListener(this);
        m_kindBoxes[i]->addUncheckedListener(this);
    }
}

void FileAccess::defineList()
{
    defineChangeColumns(*m_list, *m_setup.localizer);
    m_list->getHeader()->setHeight(17);
    m_list->getHeader()->getFont().setSizeCode(kSmallSizeCode);
    m_list->setFullRowSelect(true);
    m_list->setAlternateRows(true);
    m_list->setPassEmptyAreaClicks(true);
    m_listMenu = makeCommandMenu(*m_setup.commands, -1,
                                 {kLocateCommand, kSeparator, kExcludeFolderCommand, kExcludeFilesLikeCommand,
                                  kExcludeProgramCommand, kSeparator, kExclusionsCommand},
                                 m_setup.localizer);
    m_listMenu->setTitle("Listbox Popup Menu");
    m_listMenu->addListener(this);
    m_list->setContextMenu(m_listMenu);
    m_list->addBeforeMenuListener(this);
    m_list->addActivateListener(this);
    m_list->addColumnsReorderedListener(this);

    const std::vector<int> order = readColumnOrder(*m_setup.settings, m_setup.windowPath + "\\" +
                                                                           std::string(kColumnOrderGroup),
                                                   m_list->getColumnCount());
    if (!order.empty())
        m_list->setColumnOrder(order);
}

void FileAccess::listenToWindow()
{
    m_window->setContextMenu(m_viewMenu, false);
    m_window->addEventListener(this);
    m_window->addCloseListener(this);
    m_window->addSizeStateListener(this);
    m_window->addKeyListener(this);
    m_window->addTimerListener(this);
}

void FileAccess::start()
{
    m_status->startRefreshing();
    // The first figures; from then on the status line refreshes itself between cycles.
    m_status->refreshStatus();
}

void FileAccess::stop()
{
    // Before anything the status line reads goes.
    if (m_status)
        m_status->stopRefreshing();
    // The log is one of the session's subscribers: the session's last cycle comes before the log
    // and its list go.
    if (m_session != nullptr)
        m_session->stop();
}

bool FileAccess::isPaused() const
{
    return m_session != nullptr && m_session->isPaused();
}

std::int64_t FileAccess::longestSendMicroseconds() const
{
    // The list's batches wait for the window's thread; the status line's event does not.
    return m_listView ? m_listView->longestWaitMicroseconds() : 0;
}

std::string FileAccess::summary() const
{
    const ChangeLog::Counts counts = m_log ? m_log->getCounts() : ChangeLog::Counts{};
    const BatchCounts batches = m_session != nullptr ? m_session->getBatchCounts() : BatchCounts{};
    const WatchLossCounts losses = m_session != nullptr ? m_session->getLossCounts() : WatchLossCounts{};
    const auto n = [](std::uint64_t value) { return std::to_string(value); };
    return "ostrel: logged " + n(counts.logged) + ", shown " + n(counts.shown) + ", merged " + n(batches.merged) +
           ", dropped " + n(batches.dropped + counts.dropped) + " (beyond the log's limit), " + "discarded " +
           n(batches.discarded) + " while stopped, directory writes " + n(batches.directoryWrites) + "; lost " +
           n(m_session != nullptr ? m_session->getLostCount() : 0) + " times, blind directories " + n(losses.mostBlindDirectories) +
           ", unreadable directories " + n(losses.unreadableDirectories) + "; excluded " +
           n(m_session != nullptr ? m_session->exclusions().excludedCount() : 0) + "; longest send " +
           std::to_string(longestSendMicroseconds()) + " us; cycles " +
           n(m_session != nullptr ? m_session->getCycleCount() : 0) + ", wake-ups " +
           n(m_session != nullptr ? m_session->getWakeCount() : 0);
}

}  // namespace s::file::gui::dialogs::fileaccess
