/*
 * Drives the main change-log view end to end in a headless window. The fixture builds a
 * ChangeSession over the roots and a FileAccess view over it, and wires the shell's services to
 * stubs that record what the view asked. Changes arrive through the session's pending queue or, in
 * a few tests, through a real watch. The refresh task runs on its own thread and sends to the
 * window, so every wait pumps the window until a condition holds. The tests cover the view's
 * menus, filters, exclusions, saved logs, locating, languages and layout, plus the StatusLine and
 * the exclusion settings on their own.
 */
#include "ChangeLogTestSupport.h"
#include "FitProbe.h"
#include "ToolkitTesting.h"
#include "ViewTesting.h"
#include "changelog/ChangeRow.h"
#include "gui/command/CommandRegistry.h"
#include "gui/component/Box.h"
#include "gui/component/BoxLayout.h"
#include "gui/drawer/Skinner.h"
#include "gui/list/Record.h"
#include "gui/listbox/ListBox2.h"
#include "gui/menu/PopupMenu.h"
#include "gui/skin/ThinWindow.h"
#include "gui/text/TextEngine.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextField.h"
#include "gui/widgets/TextField.h"
#include "gui/win/MessageBox.h"
#include "lang/LangPack.h"
#include "lang/LanguageSetting.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "platform/ChangeProcess.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/SystemClock.h"
#include "session/ChangeSession.h"
#include "session/ExclusionSettings.h"
#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"
#include "support/TempFolder.h"
#include "view/ExclusionsWindow.h"
#include "view/FileAccess.h"
#include "view/FileAccessMenus.h"
#include "view/Locating.h"
#include "view/LogFileName.h"
#include "view/StatusLine.h"
#include "view/ViewSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace win = s::gui::win;
namespace fa = s::file::gui::dialogs::fileaccess;
namespace session = s::file::session;
namespace text = s::lang::text;
using K = fa::ChangeKind;
using changelog_test::recordOf;
using Mark = win::PopupMenu::Mark;

// Root of the settings tree the store maps. Every key the tests read or write lies below it.
constexpr const char* kBase = "Software\\Quillon\\Quillon Ostrel\\SaveData";
// Path of the view's settings: refresh period, log limit, one flag per change kind, one per drive
// root, and the Exclusions list below it.
constexpr const char* kView = "MainWindow\\View";

// What the view asked of the shell.
struct ShellLog {
    // Ids of the shell commands that ran, in the order they ran.
    std::vector<int> commands;
    // Each list of paths handed to showItems, one entry per call.
    std::vector<std::vector<std::string>> shown;
    std::vector<std::string> openedFolders;
    // Each question put to the save dialog, kept so that tests can check its title, folder and
    // proposed name.
    std::vector<fa::ViewServices::SaveQuestion> questions;
    std::vector<std::string> copied;
    // The answer the save dialog gives: the path chosen, or empty for a cancel.
    std::string chosenPath;
    // What showItems reports back. False makes the view fall back to opening folders.
    bool fileManager = true;
};

// The main view in a headless window on the test's thread, fed through its pending queue, with
// the drives "/a" and "/b". The refresh task sends to the window, so the test pumps while it
// waits for anything the task does.
class MainView : public s::gui::testing::HeadlessDesk {
protected:
    void SetUp() override
    {
        HeadlessDesk::SetUp();
        // The settings live in a file in the test's temporary folder, so a test sees only what it
        // stores itself.
        store = std::make_unique<s::reg::win::RegistryStore>(folder.file("settings.xml"));
        settings = s::reg::MappedData::open(*store, kBase);
        localizer = view_test::programLocalizer();
        // The shell's commands go into the registry before any view is built, so runCommand and
        // the key lookups can find them.
        registerShellCommands();
    }
    void TearDown() override
    {
        // The view is stopped while the desk still serves the window, because the view's task may
        // be waiting on that window.
        stopView();
        HeadlessDesk::TearDown();
    }

    fa::ViewServices services()
    {
        fa::ViewServices s;
        // Records the paths, then answers at once with the fileManager flag.
        s.showItems = [this](const std::vector<std::string>& paths, std::function<void(bool)> shown) {
            shell.shown.push_back(paths);
            shown(shell.fileManager);
        };
        s.openFolder = [this](const std::string& path) { shell.openedFolders.push_back(path); };
        // Answers Cancelled when no path is set and Chosen with the path otherwise. The answering
        // thread is joined before askSaveFile returns, so the answer has arrived, from another
        // thread, by the time the view's call comes back.
        s.askSaveFile = [this](const fa::ViewServices::SaveQuestion& question,
                               std::function<void(fa::ViewServices::SaveAnswer)> answered) {
            shell.questions.push_back(question);
            fa::ViewServices::SaveAnswer answer;
            answer.status = shell.chosenPath.empty() ? fa::ViewServices::SaveAnswer::Status::Cancelled
                                                     : fa::ViewServices::SaveAnswer::Status::Chosen;
            answer.path = shell.chosenPath;
            // As the portal answers: from another thread.
            std::thread([answered, answer] { answered(answer); }).join();
        };
        // The documents folder is the temporary folder, so the default log folder gets made inside
        // it.
        s.documentsFolder = [this] { return folder.path().string(); };
        s.copyText = [this](const std::string& text) {
            shell.copied.push_back(text);
            // Copying always succeeds here, and each copied text is kept.
            return true;
        };
        return s;
    }

    // The view fed through its pending queue, or watching its roots for real.
    void makeView(s::gui::drawer::Skinner* skinner = nullptr, std::vector<std::string> roots = {"/a", "/b"},
                  bool watch = false)
    {
        // Each makeView opens a window of 1000 by 500. The layout tests resize it after the view
        // is built.
        window = openWindow(s::platform::Rect::fromSize(0, 0, 1000, 500));
        makeSession(std::move(roots));
        // The view is built over the session, then the session starts, and only then does the view
        // start its task. The session watches for real only when watch is true. The final pump
        // serves what the start sent to the window.
        view = std::make_unique<fa::FileAccess>(services());
        fa::FileAccess::Setup setup;
        setup.window = window;
        setup.localizer = localizer.get();
        setup.settings = settings.get();
        setup.skinner = skinner;
        setup.titleTextId = text::kProductName;
        setup.session = changes.get();
        setup.commands = &commands;
        view->build(setup);
        changes->start(watch);
        view->start();
        pump();
    }
    // The shell's commands, as the shell registers them: each one told to the shell's log.
    void registerShellCommands()
    {
        // Pairs each shell command id with its menu text. The tray's exit and the menu's exit
        // share one text.
        const struct {
            int id;
            int textId;
        } shellCommands[] = {{fa::kKeepOnTopCommand, text::kMenuKeepOnTop},
                             {fa::kMiddleClickCommand, text::kMenuIconizeOnMiddleClick},
                             {fa::kStartWithSessionCommand, text::kMenuStartOnBoot},
                             {fa::kOpenWindowCommand, text::kMenuOpenWindow},
                             {fa::kTrayExitCommand, text::kMenuExit},
                             {fa::kExitCommand, text::kMenuExit},
                             {fa::kAboutCommand, text::kMenuVersionInformation},
                             {fa::kSoftwarePageCommand, text::kMenuSoftwarePage},
                             {fa::kTellDevelopersCommand, text::kMenuTellDevelopers},
                             {fa::kMoreSoftwareCommand, text::kMoreSoftwareLinkText},
                             {fa::kCommercialUseCommand, text::kWorkplaceLinkText}};
        for (const auto& [id, textId] : shellCommands) {
            s::gui::Command command;
            command.id = id;
            command.textId = textId;
            // Only Exit carries a key, Ctrl+Q, which the key test finds alongside the view's own
            // keys.
            if (id == fa::kExitCommand)
                command.keys = {{'Q', true, false, "Ctrl+Q"}};
            // The id is copied into the closure, so each command logs its own id.
            command.run = [this, id = id] { shell.commands.push_back(id); };
            commands.add(std::move(command));
        }
    }
    // The session the view shows, with the window's stored exclusions.
    void makeSession(std::vector<std::string> roots)
    {
        session::SessionSetup setup;
        setup.roots = std::move(roots);
        setup.settings = settings.get();
        // The session reads and stores exclusions at the path derived from the window's name. The
        // tests below read the same rules at kView followed by \Exclusions.
        setup.exclusionsPath = fa::exclusionsPath("MainWindow");
        // Notices, such as an exclusion not put in force, go to standard error, where some tests
        // capture them.
        setup.notices = stderr;
        changes = std::make_unique<session::ChangeSession>(std::move(setup));
    }
    void stopView()
    {
        if (!view)
            return;
        // The task may be waiting for the window, which is served here.
        std::atomic<bool> stopped{false};
        // stop runs on a second thread while this one pumps until it finishes. Calling it here
        // directly would block the pumping the task waits for.
        std::thread stopper([&] {
            view->stop();
            stopped = true;
        });
        while (!stopped)
            pump();
        stopper.join();
        // The view goes before the session it shows. The last pump serves whatever the teardown
        // left queued for the window.
        view.reset();
        changes.reset();
        pump();
    }

    // Pumps until the condition holds; false after 10 s, far beyond what any step here takes.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        // The condition is checked before each pump, so a condition that already holds returns
        // true without pumping.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pump();
            // A 2 ms sleep between pumps keeps the wait from spinning the processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void queue(K kind, const std::string& path, std::int64_t time = 0)
    {
        // A time of 0 keeps the record's own time. Tests that need an order pass distinct times,
        // and the list shows the newest first.
        fa::Change* change = recordOf(kind, path);
        if (time != 0)
            change->setTime(time);
        view_test::queueRecord(changes->pending(), change);
        // requestCycle asks for a cycle now, so the record does not wait for the period.
        changes->requestCycle();
    }
    std::vector<std::string> shownPaths() const
    {
        std::vector<std::string> paths;
        // Rows in the list's order after the filters, newest first.
        for (s::gui::listbox2::Record* row : view->list()->model().rows())
            paths.emplace_back(fa::rowFullPath(*row));
        return paths;
    }
    bool showsExactly(std::vector<std::string> paths)
    {
        // The paths are compared exactly and in order, so a missing, extra or misplaced row keeps
        // the wait going until it times out and returns false.
        return pumpUntil([&] { return shownPaths() == paths; });
    }
    // Every cycle sends one status event, so two more of them mean a whole cycle ran after now.
    void waitForCycle()
    {
        // Each call queues a created file under /a with a new number, the first one being
        // .cycle-marker-1. It then waits until the list shows that file, which means a cycle has
        // taken it. The wait needs /a's drive box and the Create kind to be on.
        const std::string marker = "/a/.cycle-marker-" + std::to_string(++markers);
        queue(K::Created, marker);
        ASSERT_TRUE(pumpUntil([&] {
            const auto paths = shownPaths();
            return std::find(paths.begin(), paths.end(), marker) != paths.end();
        }));
    }
    void toggle(win::CheckBox* box)
    {
        // The click lands 6 pixels from the box's left edge, at half its height.
        click(*box, 6, box->getHeight() / 2);
    }
    std::string readFile(const std::string& path)
    {
        std::string bytes;
        // A failed read is reported, and an empty text is returned.
        EXPECT_TRUE(s::platform::readFile(path, bytes).ok()) << path;
        return bytes;
    }

    // The temporary folder holding the settings file, the documents folder and the saved logs.
    s::testing::TempFolder folder;
    std::unique_ptr<s::reg::win::RegistryStore> store;
    s::thread::PooledPtr<s::reg::MappedData> settings;
    s::thread::PooledPtr<s::lang::Localizer> localizer;
    win::Window* window = nullptr;
    // Before the view, which lets it go first.
    std::unique_ptr<session::ChangeSession> changes;
    std::unique_ptr<fa::FileAccess> view;
    ShellLog shell;
    s::gui::CommandRegistry commands;
    // The counter behind the names of waitForCycle's markers.
    int markers = 0;
};

// The entries of a menu by caption.
std::vector<std::string> captionsOf(const win::PopupMenu& menu)
{
    std::vector<std::string> captions;
    for (int i = 0; i < menu.getEntryCount(); ++i)
        captions.push_back(menu.captionAt(i));
    return captions;
}

TEST_F(MainView, StoredPeriodAndLimitPickTheirItemsOrNone)
{
    // Values that no menu item offers, stored before the view is built.
    settings->setS32(kView, fa::kRefreshFrequencyKey, 750);
    settings->setS32(kView, fa::kLogUpToKey, 1234);
    makeView();
    EXPECT_EQ(view->refreshMenu()->markAt(2), Mark::Radio) << "750 checks 1 Second";
    EXPECT_EQ(changes->getPeriod(), 1000);
    EXPECT_EQ(settings->getS32(kView, fa::kRefreshFrequencyKey, 0), 750) << "kept until a choice replaces it";
    EXPECT_EQ(view->log().getLimit(), 1234);
    // No item of the limit menu is checked for 1234, even though the log uses it.
    for (int i = 0; i < view->limitMenu()->getEntryCount(); ++i)
        EXPECT_NE(view->limitMenu()->markAt(i), Mark::Radio) << "no limit item for 1234, item " << i;

    // 1234 keeps 1233 records.
    for (int i = 0; i < 1300; ++i)
        queue(K::Created, "/a/f" + std::to_string(i));
    // 1300 records against a limit of 1234 leave 1233 rows.
    EXPECT_TRUE(pumpUntil([&] { return view->list()->getRowCount() == 1233; })) << view->list()->getRowCount();

    // A choice replaces both, and keeps the log to the new limit at the next cycle.
    view->runCommand(605);
    // Command 605 is the limit item that stores 100, and 501 is the refresh item that stores a
    // period of 1, as the checks below show.
    view->runCommand(501);
    // After "Clear Log" and its separator.
    EXPECT_EQ(view->limitMenu()->markAt(2), Mark::Radio);
    EXPECT_EQ(view->refreshMenu()->markAt(0), Mark::Radio);
    EXPECT_EQ(settings->getS32(kView, fa::kLogUpToKey, 0), 100);
    EXPECT_EQ(settings->getS32(kView, fa::kRefreshFrequencyKey, 0), 1);
    EXPECT_EQ(changes->getPeriod(), 1);
    // One more record starts the cycle that cuts the 1233 rows down to 99, one less than the new
    // limit.
    queue(K::Created, "/a/last");
    EXPECT_TRUE(pumpUntil([&] { return view->list()->getRowCount() == 99; })) << view->list()->getRowCount();
}

TEST_F(MainView, SkinMenuOnlyWithASkinner)
{
    makeView();
    const std::string skinTitle = localizer->getText(text::kMenuSkin);
    const std::string languageTitle = localizer->getText(text::kMenuLanguage);
    std::vector<std::string> entries = captionsOf(*view->viewMenu());
    // Without a skinner the View menu has the Language entry but no Skin entry.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), skinTitle), 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), languageTitle), 1);
    EXPECT_EQ(view->skinMenu(), nullptr);
    // The view is stopped so that the next makeView builds a new one with the skinner.
    stopView();

    s::thread::PooledPtr<s::gui::drawer::Skinner> skinner(s::gui::drawer::skin::makeSkinner());
    // The skin at index 1 is current before the view is built, so its item must be checked from
    // the start.
    skinner->selectSkinByIndex(1);
    makeView(skinner.get());
    entries = captionsOf(*view->viewMenu());
    EXPECT_EQ(std::count(entries.begin(), entries.end(), skinTitle), 1);
    ASSERT_NE(view->skinMenu(), nullptr);
    // The Skin menu holds one item per skin the skinner has.
    EXPECT_EQ(view->skinMenu()->getEntryCount(), static_cast<int>(skinner->getSkinCount()));
    EXPECT_EQ(view->skinMenu()->markAt(1), Mark::Radio);

    // Choosing a skin makes it current, checks it and stores it.
    const int ivory = skinner->findSkin("Ivory");
    ASSERT_GE(ivory, 0);
    // Skin commands are numbered from kFirstSkinCommand by the skin's index.
    view->runCommand(fa::kFirstSkinCommand + ivory);
    EXPECT_EQ(skinner->getCurrentIndex(), ivory);
    EXPECT_EQ(view->skinMenu()->markAt(ivory), Mark::Radio);
    // The skin is stored by its name, at the path Skin with an empty key.
    EXPECT_EQ(settings->getString("Skin", "", ""), "Ivory");
}

TEST_F(MainView, ClearEmptiesTheListAndWhatWasPendingWithoutWaitingForThePeriod)
{
    makeView();
    queue(K::Created, "/a/1");
    queue(K::Written, "/b/2");
    ASSERT_TRUE(showsExactly({"/a/1", "/b/2"}));
    // From now on only a request ends a wait.
    view->runCommand(570);
    // The record is queued without requestCycle, so it is still pending when the clear is asked
    // for.
    fa::Change* pending = recordOf(K::Created, "/a/pending");
    view_test::queueRecord(changes->pending(), pending);
    view->requestClear();
    EXPECT_TRUE(showsExactly({}));
    // Marker 1 is the only row after the next cycle, which shows the clear also dropped the
    // pending record instead of leaving it for a later cycle.
    waitForCycle();
    EXPECT_EQ(shownPaths(), std::vector<std::string>{"/a/.cycle-marker-1"}) << "the pending record was cleared";
}

TEST_F(MainView, StopDiscardsAndResumeShowsOnlyLaterChanges)
{
    makeView();
    view->runCommand(570);
    // Pending when Stop is pressed, and arriving (as a watch's handler appends) while stopped.
    view_test::queueRecord(changes->pending(), recordOf(K::Created, "/a/before"));
    // As in the clear test, after 570 only a request ends a wait. The record queued above is still
    // pending when Stop is pressed, and Stop relabels the button Resume.
    view->toggleStop();
    EXPECT_EQ(view->stopButton()->getText(), localizer->getText(text::kButtonResume));
    // A record appended straight to the pending queue while stopped, with no request, must also be
    // dropped by the time Resume is pressed.
    changes->pending().append(1, [](std::vector<fa::Change*>& queue) { queue.push_back(recordOf(K::Created, "/a/while")); });
    view->toggleStop();
    EXPECT_EQ(view->stopButton()->getText(), localizer->getText(text::kButtonStop));
    queue(K::Created, "/a/after");
    // Only the change queued after Resume reaches the list.
    EXPECT_TRUE(showsExactly({"/a/after"})) << testing::PrintToString(shownPaths());
}

TEST_F(MainView, DriveAndKindFiltersHideAndRestoreTheSameRows)
{
    makeView();
    // Distinct times fix the newest-first order the checks below compare.
    queue(K::Created, "/a/1", 1000);
    queue(K::Written, "/a/2", 2000);
    queue(K::Created, "/b/3", 3000);
    ASSERT_TRUE(showsExactly({"/b/3", "/a/2", "/a/1"}));
    // The row pointers are kept to show that a filter hides rows rather than rebuilding them.
    std::vector<s::gui::listbox2::Record*> rows = view->list()->model().rows();

    // Drive box 0 belongs to /a.
    toggle(view->driveCheckBox(0));
    EXPECT_TRUE(showsExactly({"/b/3"}));
    // A drive's flag is stored as the number 0, with the drive's root as the key.
    EXPECT_EQ(settings->getS32(kView, "/a", 1), 0) << "stored under the drive's root";
    toggle(view->driveCheckBox(0));
    EXPECT_TRUE(showsExactly({"/b/3", "/a/2", "/a/1"}));
    EXPECT_EQ(view->list()->model().rows(), rows) << "the same rows came back";

    // "Create +" off hides the created rows; on brings them back.
    toggle(view->kindCheckBox(0));
    // With created rows hidden only the written /a/2 is left. The kind's flag is stored as a bool
    // under Created.
    EXPECT_TRUE(showsExactly({"/a/2"}));
    EXPECT_FALSE(settings->getBool(kView, "Created", true));
    toggle(view->kindCheckBox(0));
    EXPECT_TRUE(showsExactly({"/b/3", "/a/2", "/a/1"}));
    EXPECT_TRUE(settings->getBool(kView, "Created", false));
}

TEST_F(MainView, FilterBoxNarrowsTheLogAndEscapeBringsEveryRowBack)
{
    namespace hl = s::platform::headless;
    settings->setS32(kView, fa::kRefreshFrequencyKey, 300000);
    makeView();
    // At a five-minute period the first cycle has run; what is typed does not wait for the next.
    queue(K::Created, "/a/Report.pdf", 1000);
    queue(K::Written, "/a/notes.txt", 2000);
    queue(K::Created, "/b/report.tmp", 3000);
    ASSERT_TRUE(showsExactly({"/b/report.tmp", "/a/notes.txt", "/a/Report.pdf"}));
    EXPECT_EQ(view->shownLabel()->getText(), "") << "no filter, nothing excluded";

    // The window is activated so that the key presses reach it.
    window->getNativeWindow()->activate();
    // Ctrl+F is pressed as separate key downs and ups, and Control is released last.
    hl::pressKey(*display, s::platform::VK_LCONTROL);
    hl::pressKey(*display, 'F');
    hl::releaseKey(*display, 'F');
    hl::releaseKey(*display, s::platform::VK_LCONTROL);
    pump();
    ASSERT_TRUE(view->filterField()->hasKeyboard()) << "Ctrl+F gives the filter box the keyboard";
    // REPORT matches Report.pdf and report.tmp regardless of case, and -*.tmp takes out names like
    // *.tmp, which leaves only Report.pdf.
    hl::typeText(*display, "REPORT -*.tmp");
    pump();
    EXPECT_EQ(view->filterField()->getText(), "REPORT -*.tmp");
    EXPECT_TRUE(showsExactly({"/a/Report.pdf"}));
    // The shown label counts the shown rows against all rows: 1 of 3.
    EXPECT_TRUE(pumpUntil([&] { return view->shownLabel()->getText() == "1 of 3 shown"; }))
        << view->shownLabel()->getText();

    // Enter ends the typing and locates nothing; Escape empties the box and every row comes back.
    hl::pressKey(*display, s::platform::VK_RETURN);
    pump();
    // Enter handed nothing to showItems.
    EXPECT_TRUE(shell.shown.empty());
    hl::pressKey(*display, s::platform::VK_ESCAPE);
    pump();
    EXPECT_EQ(view->filterField()->getText(), "");
    EXPECT_TRUE(showsExactly({"/b/report.tmp", "/a/notes.txt", "/a/Report.pdf"}));
    EXPECT_TRUE(pumpUntil([&] { return view->shownLabel()->getText().empty(); }));

    // A paste of 100,000 characters with bytes that are not UTF-8: the box keeps a bounded text,
    // the list follows at once and the window goes on.
    system.setClipboardText("\xFF\xFE" + std::string(100000, 'q'));
    hl::pressKey(*display, s::platform::VK_LCONTROL);
    hl::pressKey(*display, 'F');
    hl::releaseKey(*display, 'F');
    hl::pressKey(*display, 'V');
    hl::releaseKey(*display, 'V');
    hl::releaseKey(*display, s::platform::VK_LCONTROL);
    // The pasted text arrives through the clipboard and key events, so the wait is for the field
    // to fill.
    EXPECT_TRUE(pumpUntil([&] { return !view->filterField()->getText().empty(); }));
    // The field keeps no more than four times kMaxBytes bytes of the 100,002 pasted.
    EXPECT_LE(view->filterField()->getText().size(), 4 * fa::TextFilter::kMaxBytes);
    // No row's text holds the pasted run of letters, so the list empties at once.
    EXPECT_TRUE(showsExactly({}));
    hl::pressKey(*display, s::platform::VK_ESCAPE);
    pump();
    EXPECT_TRUE(showsExactly({"/b/report.tmp", "/a/notes.txt", "/a/Report.pdf"}));

    // A kind switched off is a filter too.
    toggle(view->kindCheckBox(1));
    // Kind box 1 hides the written notes.txt, and the label counts that as a filter too: 2 of 3.
    EXPECT_TRUE(pumpUntil([&] { return view->shownLabel()->getText() == "2 of 3 shown"; }))
        << view->shownLabel()->getText();
}

TEST_F(MainView, ExclusionsFromTheListMenuAreStoredListedAndRemoved)
{
    // Exclusions act where changes arrive: a real watch.
    const std::filesystem::path watched = folder.path() / "watched";
    // The cache folder exists before the watch starts.
    std::filesystem::create_directories(watched / "cache");
    const std::string root = std::filesystem::canonical(watched).string();
    // A period of 1 ms, so each change reaches the list in the next cycle.
    settings->setS32(kView, fa::kRefreshFrequencyKey, 1);
    makeView(nullptr, {root}, true);
    // make writes a file under the root and fails the test unless its row appears.
    const auto make = [&](const std::string& name) {
        std::ofstream(root + "/" + name) << "x";
        ASSERT_TRUE(pumpUntil([&] {
            const auto paths = shownPaths();
            return std::find(paths.begin(), paths.end(), root + "/" + name) != paths.end();
        })) << name;
    };
    // select makes the row of a path the only selection, and fails the test when no row has that
    // path.
    const auto select = [&](const std::string& path) {
        view->list()->deselectAll();
        for (s::gui::listbox2::Record* row : view->list()->model().rows()) {
            if (fa::rowFullPath(*row) == path) {
                view->list()->selectRow(row, row->getSerial());
                return;
            }
        }
        ADD_FAILURE() << path << " is not listed";
    };
    make("cache/x.log");
    make("y.TMP");

    // The menu offers the selected change's folder and extension.
    select(root + "/y.TMP");
    // The kBeforeMenu event is what fills the list menu for the selected row.
    view->onEvent(view->list(), win::ListBox2::kBeforeMenu);
    const std::vector<std::string> captions = captionsOf(*view->listMenu());
    // The extension comes out lowercased: y.TMP gives *.tmp.
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Exclude Files Like *.tmp"), captions.end())
        << ::testing::PrintToString(captions);
    // This excludes files like the selected one's extension. The next command excludes the folder
    // of cache/x.log.
    view->runCommand(fa::kExcludeFilesLikeCommand);
    select(root + "/cache/x.log");
    view->runCommand(fa::kExcludeFolderCommand);
    // Rules are kept in the order they were added, with a folder given by its path and no trailing
    // slash.
    const std::vector<fa::Exclusion> expected = {{fa::Exclusion::Kind::Name, "*.tmp"},
                                                 {fa::Exclusion::Kind::Folder, root + "/cache"}};
    EXPECT_EQ(changes->storedExclusions(), expected);
    EXPECT_EQ(session::readExclusions(*settings, std::string(kView) + "\\Exclusions"), expected) << "stored at once";

    // Later changes of both are left out before the log, and counted on the status bar.
    std::ofstream(root + "/other.tmp") << "x";
    // The new folder, and the file made in it, both lie under the excluded cache folder.
    std::filesystem::create_directories(watched / "cache" / "deeper");
    std::ofstream(root + "/cache/deeper/z") << "x";
    make("kept");
    for (const std::string& path : shownPaths()) {
        EXPECT_EQ(path.find("other.tmp"), std::string::npos);
        EXPECT_EQ(path.find("deeper"), std::string::npos);
    }
    // At least three changes were left out: other.tmp, the folder deeper, and z inside it.
    EXPECT_GE(changes->exclusions().excludedCount(), 3u);
    // Each round moves the clock on by a second, so the status line refreshes and shows the count.
    EXPECT_TRUE(pumpUntil([&] {
        advance(1000);
        return view->exclusionsLabel()->getText().ends_with(" excluded");
    })) << view->exclusionsLabel()->getText();

    // The exclusions' window lists them and removes the selected one.
    view->runCommand(fa::kExclusionsCommand);
    // The command opens the exclusions' window, which the view hands out for inspection.
    fa::ExclusionsWindow* list = view->exclusionsWindow();
    ASSERT_NE(list, nullptr);
    pump();
    ASSERT_TRUE(list->isShowing());
    ASSERT_EQ(list->list()->getRowCount(), 2);
    std::string cell;
    // The folder rule is listed second and is shown with a trailing slash.
    list->list()->model().rows()[1]->makeCellText(0, cell);
    EXPECT_EQ(cell, root + "/cache/");
    s::gui::listbox2::Record* first = list->list()->model().rows()[0];
    list->list()->selectRow(first, first->getSerial());
    pump();
    // Removing the name rule leaves only the folder rule, both stored and listed.
    click(*list->removeButton(), 5, 5);
    EXPECT_EQ(changes->storedExclusions(), (std::vector<fa::Exclusion>{expected[1]}));
    EXPECT_EQ(list->list()->getRowCount(), 1);
    // With *.tmp removed, a new .tmp file is listed again. make fails the test otherwise.
    make("again.tmp");
    list->close();

    // The program that made a change, where the watch knows it (fanotify names this test's own
    // writes), is offered too; excluded, its later changes are left out.
    std::string program;
    // program stays empty when the watch gave no program name for the row.
    for (s::gui::listbox2::Record* row : view->list()->model().rows()) {
        if (fa::rowFullPath(*row) == root + "/again.tmp") {
            view->list()->deselectAll();
            view->list()->selectRow(row, row->getSerial());
            program = fa::rowProcessName(*row);
        }
    }
    view->onEvent(view->list(), win::ListBox2::kBeforeMenu);
    // Entry 4, Exclude This Program, is enabled exactly when the row names a program.
    EXPECT_EQ(view->listMenu()->isEnabledAt(4), !program.empty()) << "Exclude This Program for '" << program << "'";
    if (!program.empty()) {
        view->runCommand(fa::kExcludeProgramCommand);
        EXPECT_EQ(changes->storedExclusions().back(), (fa::Exclusion{fa::Exclusion::Kind::Program, program}));
        const std::uint64_t before = changes->exclusions().excludedCount();
        std::ofstream(root + "/by-this-program") << "x";
        // When this process writes again, the count of left-out changes grows and the file is not
        // listed.
        EXPECT_TRUE(pumpUntil([&] { return changes->exclusions().excludedCount() > before; }));
        const auto paths = shownPaths();
        EXPECT_EQ(std::find(paths.begin(), paths.end(), root + "/by-this-program"), paths.end());
    }
    stopView();
}

TEST(ExclusionSettings, DamagedHugeAndTooManyStoredRulesAreBoundedAndReported)
{
    s::testing::TempFolder folder;
    s::reg::win::RegistryStore store(folder.file("settings.xml"));
    auto settings = s::reg::MappedData::open(store, kBase);
    const std::string path = "MainWindow\\View\\Exclusions";
    const std::vector<fa::Exclusion> rules = {{fa::Exclusion::Kind::Folder, "/home/u/tab\there"},
                                              {fa::Exclusion::Kind::Name, "*.\xFF"},
                                              {fa::Exclusion::Kind::Program, "updatedb"}};
    // The rules hold a tab, a byte that is not UTF-8 and a program name, and all of them must come
    // back unchanged.
    session::storeExclusions(*settings, path, rules);
    EXPECT_EQ(session::readExclusions(*settings, path), rules) << "any byte but '/' and NUL survives";

    // The entries after _0 are overwritten or added: a length of 100000, a name of over a million
    // bytes, the root as a folder, a relative folder, a name with a backslash, and a duplicate.
    // Only _0, the folder rule, and one *.tmp survive.
    settings->setS32(path, "length", 100000);
    settings->setString(path, "_1", "name " + std::string(1 << 20, 'x'));
    settings->setString(path, "_2", "folder /");
    settings->setString(path, "_3", "folder relative/x");
    settings->setString(path, "_4", "name bad\\q");
    settings->setString(path, "_5", "name *.tmp");
    settings->setString(path, "_6", "name *.tmp");
    const auto start = std::chrono::steady_clock::now();
    const std::vector<fa::Exclusion> read = session::readExclusions(*settings, path);
    // The read must stay quick despite the huge length and the huge entry.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "bounded work";
    EXPECT_EQ(read, (std::vector<fa::Exclusion>{rules[0], {fa::Exclusion::Kind::Name, "*.tmp"}}));

    fa::Exclusion rule;
    // A file directly under the root would give the root as its folder, and the root is never made
    // a rule.
    EXPECT_TRUE(session::folderExclusionOf("/x.txt", rule) == false) << "the root is never excluded";
    // The extension rule takes only the last extension, lowercased: archive.tar.GZ gives *.gz.
    EXPECT_TRUE(session::extensionExclusionOf("/a/archive.tar.GZ", rule));
    EXPECT_EQ(rule.text, "*.gz");
    // A leading dot alone, no dot, or a final dot give no extension rule.
    EXPECT_FALSE(session::extensionExclusionOf("/a/.bashrc", rule));
    EXPECT_FALSE(session::extensionExclusionOf("/a/Makefile", rule));
    EXPECT_FALSE(session::extensionExclusionOf("/a/trailing.", rule));
}

TEST_F(MainView, SavedLogHoldsTheShownRowsInTheirOrderEscaped)
{
    makeView();
    shell.chosenPath = folder.file("logs/first.htm");
    view->saveLog();
    // The save is answered from another thread, so the test pumps until the file exists.
    ASSERT_TRUE(pumpUntil([&] { return s::platform::fileExists(shell.chosenPath); }));
    const std::string empty = readFile(shell.chosenPath);
    // The page's title is the file's name without its extension.
    EXPECT_NE(empty.find("<title>first</title>"), std::string::npos);
    // An empty log has three line feeds, one each after its two head lines and one after the
    // header row, as the page tests count them.
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 3) << "head, header row and end";
    ASSERT_EQ(shell.questions.size(), 1u);
    // The first question opens in the default log folder under the documents folder, which exists
    // by now.
    EXPECT_EQ(shell.questions[0].folder, folder.file("Ostrel Logs"));
    EXPECT_TRUE(s::platform::fileExists(folder.file("Ostrel Logs"))) << "the default folder is made";

    queue(K::Created, "/a/<b>&\"", 1000);
    queue(K::Written, "/a/plain.txt", 3000);
    queue(K::Created, "/b/hidden", 2000);
    ASSERT_TRUE(pumpUntil([&] { return view->list()->getRowCount() == 3; }));
    // Drive box 1 belongs to /b, so /b/hidden is filtered out.
    toggle(view->driveCheckBox(1));
    ASSERT_TRUE(showsExactly({"/a/plain.txt", "/a/<b>&\""}));

    shell.chosenPath = folder.file("logs/second.htm");
    view->saveLog();
    ASSERT_TRUE(pumpUntil([&] { return s::platform::fileExists(shell.chosenPath); }));
    ASSERT_EQ(shell.questions.size(), 2u);
    EXPECT_EQ(shell.questions[1].folder, folder.file("logs")) << "the second save starts in the first's folder";
    // The proposed name is made from the current time and starts with LOG-.
    EXPECT_EQ(shell.questions[1].fileName.substr(0, 4), "LOG-");
    const std::string page = readFile(shell.chosenPath);
    const std::size_t plain = page.find("plain.txt");
    const std::size_t escaped = page.find("&lt;b&gt;&amp;&quot;");
    ASSERT_NE(plain, std::string::npos);
    ASSERT_NE(escaped, std::string::npos) << page;
    EXPECT_LT(plain, escaped) << "newest first, as the list shows them";
    EXPECT_EQ(page.find("<b>&"), std::string::npos);
    EXPECT_EQ(page.find("hidden"), std::string::npos) << "rows the filters hide are not saved";
    EXPECT_EQ(page.find("  "), std::string::npos) << "two spaces become one";

    // A cancel writes nothing.
    shell.chosenPath.clear();
    // With no path chosen, the stub answers Cancelled.
    view->saveLog();
    pump();
    EXPECT_EQ(shell.questions.size(), 3u);
    // The cancel leaves the last save folder at logs, the folder of the second save.
    EXPECT_EQ(settings->getString(fa::kLogSettingsPath, fa::kLastSaveFolderKey, ""), folder.file("logs"));
}

TEST_F(MainView, SaveDialogIsTitledWithoutPaddingAndProposesTheFirstFreeName)
{
    makeView();
    // A log of this minute (or of the next, should the minute turn meanwhile) is in the folder.
    const std::string logs = folder.file("Ostrel Logs");
    std::filesystem::create_directories(logs);
    std::vector<std::string> names;
    // Seconds since the epoch, for this minute and for the next one.
    const std::int64_t now = s::platform::systemTimeMilliseconds() / 1000;
    for (std::int64_t seconds : {now, now + 60}) {
        s::platform::LocalTime time;
        s::platform::toLocalTime(seconds, time);
        const std::string name = fa::proposedLogFileName(time);
        ASSERT_TRUE(s::platform::writeFileDurably(logs + "/" + name, "earlier").ok());
        // Each taken name's first free successor: its .htm is cut and -2.htm added. The proposal
        // must be one of the two.
        names.push_back(name.substr(0, name.size() - 4) + "-2.htm");
    }
    view->saveLog();
    pump();
    ASSERT_EQ(shell.questions.size(), 1u);
    // The dialog title is the button's caption without the padding around it.
    EXPECT_EQ(shell.questions[0].title, "Save Log...");
    EXPECT_NE(std::find(names.begin(), names.end(), shell.questions[0].fileName), names.end())
        << shell.questions[0].fileName;
}

TEST(LogFileName, TheDialogTitleLosesTheButtonsPadding)
{
    // Spaces, tabs and the two-byte padding sequence are cut at both ends but kept inside the
    // text. Padding alone gives an empty title, and a lone first byte of the sequence is kept as
    // it is.
    const struct {
        const char* caption;
        const char* title;
    } cases[] = {
        {"\xC2\xA0 Save Log... \xC2\xA0", "Save Log..."},
        {"  Protokoll speichern...  ", "Protokoll speichern..."},
        {"\xC2\xA0\xC2\xA0\tLog\xC2\xA0\xC2\xA0", "Log"},
        {"Save\xC2\xA0Log", "Save\xC2\xA0Log"},
        {" \xC2\xA0 ", ""},
        {"\xC2", "\xC2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fa::saveDialogTitle(c.caption), c.title) << c.caption;
}

TEST_F(MainView, LanguageChoiceIsStoredAndRelabelsTheView)
{
    makeView();
    // Rows made before the choice: their Change captions and a program that ended unnamed.
    queue(K::Created, "/a/made.txt", 1000);
    // A deleted record whose process has exited, with pid 4242 and no name.
    fa::Change* ended = recordOf(K::Deleted, "/a/gone.txt");
    ended->setTime(2000);
    // A ProcessInfo with only a state and a pid, set on the record through ProcessRef::adopt.
    auto* process = new s::platform::ProcessInfo();
    process->state = s::platform::ProcessState::Exited;
    process->pid = 4242;
    ended->setProcess(s::platform::ProcessRef::adopt(process));
    view_test::queueRecord(changes->pending(), ended);
    changes->requestCycle();
    ASSERT_TRUE(showsExactly({"/a/gone.txt", "/a/made.txt"}));
    // Selects every row, copies them, and returns the last text copied, or an empty text when
    // nothing was copied.
    const auto copied = [&] {
        shell.copied.clear();
        view->selectAll();
        view->copySelection();
        return shell.copied.empty() ? std::string() : shell.copied.back();
    };
    // Copied rows are tab-separated: the change caption, then the file name, with the process
    // last.
    EXPECT_NE(copied().find("Delete -\tgone.txt\t"), std::string::npos) << copied();
    EXPECT_TRUE(copied().ends_with("\tpid 4242, exited\n") || copied().find("\tpid 4242, exited\n") != std::string::npos)
        << copied();

    s::lang::LangPack* german = localizer->findLanguage("German");
    ASSERT_NE(german, nullptr);
    // Language commands are numbered from 0 by the language's index, so the command to run is
    // German's index.
    int index = -1;
    for (std::size_t i = 0; i < localizer->getLanguageCount(); ++i)
        if (localizer->getLanguage(i) == german)
            index = static_cast<int>(i);
    view->runCommand(index);
    EXPECT_EQ(localizer->getCurrentLanguage(), german);
    EXPECT_EQ(view->languageMenu()->markAt(index), Mark::Radio);
    EXPECT_EQ(view->stopButton()->getText(), german->getText(text::kButtonStop));
    EXPECT_EQ(view->clearButton()->getText(), german->getText(text::kButtonClear));
    // The rows are relabeled once this pump has run.
    pump();
    // The rows speak the new language too, as the list shows them and as they are copied.
    const std::string rows = copied();
    // Both the created and the deleted captions now come from the German pack.
    EXPECT_NE(rows.find(german->getText(text::kChangeCreated) + "\tmade.txt"), std::string::npos) << rows;
    EXPECT_NE(rows.find(german->getText(text::kChangeDeleted) + "\tgone.txt"), std::string::npos) << rows;
    // The ended process's text is the German kProcessEnded text with the pid filled in.
    EXPECT_NE(rows.find(s::lang::fillIn(german->getText(text::kProcessEnded), {"4242"})), std::string::npos) << rows;
    for (const char* english : {"Create +", "Delete -", "exited"})
        EXPECT_EQ(rows.find(english), std::string::npos) << english << "\n" << rows;
    std::string cell;
    // The cell is made with the window's localizer, the same way the list paints it.
    view->list()->model().rows()[0]->makeCellText(static_cast<std::size_t>(fa::ChangeColumn::Process), cell,
                                                    window->getLocalizer());
    EXPECT_EQ(cell, "PID 4242, beendet") << "as the list paints it, in the window's language";

    // What the next start reads.
    s::thread::PooledPtr<s::lang::Localizer> next = view_test::programLocalizer();
    // A fresh localizer with the stored setting applied stands in for the next start.
    s::lang::applyLanguageSetting(*next, *settings);
    EXPECT_EQ(next->getCurrentLanguage()->getEnglishName(), "German");
}

// In each of the 34 languages, at the program's default size (800 × 600) and at twice the scale,
// every button, check box and label of the view keeps the room its caption needs ("Protokoll
// speichern..." in German kept its right border only with a box wider than 130 pixels), the
// Change column its kinds and the Size column a size of 1013 MB whole.
TEST_F(MainView, CaptionsFitTheirBoxesInEveryLanguageAndAtEveryScale)
{
    // The view is rebuilt at 96 dpi and again at 192 dpi, so each scale starts from a new layout.
    for (const double dpi : {96.0, 192.0}) {
        stopView();
        system.desktop().dpi = dpi;
        makeView();
        window->setSize(800, 600);
        pump();
        s::gui::win::ListBox2& list = *view->list();
        const auto widthOf = [&](const std::string& text) {
            // widthOf measures a text on one line in the list's row font.
            return s::gui::text::TextEngine::forThisThread().measure(text, list.getRowFont(), s::gui::text::Flow::SingleLine, 0).width;
        };
        // A cell's text stands 4 pixels from each edge.
        const int insets = static_cast<int>(8 * dpi / 96);
        // The insets above add up to 8 pixels at 96 dpi and 16 at 192.
        for (std::size_t i = 0; i < localizer->getLanguageCount(); ++i) {
            // Command i selects language i.
            view->runCommand(static_cast<int>(i));
            pump();
            const std::string language = localizer->getLanguage(i)->getEnglishName();
            // cutCaptions lists every control whose caption does not fit, and none may. Below,
            // column 1 is Change, and every kind's caption must fit in it with the insets.
            EXPECT_EQ(s::gui::testing::cutCaptions(*window), std::vector<std::string>{}) << language << " at " << dpi;
            // The Change column shows the kinds' captions whole.
            for (const int kind : {text::kChangeCreated, text::kChangeWritten, text::kChangeRenamed, text::kChangeDeleted})
                EXPECT_GE(list.columnPixelWidth(1), widthOf(localizer->getText(kind)) + insets)
                    << localizer->getText(kind) << " in " << language << " at " << dpi;
        }
        // Column 3 is Size. It is checked once per scale, in the last language chosen.
        EXPECT_GE(list.columnPixelWidth(3), widthOf("1013 MB") + insets) << "the Size column at " << dpi;
    }
}

// On a 1280 × 800 screen at twice the scale the window is as large as the screen (640 × 400 of
// the layout's pixels, where 800 × 600 were asked for). In each of the 34 languages, skinned,
// with a long folder among the drives and a filter on, every control lies whole inside the
// window (the filter bar wraps, a drive name wider than the window ends in "…"), every caption
// keeps its room, and the window's minimum fits the screen.
TEST_F(MainView, EveryControlIsOnA1280By800ScreenAtTwiceTheScaleInEveryLanguage)
{
    system.desktop().dpi = 192;
    // One monitor, whose two rectangles both cover the whole 1280 by 800 screen.
    system.desktop().monitors = {{s::platform::Rect::fromSize(0, 0, 1280, 800), s::platform::Rect::fromSize(0, 0, 1280, 800)}};
    s::thread::PooledPtr<s::gui::drawer::Skinner> skinner(s::gui::drawer::skin::makeSkinner());
    // The third root is longer than the window can show.
    makeView(skinner.get(), {"/", "/home", "/srv/a-folder-with-a-rather-long-name/of-a-project-beside-others/and-its-"
                                           "sources/of-this-year/where-the-watch-begins"});
    // The window's frame covers the whole screen.
    window->setFrameBounds(s::platform::Rect::fromSize(0, 0, 1280, 800));
    view->filterField()->setText("a");
    pump();
    for (std::size_t i = 0; i < localizer->getLanguageCount(); ++i) {
        view->runCommand(static_cast<int>(i));
        pump();
        const std::string language = localizer->getLanguage(i)->getEnglishName();
        // Drive box 2, the long root, must be narrower than it asks to be in every language, so
        // its name is shortened.
        EXPECT_LT(view->driveCheckBox(2)->getWidth(), view->driveCheckBox(2)->getPreferredWidth()) << language;
        EXPECT_EQ(s::gui::testing::hiddenControls(*window), std::vector<std::string>{}) << language;
        EXPECT_EQ(s::gui::testing::cutCaptions(*window), std::vector<std::string>{}) << language;
        // The window's minimum size must fit within the screen.
        EXPECT_LE(window->getMinWidth(), 1280) << language;
        EXPECT_LE(window->getMinHeight(), 800) << language;
    }
}

// Texts of the message boxes recordBox was asked to show. It is global because recordBox is a free
// function with no state of its own.
std::vector<std::string> boxesShown;

bool recordBox(s::platform::Display&, s::platform::WindowId, const std::string& text, win::MessageBoxKind,
               const win::MessageBoxStyle&)
{
    boxesShown.push_back(text);
    return true;
}

// At the default width, in German, a lost-changes label longer than the status bar leaves (a
// drive that cannot be watched, named by a long path) ends in "…" inside the bar instead of being
// cut at its edge, and a click on it shows the label's whole text before the explanation.
TEST_F(MainView, ALostChangesLabelTooLongForTheBarEndsInAnEllipsis)
{
    // A file with a long name stands where a folder is expected, so the drive cannot be watched
    // and its label is long.
    const std::filesystem::path notAFolder =
        folder.path() / "where-a-folder-to-watch-was-expected-this-file-stands-and-cannot-be-watched.txt";
    std::ofstream(notAFolder) << "x";
    localizer->selectLanguageByName("German");
    // The boxes the window shows are recorded.
    HeadlessDesk::services.messageBoxes = &recordBox;
    // A real watch, so the session meets the file and reports the drive as not watched.
    makeView(nullptr, {notAFolder.string()}, true);
    window->setSize(800, 600);
    win::Label* lost = view->lossLabel();
    ASSERT_TRUE(pumpUntil([&] { return !lost->getText().empty(); }));
    pump();
    // The label shows the session's own losses, in German.
    EXPECT_EQ(lost->getText(), fa::lossLabelText(changes->losses(), *localizer));
    EXPECT_LT(lost->getWidth(), lost->getPreferredWidth()) << "narrower than its text";
    // The label's font is set to end the text with an ellipsis when it does not fit.
    EXPECT_TRUE(lost->getFont().isEndEllipsis());
    EXPECT_EQ(s::gui::testing::hiddenControls(*window), std::vector<std::string>{});
    EXPECT_EQ(s::gui::testing::cutCaptions(*window), std::vector<std::string>{});

    boxesShown.clear();
    click(*lost, 5, lost->getHeight() / 2);
    ASSERT_EQ(boxesShown.size(), 1u);
    // rfind from position 0 matches only at the start, so the box must begin with the label's text
    // and a blank line.
    EXPECT_EQ(boxesShown[0].rfind(lost->getText() + "\n\n", 0), 0u) << boxesShown[0];
    stopView();
}

TEST_F(MainView, LocatingShowsWhatIsThereAndOpensTheFolderOfWhatIsGone)
{
    makeView();
    const std::string kept = folder.file("kept.txt");
    const std::string gone = folder.file("gone.txt");
    ASSERT_TRUE(s::platform::writeFileDurably(kept, "x").ok());
    // A root of the view's own, so that the rows are shown.
    stopView();
    // The fixture's window is dropped, and the new view gets a window of its own through setup,
    // with no skinner.
    window = nullptr;
    makeSession({folder.path().string()});
    view = std::make_unique<fa::FileAccess>(services());
    fa::FileAccess::Setup setup;
    setup.window = openWindow(s::platform::Rect::fromSize(0, 0, 1000, 500));
    setup.localizer = localizer.get();
    setup.settings = settings.get();
    setup.session = changes.get();
    setup.commands = &commands;
    view->build(setup);
    changes->start(false);
    view->start();
    queue(K::Created, kept, 2000);
    queue(K::Deleted, gone, 1000);
    // kept is newer, so it is listed first.
    ASSERT_TRUE(showsExactly({kept, gone}));

    view->list()->selectAll();
    // kept exists, so it is shown in the file manager. gone does not exist, so its folder is
    // opened instead.
    view->locateSelection();
    ASSERT_EQ(shell.shown.size(), 1u);
    EXPECT_EQ(shell.shown[0], std::vector<std::string>{kept});
    EXPECT_EQ(shell.openedFolders, std::vector<std::string>{folder.path().string()}) << "the deleted file's folder";

    // Without a file manager the shown files' folders open instead (folders only, never a file).
    shell.fileManager = false;
    // The stub now reports that no file manager showed the items.
    shell.openedFolders.clear();
    view->locateSelection();
    // The folders of both files are opened, which here is the same folder twice.
    EXPECT_EQ(shell.openedFolders, (std::vector<std::string>{folder.path().string(), folder.path().string()}));

    // Copying gives the rows as the console prints them, in the list's order.
    view->copySelection();
    // One copy holding every selected row.
    ASSERT_EQ(shell.copied.size(), 1u);
    // One line per row, each ending in a line feed.
    EXPECT_EQ(std::count(shell.copied[0].begin(), shell.copied[0].end(), '\n'), 2);
    EXPECT_LT(shell.copied[0].find("kept.txt"), shell.copied[0].find("gone.txt"));
    EXPECT_NE(shell.copied[0].find("\tkept.txt\t"), std::string::npos) << shell.copied[0];
}

TEST(Locating, PlanKeepsEachPathAndFolderOnce)
{
    // Only /d, /d/here and /e exist.
    const auto exists = [](const std::string& path) { return path == "/d" || path == "/d/here" || path == "/e"; };
    // The input has a duplicate, two missing files in one folder, a missing file in a missing
    // folder and an empty path.
    const fa::LocatePlan plan = fa::planLocate({"/d/here", "/d/gone", "/d/here", "/d/also-gone", "/x/gone", ""}, exists);
    // /d/here is shown once although it is listed twice. /d is opened once for its two missing
    // files, and /x is not opened because it is gone too.
    EXPECT_EQ(plan.show, std::vector<std::string>{"/d/here"});
    EXPECT_EQ(plan.openFolders, std::vector<std::string>{"/d"}) << "a folder that is gone too is not opened";
    // foldersOf gives each parent once, in order of first appearance. The root has no parent and
    // gives none.
    EXPECT_EQ(fa::foldersOf({"/d/a", "/d/b", "/e/c", "/"}), (std::vector<std::string>{"/d", "/e"}));
}

TEST_F(MainView, EachCommandRunsItsOwnersHandler)
{
    makeView();
    // These are ids of the shell's commands, so each one must reach the shell's log unchanged and
    // in order.
    for (int command : {100, 110, 140, 900, 990, 999, 10000, 10100, 10200, 10900, 10950})
        view->runCommand(command);
    EXPECT_EQ(shell.commands, (std::vector<int>{100, 110, 140, 900, 990, 999, 10000, 10100, 10200, 10900, 10950}));
    shell.commands.clear();
    // 500, 650 and 600 are the view's own commands, and none of them reaches the shell.
    view->runCommand(500);
    view->runCommand(650);
    view->runCommand(600);
    EXPECT_TRUE(shell.commands.empty()) << "the view's own commands stay in the view";
}

// The keys beside the menus, the view's and the shell's alike, from the one registry.
TEST_F(MainView, ControlLettersEnterAndEscapeGiveTheirCommands)
{
    makeView();
    // Return, with or without Ctrl, runs Locate, whose shortcut text stays Ctrl+J. Letters without
    // Ctrl, and the unbound Ctrl+Z, give no command.
    const struct {
        int key;
        bool control;
        int command;
        const char* text;
    } cases[] = {
        {'E', true, fa::kStopResumeCommand, "Ctrl+E"},
        {'X', true, fa::kClearLogCommand, "Ctrl+X"},
        {'S', true, fa::kSaveLogCommand, "Ctrl+S"},
        {'J', true, fa::kLocateCommand, "Ctrl+J"},
        {'A', true, fa::kSelectAllCommand, "Ctrl+A"},
        {'C', true, fa::kCopyCommand, "Ctrl+C"},
        {'Q', true, fa::kExitCommand, "Ctrl+Q"},
        {'F', true, fa::kFilterCommand, "Ctrl+F"},
        {s::platform::VK_RETURN, false, fa::kLocateCommand, "Ctrl+J"},
        {s::platform::VK_RETURN, true, fa::kLocateCommand, "Ctrl+J"},
        {s::platform::VK_ESCAPE, false, fa::kClearFilterCommand, "Esc"},
        {'E', false, 0, ""},
        {'C', false, 0, ""},
        {'Z', true, 0, ""},
    };
    // commandForKey gives 0 for a key without a command, and shortcutText(0) gives an empty text.
    for (const auto& c : cases) {
        EXPECT_EQ(commands.commandForKey(c.key, c.control), c.command) << c.key << (c.control ? " with Ctrl" : "");
        EXPECT_EQ(commands.shortcutText(c.command), c.text);
    }
    // The View menu's last entry is Exit, shown with its shortcut.
    EXPECT_EQ(view->viewMenu()->shortcutAt(view->viewMenu()->getEntryCount() - 1), "Ctrl+Q") << "Exit";
}

}  // namespace

namespace {

TEST_F(MainView, StoredFlagsCheckTheBoxesAndFilterFromTheStart)
{
    // Created is off and drive /b is off, both stored before the view starts.
    settings->setBool(kView, "Created", false);
    settings->setS32(kView, "/b", 0);
    makeView();
    EXPECT_FALSE(view->kindCheckBox(0)->isChecked());
    EXPECT_TRUE(view->kindCheckBox(1)->isChecked());
    EXPECT_TRUE(view->driveCheckBox(0)->isChecked());
    EXPECT_FALSE(view->driveCheckBox(1)->isChecked());
    queue(K::Created, "/a/made", 1000);
    queue(K::Written, "/a/written", 2000);
    queue(K::Written, "/b/written", 3000);
    // The created /a/made and the /b record are hidden from the first cycle on.
    EXPECT_TRUE(showsExactly({"/a/written"}));
}

}  // namespace

namespace {

// Hands the window's events and timer ticks to the status line, as the view does.
struct StatusEvents final : s::gui::events::IEventListener {
    // Null until the test hands over the status line. Until then, events are ignored.
    fa::StatusLine* status = nullptr;
    // Timer events go to takeTimer and every other code to takeEvent. The listener always returns
    // 0.
    int onEvent(s::base::IObject*, int code) override
    {
        if (status == nullptr)
            return 0;
        if (code == static_cast<int>(win::WindowEvent::Timer))
            status->takeTimer();
        else
            status->takeEvent();
        return 0;
    }
};

// The status line's texts as the task sets them in a cycle, from its own thread.
TEST_F(MainView, StatusLineShowsTheFiguresOfACycle)
{
    StatusEvents eventTaker;
    // A narrow window with a horizontal bar of four labels for the status line to fill.
    window = openWindow(s::platform::Rect::fromSize(0, 0, 600, 100));
    win::Label* busy = win::makeLabel("Collecting Information..", false, 0);
    win::Label* read = win::makeLabel("0 B/s", false, 0);
    win::Label* write = win::makeLabel("0 B/s", false, 0);
    win::Label* lost = win::makeLabel("", false, 0);
    win::Box* bar = win::makeBox(100, 100, 0, 0, 0, 0, 0, 0, s::gui::layout::kHorizontal);
    for (win::Label* label : {busy, read, write, lost})
        bar->add(label);
    window->add(bar);
    pump();

    struct Figures {
        std::int64_t busy, read, write;
        std::string busyText, readText, writeText;
        const char* language;
    };
    // Busy is written with its percent right-aligned in three places and a space at each end. Byte
    // rates are divided by 1024 and shown with two decimals, so 1536 gives 1.50 KB/s and 153600
    // gives 150.00 KB/s, while 0 stays 0 B/s.
    const Figures cases[] = {
        {5, 0, 1536, " Disk Busy:   5% ", "0 B/s", "1.50 KB/s", "English"},
        {42, 153600, 0, " Disk Busy:  42% ", "150.00 KB/s", "0 B/s", "English"},
        {100, 1536, 153600, " Disk Busy: 100% ", "1.50 KB/s", "150.00 KB/s", "English"},
        // The caption follows a change of language.
        {7, 0, 0, " Festplattenlast:   7% ", "0 B/s", "0 B/s", "German"},
    };
    for (const Figures& figures : cases) {
        localizer->selectLanguageByName(figures.language);
        fa::StatusLine::Sources sources;
        sources.diskFigures = [&figures](std::int64_t& b, std::int64_t& r, std::int64_t& w) {
            b = figures.busy;
            r = figures.read;
            w = figures.write;
        };
        // Every case reports two overflows on /data, so the lost label always carries the overflow
        // count.
        sources.losses = [] {
            fa::DriveLosses drive;
            drive.root = "/data";
            drive.counts.overflows = 2;
            return std::vector<fa::DriveLosses>{drive};
        };
        // The slots for which this test has no label are null.
        fa::StatusLine status({window, busy, nullptr, read, write, nullptr, lost, bar}, sources, *localizer);
        // The listener points at this case's status line, and it is cleared at the end of each
        // case, before the status line goes out of scope.
        window->addEventListener(&eventTaker);
        eventTaker.status = &status;
        std::atomic<bool> done{false};
        // refreshStatus runs on its own thread while this one pumps, as the task's refresh does,
        // because its texts are sent to the window.
        std::thread task([&] {
            status.refreshStatus();
            done = true;
        });
        while (!done)
            pump();
        task.join();
        // One more pump lets the window apply what the refresh sent.
        pump();
        EXPECT_EQ(busy->getText(), figures.busyText);
        EXPECT_EQ(read->getText(), figures.readText);
        EXPECT_EQ(write->getText(), figures.writeText);
        EXPECT_EQ(lost->getText(), s::lang::fillIn(localizer->getText(text::kLossOverflowsLabel), {"2"}));
        window->clearListeners();
    }
}

TEST_F(MainView, TheLostChangesLabelIsALinkWhileItTellsSomethingInTheCurrentLanguage)
{
    StatusEvents eventTaker;
    window = openWindow(s::platform::Rect::fromSize(0, 0, 600, 100));
    win::Label* lost = win::makeLabel("", false, 0);
    window->add(lost);
    pump();
    std::vector<fa::DriveLosses> drives;
    fa::StatusLine::Sources sources;
    // The lambda reads drives each time it is called, so changing drives between cycles changes
    // what the status line sees.
    sources.losses = [&drives] { return drives; };
    fa::StatusLine status({window, nullptr, nullptr, nullptr, nullptr, nullptr, lost, nullptr}, sources, *localizer);
    window->addEventListener(&eventTaker);
    eventTaker.status = &status;
    // One refresh on its own thread, pumped until done, as in the previous test.
    const auto cycle = [&] {
        std::atomic<bool> done{false};
        std::thread task([&] {
            status.refreshStatus();
            done = true;
        });
        while (!done)
            pump();
        task.join();
        pump();
    };
    cycle();
    EXPECT_FALSE(lost->isLink()) << "nothing to explain, nothing to click";
    EXPECT_FALSE(lost->isFocusable());

    fa::DriveLosses drive;
    drive.root = "/data";
    drive.backend = "inotify";
    drive.counts.blindDirectories = 40;
    drives = {drive};
    // German is chosen before the refresh, so the label is taken from the German text.
    localizer->selectLanguageByName("German");
    cycle();
    EXPECT_TRUE(lost->isLink());
    // hitTest at a point inside the label gives HTCLIENT, so the label takes clicks.
    EXPECT_EQ(lost->hitTest({1, 1}), s::platform::HTCLIENT) << "it takes the click";
    EXPECT_EQ(lost->getText(), s::lang::fillIn(localizer->getText(text::kLossBlindLabel), {"40"}));
    EXPECT_EQ(lost->getText().find("not watched"), std::string::npos) << lost->getText();

    drives.clear();
    // With no losses left, the label empties and stops being a link.
    cycle();
    EXPECT_FALSE(lost->isLink());
    EXPECT_EQ(lost->getText(), "");
    window->clearListeners();
}

// Between the task's refreshes the status line refreshes itself on the window's timer, on the
// window's thread: a second apart at real time, 3 s in the tray, the period's spacing otherwise,
// a whole spacing after a refresh by the task, and never after stopRefreshing.
TEST_F(MainView, StatusLineRefreshesItselfOnTheWindowsTimer)
{
    StatusEvents taker;
    window = openWindow(s::platform::Rect::fromSize(0, 0, 600, 100));
    win::Label* busy = win::makeLabel("Collecting Information..", false, 0);
    window->add(busy);
    pump();
    int reads = 0;
    bool inTray = false;
    fa::StatusLine::Sources sources;
    // Every read of the disk figures is counted, and the count is shown as the busy percent.
    sources.diskFigures = [&reads](std::int64_t& b, std::int64_t&, std::int64_t&) { b = ++reads; };
    sources.iconizedToTray = [&inTray] { return inTray; };
    fa::StatusLine status({window, busy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, sources, *localizer);
    taker.status = &status;
    window->addEventListener(&taker);
    // Both listeners are added: timer ticks go to takeTimer and other events to takeEvent.
    window->addTimerListener(&taker);

    // At the real-time period the first refresh of its own comes at 1000 ms, not 999.
    status.setPeriod(fa::kRealTimePeriod);
    status.startRefreshing();
    advance(999);
    EXPECT_EQ(reads, 0);
    advance(1);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(busy->getText(), " Disk Busy:   1% ") << "shown in the same tick";
    advance(1000);
    EXPECT_EQ(reads, 2);

    struct Step {
        const char* what;
        std::function<void()> act;
        int quiet;  // milliseconds without a refresh, then one more makes the next
    };
    // Each step acts, then the clock moves quiet milliseconds with no refresh, then one more
    // millisecond brings exactly one. Setting the tray flag changes nothing until the next tick,
    // and the spacing after that tick is 3 s. A period of 5000 spaces the refreshes 5 s apart.
    const Step steps[] = {
        {"a refresh by the task starts the spacing anew",
         [&] {
             // Half a spacing passes, then the task refreshes. That read happens before the step
             // takes its count, so the next refresh comes a whole second after it.
             advance(500);
             status.refreshStatus();
             pump();
         },
         999},
        {"in the tray, from the next tick on", [&] { inTray = true; }, 999},
        {"3 s in the tray", [] {}, 2999},
        {"back from the tray", [&] {
             inTray = false;
             // followWindowState takes the change back from the tray at once, so the next refresh
             // is one second away instead of three.
             status.followWindowState();
         },
         999},
        {"a period of 5 s", [&] { status.setPeriod(5000); }, 4999},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const int before = reads;
        advance(step.quiet);
        EXPECT_EQ(reads, before);
        advance(1);
        EXPECT_EQ(reads, before + 1);
    }

    // After stopRefreshing no tick refreshes. The task's refresh, and the events it sends, must
    // not start the timer again.
    status.stopRefreshing();
    advance(10000);
    status.refreshStatus();
    pump();
    const int stopped = reads;
    advance(10000);
    EXPECT_EQ(reads, stopped) << "an event after the stop started the timer again";
    window->clearListeners();
}

}  // namespace

namespace {

TEST_F(MainView, ColumnOrderIsStoredAtTheCloseAndTakenAtTheNextStart)
{
    makeView();
    // A column order other than the default, a permutation of the seven columns.
    const std::vector<int> order{2, 0, 1, 3, 6, 5, 4};
    view->list()->setColumnOrder(order);
    // The window's close request, as its close listeners hear it.
    view->onEvent(window, static_cast<int>(win::WindowEvent::Close));
    // The close event stored the order under MainWindow\ChangesColumnOrder: its length under
    // length, and each column under _0, _1 and so on.
    EXPECT_EQ(settings->getS32("MainWindow\\ChangesColumnOrder", "length", 0), 7);
    EXPECT_EQ(settings->getS32("MainWindow\\ChangesColumnOrder", "_0", -1), 2);
    stopView();

    makeView();
    // The next view takes the stored order.
    EXPECT_EQ(view->list()->getColumnOrder(), order);

    // A column dragged elsewhere is stored at once, for an end that never closes the window.
    view->list()->setColumnOrder({6, 5, 4, 3, 2, 1, 0});
    // kColumnsReordered stores the new order without waiting for a close.
    view->onEvent(view->list(), win::ListBox2::kColumnsReordered);
    EXPECT_EQ(settings->getS32("MainWindow\\ChangesColumnOrder", "_0", -1), 6);
}

TEST_F(MainView, AWatchedFolderFeedsTheRowsUntilTheViewStops)
{
    const std::filesystem::path watched = folder.path() / "watched";
    std::filesystem::create_directories(watched);
    // The status line reads the watch (the lost-changes label) from the view's start to its end,
    // while the session makes the watch and takes it down.
    makeView(nullptr, {watched.string()}, true);
    // A file written inside the watched folder must reach the list through the real watch.
    const std::string made = (watched / "made.txt").string();
    std::ofstream(made) << "x";
    ASSERT_TRUE(pumpUntil([&] {
        const auto paths = shownPaths();
        return std::find(paths.begin(), paths.end(), made) != paths.end();
    }));
    // One watched root gives one DriveLosses entry, and its watch error is 0 because the watch was
    // made.
    ASSERT_EQ(changes->losses().size(), 1u);
    EXPECT_EQ(changes->losses()[0].watchError, 0);
    stopView();
}

}  // namespace

namespace {

// Exclusions in force are never invisible: from the start the status bar says so (a link to
// their window), and what they leave out is counted at the next refresh of the status line even
// when no change is shown at all. A stored rule that would leave out a watched folder whole is
// not put in force, and standard error says why.
TEST_F(MainView, ExclusionsInForceAreToldFromTheStartAndWhatTheyLeaveOutAtTheNextRefresh)
{
    // Three rules, one of them the watched root /a as a folder.
    session::storeExclusions(*settings, std::string(kView) + "\\Exclusions",
                             {{fa::Exclusion::Kind::Name, "*.tmp"},
                              {fa::Exclusion::Kind::Program, "updatedb"},
                              {fa::Exclusion::Kind::Folder, "/a"}});
    ::testing::internal::CaptureStderr();
    makeView();
    // The notice goes to standard error, which is captured across the view's build and start.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ostrel: an exclusion is not used: '/a' is a watched folder"), std::string::npos) << said;
    // Two rules are in force, while all three stay stored.
    EXPECT_EQ(changes->exclusions().rules().size(), 2u);
    EXPECT_EQ(changes->storedExclusions().size(), 3u) << "kept stored, for a start that watches other folders";

    win::Label* label = view->exclusionsLabel();
    // Before anything is left out, the label counts the rules in force.
    EXPECT_EQ(label->getText(), "Exclusions in force: 2");
    EXPECT_TRUE(label->isLink());
    EXPECT_EQ(view->shownLabel()->getText(), "") << "no filter is on";

    // Changes left out where they arrive: no record, no cycle, no other change shown.
    changes->exclusions().countExcluded(3);
    // After a second the status line refreshes, and the label shows the count of left-out changes
    // instead of the rules.
    advance(1000);
    pump();
    EXPECT_EQ(label->getText(), "3 excluded");

    // The link opens the exclusions' window.
    view->onEvent(label, 0);
    // An event from the label opened the exclusions' window.
    pump();
    ASSERT_NE(view->exclusionsWindow(), nullptr);
    EXPECT_TRUE(view->exclusionsWindow()->isShowing());
    view->exclusionsWindow()->close();
    pump();
}

// The list's menu names what each item would leave out, so that a slip of the hand is seen
// before it is made; a watched folder, or one that holds it, is refused with the reason.
TEST_F(MainView, ExcludingAWatchedFolderIsRefusedAndTheMenuNamesEachTarget)
{
    makeView();
    // A folder with an 80-character name, so that the menu caption has to be shortened.
    const std::string deep = "/b/" + std::string(80, 'x') + "/deep";
    queue(K::Created, "/a/top.txt", 1000);
    queue(K::Written, "/a/sub/y.log", 2000);
    // A deleted /a gives a row for the root itself, whose folder is /, and / holds the root.
    queue(K::Deleted, "/a", 3000);
    queue(K::Created, deep + "/z", 4000);
    ASSERT_TRUE(showsExactly({deep + "/z", "/a", "/a/sub/y.log", "/a/top.txt"}));
    // Selects the rows of the path, builds the list menu for them and returns its captions.
    const auto select = [&](const std::string& path) {
        view->list()->deselectAll();
        for (s::gui::listbox2::Record* row : view->list()->model().rows()) {
            if (fa::rowFullPath(*row) == path)
                view->list()->selectRow(row, row->getSerial());
        }
        pump();
        view->onEvent(view->list(), win::ListBox2::kBeforeMenu);
        return captionsOf(*view->listMenu());
    };
    const auto has = [](const std::vector<std::string>& captions, const std::string& caption) {
        return std::find(captions.begin(), captions.end(), caption) != captions.end();
    };
    std::vector<std::string> captions = select("/a/sub/y.log");
    EXPECT_TRUE(has(captions, "Exclude Folder /a/sub")) << ::testing::PrintToString(captions);
    EXPECT_TRUE(has(captions, "Exclude Files Like *.log")) << ::testing::PrintToString(captions);
    // With no program known, the program item ends in a mark instead of a name.
    EXPECT_TRUE(has(captions, "Exclude Program \xE2\x80\xA6")) << "no program is known";
    captions = select(deep + "/z");
    // The middle of the long folder is cut: /b/ and 17 x's, then a mark, then 34 x's and /deep.
    const std::string shortened = "Exclude Folder /b/" + std::string(17, 'x') + "\xE2\x80\xA6" + std::string(34, 'x') + "/deep";
    EXPECT_TRUE(has(captions, shortened)) << ::testing::PrintToString(captions);

    struct Case {
        std::string path;
        std::string refusal;
    };
    // The folder of /a/top.txt is the watched /a itself, and the folder of /a is /, which holds
    // it.
    const Case cases[] = {
        {"/a/top.txt", "is not excluded: it is a watched folder"},
        {"/a", "is not excluded: it holds the watched folder"},
    };
    for (const Case& c : cases) {
        captions = select(c.path);
        ::testing::internal::CaptureStderr();
        // The refusal is expected on standard error, and no rule may be stored or put in force.
        view->runCommand(fa::kExcludeFolderCommand);
        pump();
        const std::string box = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(box.find(c.refusal), std::string::npos) << c.path << ": " << box;
        EXPECT_TRUE(changes->storedExclusions().empty()) << c.path;
        EXPECT_TRUE(changes->exclusions().rules().empty()) << c.path;
    }
    select("/a/sub/y.log");
    // /a/sub lies inside the watched root, so it is accepted, stored and counted on the label.
    view->runCommand(fa::kExcludeFolderCommand);
    EXPECT_EQ(changes->storedExclusions(), (std::vector<fa::Exclusion>{{fa::Exclusion::Kind::Folder, "/a/sub"}}));
    EXPECT_EQ(view->exclusionsLabel()->getText(), "Exclusions in force: 1");
}

}  // namespace

namespace {

// Save Log's messages are in the current language.
TEST_F(MainView, SaveLogTellsWhatWentWrongInTheCurrentLanguage)
{
    makeView();
    localizer->selectLanguageByName("German");
    // A plain file stands where the log's folder should be, so the save cannot make that folder.
    const std::string blocked = (folder.path() / "a-file").string();
    std::ofstream(blocked) << "x";
    shell.chosenPath = blocked + "/log.htm";
    ::testing::internal::CaptureStderr();
    view->saveLog();
    // The question is asked first, and the pumps after it give the failed save time to report.
    ASSERT_TRUE(pumpUntil([&] { return !shell.questions.empty(); }));
    for (int i = 0; i < 20; ++i)
        pump();
    const std::string box = ::testing::internal::GetCapturedStderr();
    const std::string& said = localizer->getText(text::kSaveFailed);
    // The German kSaveFailed text, up to its %1 placeholder, must appear on standard error, and
    // the English wording must not.
    EXPECT_NE(box.find(said.substr(0, said.find("%1"))), std::string::npos) << box;
    EXPECT_EQ(box.find("could not be saved"), std::string::npos) << box;
}

}  // namespace
