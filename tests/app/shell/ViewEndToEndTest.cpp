// The main view of the real program on a private X server, as a user works with it: rows for
// real file changes, the filters, Clear, Stop, the limit, sorting, Save Log through a dialog
// program, copying rows to the clipboard, locating through the file manager on the bus, the
// language and the skin switched live, and the label that tells of lost changes. Rows are read
// back as the user would take them: Ctrl+A, Ctrl+C and the clipboard.
#include "DesktopSession.h"
#include "ScreenCapture.h"
#include "TestBus.h"
#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using s::testing::eventually;
using s::testing::Process;
using s::testing::WindowInfo;
using s::testing::windowInfo;
using s::testing::shownWindowNamed;
using s::testing::windowsNamed;
namespace fs = std::filesystem;

constexpr char kTitle[] = "Quillon Ostrel";
// The title of the program's message boxes.
constexpr char kBoxTitle[] = "Ostrel";
constexpr uid_t kNobody = 65534;
// What the clipboard holds before a copy that should find no rows.
constexpr char kSentinel[] = "nothing copied";

// Places in the window (its 900 x 600 pixels at 20, 20), as its layout puts them.
struct Place {
    int x;
    int y;
};
constexpr Place kViewMenu{22, 17};
constexpr Place kKeepLogsItem{85, 69};
constexpr Place kLimit100Item{280, 102};
constexpr Place kSkinItem{48, 213};
constexpr Place kIvoryItem{285, 239};
constexpr Place kLanguageItem{66, 239};
constexpr Place kDeutschItem{319, 592};
constexpr Place kCreateBox{402, 45};
constexpr Place kNameHeader{199, 68};
constexpr Place kFirstRow{293, 87};
constexpr Place kClearButton{31, 570};
constexpr Place kLossLabel{840, 588};
constexpr Place kExclusionsItem{85, 95};

// A file manager on the test's bus that records the items it is asked to show.
class FileManagerOnBus {
public:
    explicit FileManagerOnBus(const std::string& address) : m_peer(address), m_service(m_peer)
    {
        m_owned = m_peer.ownName("org.freedesktop.FileManager1");
    }
    bool owned() const { return m_owned; }
    s::testing::Recorder<s::testing::ShowItemsCall>& calls() { return m_service.calls; }

private:
    s::testing::BusPeer m_peer;
    s::testing::TestFileManager m_service;
    bool m_owned = false;
};

enum class Runner { Caller, Nobody };

// The File Name cells of copied rows, in their order.
std::vector<std::string> namesOf(const std::string& rows)
{
    std::vector<std::string> names;
    std::istringstream lines(rows);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string cell;
        for (int i = 0; i < 3 && std::getline(cells, cell, '\t'); ++i) {
        }
        names.push_back(cell);
    }
    return names;
}

class ViewEndToEndTest : public ::testing::TestWithParam<Runner> {
protected:
    void SetUp() override
    {
        fs::create_directories(OSTREL_SCREENSHOTS_DIR);
        fs::create_directories(home.path() / "runtime");
        fs::create_directories(watched());
        fs::create_directories(home.path() / "bin");
        // A save dialog program of the test's own: it keeps its arguments and answers with the
        // file the test names.
        const fs::path zenity = home.path() / "bin" / "zenity";
        std::ofstream(zenity) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (home.path() / "zenity-arguments").string()
                              << "\"\ncat \"" << (home.path() / "answer").string() << "\"\n";
        fs::permissions(zenity, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        if (GetParam() == Runner::Nobody) {
            if (::geteuid() != 0)
                GTEST_SKIP() << "running as another user needs root";
            for (const auto& entry : fs::recursive_directory_iterator(home.path()))
                (void)::chown(entry.path().c_str(), kNobody, kNobody);
            (void)::chown(home.path().c_str(), kNobody, kNobody);
            fs::permissions(home.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::others_read);
        }
    }

    fs::path watched() const { return home.path() / "w"; }
    std::string settingsFile() const { return (home.path() / "config" / "ostrel" / "settings.xml").string(); }

    // Values the program reads at its start, in the settings file it keeps.
    void store(const std::function<void(s::reg::MappedData&)>& write)
    {
        s::reg::win::RegistryStore registry(settingsFile());
        const auto settings = s::reg::MappedData::open(registry, s::reg::saveDataKeyPath("Quillon Ostrel"));
        write(*settings);
        settings->save();
        if (GetParam() == Runner::Nobody) {
            for (const auto& entry : fs::recursive_directory_iterator(home.path() / "config"))
                (void)::chown(entry.path().c_str(), kNobody, kNobody);
            (void)::chown((home.path() / "config").c_str(), kNobody, kNobody);
        }
    }

    void start(const std::string& busAddress = {})
    {
        store([](s::reg::MappedData& settings) {
            settings.setS32("MainWindow\\View", "X", 20);
            settings.setS32("MainWindow\\View", "Y", 20);
            settings.setS32("MainWindow\\View", "Width", 900);
            settings.setS32("MainWindow\\View", "Height", 600);
            settings.setS32("MainWindow\\View", "RefreshFrequency", 500);
        });
        std::vector<std::string> arguments;
        if (GetParam() == Runner::Nobody)
            arguments = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        arguments.insert(arguments.end(), {OSTREL_EXECUTABLE, "--watch", watched().string(), "--stats"});
        for (const fs::path& more : moreWatched)
            arguments.insert(arguments.end(), {"--watch", more.string()});
        const std::string path = (home.path() / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
        std::vector<std::pair<std::string, std::optional<std::string>>> environment{
            {"HOME", home.path().string()},
            {"XDG_CONFIG_HOME", (home.path() / "config").string()},
            {"XDG_RUNTIME_DIR", (home.path() / "runtime").string()},
            {"DBUS_SESSION_BUS_ADDRESS",
             busAddress.empty() ? std::optional<std::string>("unix:path=/nonexistent") : busAddress},
            {"DESKTOP_STARTUP_ID", std::nullopt},
            {"PATH", path},
            {"LC_ALL", "C.UTF-8"}};
        program = std::make_unique<Process>(arguments, environment, (home.path() / "ostrel.log").string());
        ASSERT_TRUE(program->started());
        // A second start waits for its own window, not the first start's gone one.
        window = 0;
        ASSERT_TRUE(eventually([&] {
            for (unsigned long id : windowsNamed(kTitle)) {
                if (windowInfo(id).width > 100 && windowInfo(id).viewable)
                    window = id;
            }
            return window != 0;
        })) << log();
        // The watch is set up before the window shows; a moment for the first paint.
        std::this_thread::sleep_for(500ms);
    }
    std::string stop()
    {
        if (!program)
            return {};
        program->signal(SIGTERM);
        EXPECT_TRUE(program->waitForExit(10s).has_value());
        program.reset();
        return log();
    }
    void TearDown() override { stop(); }

    std::string log() const
    {
        std::ifstream in(home.path() / "ostrel.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void run(const std::string& command)
    {
        s::testing::runCommand(command);
    }
    void click(Place place, int button = 1, int repeat = 1)
    {
        const WindowInfo info = windowInfo(window);
        run("xdotool mousemove " + std::to_string(info.x + place.x) + " " + std::to_string(info.y + place.y) +
            " sleep 0.2 click --repeat " + std::to_string(repeat) + " --delay 80 " + std::to_string(button));
        std::this_thread::sleep_for(300ms);
    }
    void hover(Place place)
    {
        const WindowInfo info = windowInfo(window);
        run("xdotool mousemove " + std::to_string(info.x + place.x) + " " + std::to_string(info.y + place.y));
        std::this_thread::sleep_for(400ms);
    }
    std::string settingsText() const
    {
        std::ifstream in(settingsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void key(const std::string& keys)
    {
        run("xdotool key --window " + std::to_string(window) + " " + keys);
        std::this_thread::sleep_for(200ms);
    }
    // Keys for an open menu, through the keyboard as a person types them: the menu holds the
    // keyboard, and a key sent to the main window itself would be the window's (Enter locates).
    void menuKey(const std::string& keys)
    {
        run("xdotool key --delay 80 " + keys);
        std::this_thread::sleep_for(200ms);
    }
    void shoot(const std::string& name)
    {
        std::this_thread::sleep_for(300ms);
        s::testing::Image shot;
        std::string error;
        ASSERT_TRUE(s::testing::captureWindow(0, &shot, &error)) << error;
        EXPECT_TRUE(s::testing::writePng(shot, std::string(OSTREL_SCREENSHOTS_DIR) + "/" + name +
                                                   (GetParam() == Runner::Nobody ? "-inotify.png" : ".png")));
    }
    // The rows as Ctrl+A and Ctrl+C put them on the clipboard; the sentinel when nothing was.
    std::string copiedRows()
    {
        run(std::string("printf '") + kSentinel + "' | xclip -selection clipboard -i >/dev/null 2>&1");
        std::this_thread::sleep_for(100ms);
        key("ctrl+a");
        key("ctrl+c");
        std::string output;
        s::testing::runCommand("timeout 5 xclip -selection clipboard -o", &output);
        return output;
    }
    // Whether the rows came within the limit (each name once per row of the given change).
    bool rowsShow(const std::vector<std::string>& parts, std::chrono::milliseconds limit = 3s)
    {
        return eventually(
            [&] {
                last = copiedRows();
                return std::all_of(parts.begin(), parts.end(),
                                   [&](const std::string& part) { return last.find(part) != std::string::npos; });
            },
            limit);
    }
    void touch(const std::string& name, const std::string& text = "x")
    {
        std::ofstream(watched() / name) << text;
    }

    s::testing::TempFolder home;
    // Folders watched besides watched().
    std::vector<fs::path> moreWatched;
    std::unique_ptr<Process> program;
    unsigned long window = 0;
    std::string last;
};

TEST_P(ViewEndToEndTest, RowsFollowTheDiskTheFiltersAndTheCommands)
{
    start();
    shoot("view-empty");

    touch("made.txt");
    touch("written.txt");
    std::this_thread::sleep_for(200ms);
    touch("written.txt", "more");
    touch("old-name.txt");
    touch("gone.txt");
    std::this_thread::sleep_for(200ms);
    fs::rename(watched() / "old-name.txt", watched() / "new-name.txt");
    fs::remove(watched() / "gone.txt");
    const auto changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(rowsShow({"Create +\tmade.txt", ">\twritten.txt", "Rename +\tnew-name.txt", "Delete -\tgone.txt"}))
        << last << log();
    EXPECT_LT(std::chrono::steady_clock::now() - changed, 2s) << "rows come within the period";
    shoot("view-rows");

    // "Create +" off: no created rows; on again: they are back.
    click(kCreateBox);
    EXPECT_TRUE(eventually([&] { return copiedRows().find("Create +") == std::string::npos; })) << copiedRows();
    shoot("view-without-created");
    click(kCreateBox);
    EXPECT_TRUE(rowsShow({"Create +\tmade.txt"})) << last;

    // A header click sorts by the file name.
    click(kNameHeader);
    last = copiedRows();
    const std::vector<std::string> names = namesOf(last);
    ASSERT_GE(names.size(), 5u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()) || std::is_sorted(names.rbegin(), names.rend()))
        << last;
    shoot("view-sorted-by-name");

    // Clear empties the list.
    click(kClearButton);
    EXPECT_TRUE(eventually([&] { return copiedRows() == kSentinel; })) << copiedRows();

    // Stopped, new changes are dropped; resumed, later ones show.
    key("ctrl+e");
    touch("while-stopped.txt");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(copiedRows(), kSentinel);
    key("ctrl+e");
    touch("after-resume.txt");
    EXPECT_TRUE(rowsShow({"after-resume.txt"})) << last;
    EXPECT_EQ(last.find("while-stopped.txt"), std::string::npos) << last;
}

// A name that hides its real end ("rtl" RIGHT-TO-LEFT OVERRIDE "gnp.exe" would show as
// "rtlexe.png") or holds characters that show nothing is listed, and copied, with those
// characters as visible tokens; a right-to-left name stays in its own cell.
TEST_P(ViewEndToEndTest, NamesShowTheCharactersThatWouldHideTheirRealText)
{
    start();
    touch("rtl\u202Egnp.exe");
    touch("zero\u200Bwidth\uFEFF.txt");
    touch("\u05E9\u05DC\u05D5\u05DD.txt");
    ASSERT_TRUE(rowsShow({"Create +\trtl<U+202E>gnp.exe\t", "Create +\tzero<U+200B>width<U+FEFF>.txt\t",
                          "Create +\t\u05E9\u05DC\u05D5\u05DD.txt\t"}))
        << last << log();
    for (const char* hidden : {"\u202E", "\u200B", "\uFEFF"})
        EXPECT_EQ(last.find(hidden), std::string::npos) << "a hidden character was copied as it is:\n" << last;
    shoot("view-hidden-characters");
}

TEST_P(ViewEndToEndTest, SaveLogLocateAndTheLimit)
{
    s::testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << bus.error();
    FileManagerOnBus fileManager(bus.address());
    ASSERT_TRUE(fileManager.owned());
    start(bus.address());

    const std::string name = "caf\xC3\xA9 & <b>.txt";
    touch(name);
    ASSERT_TRUE(rowsShow({"caf\xC3\xA9 & <b>.txt"})) << last << log();

    // Ctrl+S: the dialog program names the file; the page holds the row, escaped.
    const fs::path saved = home.path() / "logs" / "saved.htm";
    std::ofstream(home.path() / "answer") << saved.string() << "\n";
    key("ctrl+s");
    ASSERT_TRUE(eventually([&] { return fs::exists(saved); })) << log();
    std::ifstream in(saved);
    std::stringstream page;
    page << in.rdbuf();
    EXPECT_NE(page.str().find("caf\xC3\xA9 &amp; &lt;b&gt;.txt"), std::string::npos) << page.str();
    EXPECT_NE(page.str().find("<title>saved</title>"), std::string::npos);
    // The dialog is put over the main window.
    std::ifstream arguments(home.path() / "zenity-arguments");
    std::stringstream given;
    given << arguments.rdbuf();
    EXPECT_NE(given.str().find("--attach=" + std::to_string(window) + "\n"), std::string::npos) << given.str();

    // A double-click on the row asks the file manager to show it, by its URI. (The test's bus
    // takes only its own user: the program run as nobody finds no file manager there.)
    if (GetParam() == Runner::Caller) {
        click(kFirstRow, 1, 2);
        ASSERT_TRUE(fileManager.calls().waitFor(1)) << log();
        EXPECT_EQ(fileManager.calls().values()[0].uris,
                  std::vector<std::string>{"file://" + watched().string() + "/caf%C3%A9%20%26%20%3Cb%3E.txt"});
    }

    // View > Keep Logs Up To > 100 keeps 99 rows.
    click(kViewMenu);
    hover(kKeepLogsItem);
    hover({kLimit100Item.x, kKeepLogsItem.y});
    click(kLimit100Item);
    for (int i = 0; i < 150; ++i)
        touch("many-" + std::to_string(i));
    EXPECT_TRUE(eventually([&] {
        last = copiedRows();
        return std::count(last.begin(), last.end(), '\n') == 99 && last.find("many-149") != std::string::npos;
    })) << std::count(last.begin(), last.end(), '\n');
    shoot("view-limit-100");
}

// With no file manager on the bus and a desktop handler that finds no program, locating a row
// says so in a box over the window, with the folder, instead of only a line on standard error.
TEST_P(ViewEndToEndTest, LocatingWithNothingToOpenItSaysSo)
{
    if (GetParam() == Runner::Nobody)
        GTEST_SKIP() << "the same as the caller's";
    const fs::path handler = home.path() / "bin" / "xdg-open";
    std::ofstream(handler) << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    fs::permissions(handler, fs::perms::owner_all);
    start();
    touch("find-me.txt");
    ASSERT_TRUE(rowsShow({"find-me.txt"})) << last << log();
    click(kFirstRow, 1, 2);
    unsigned long box = 0;
    ASSERT_TRUE(eventually([&] { return (box = shownWindowNamed(kBoxTitle)) != 0; })) << log();
    shoot("view-locate-nothing-to-open");
    run("xdotool key --window " + std::to_string(box) + " Escape");
    EXPECT_TRUE(eventually([&] { return !windowInfo(box).viewable; }));
    EXPECT_NE(log().find("no method available"), std::string::npos) << log();
}

TEST_P(ViewEndToEndTest, LanguageSkinAndTheLostChangesLabel)
{
    start();
    touch("one.txt");
    ASSERT_TRUE(rowsShow({"one.txt"})) << last;

    // View > Skin > Ivory, then View > Language > Deutsch, through the menus as a user goes.
    click(kViewMenu);
    hover(kSkinItem);
    hover({kIvoryItem.x, kSkinItem.y});
    click(kIvoryItem);
    shoot("view-ivory");
    click(kViewMenu);
    hover(kLanguageItem);
    hover({kDeutschItem.x, kLanguageItem.y});
    click(kDeutschItem);
    shoot("view-deutsch");
    // Stored where the next start reads it (the settings are written when the program ends).
    stop();
    EXPECT_NE(settingsText().find("data=\"German\""), std::string::npos) << settingsText();
    start();
    // The copied rows carry the new captions.
    touch("zwei.txt");
    EXPECT_TRUE(rowsShow({"zwei.txt"})) << last;

    // The kernel's queue overflows while the program cannot read it (inotify's queue; fanotify's
    // is far larger).
    if (GetParam() == Runner::Nobody) {
        program->signal(SIGSTOP);
        for (int i = 0; i < 20000; ++i)
            touch("flood-" + std::to_string(i));
        program->signal(SIGCONT);
        std::this_thread::sleep_for(3s);
        shoot("view-lost-changes");
        // A click on the label explains the loss, in German, in a box of the Ivory skin.
        click(kLossLabel);
        unsigned long box = 0;
        ASSERT_TRUE(eventually([&] { return (box = shownWindowNamed(kBoxTitle)) != 0; })) << log();
        shoot("view-loss-explanation-deutsch");
        run("xdotool key --window " + std::to_string(box) + " Escape");
        EXPECT_TRUE(eventually([&] { return !windowInfo(box).viewable; }));
        const std::string ended = stop();
        const std::string summary = ended.substr(ended.rfind("ostrel: logged"));
        EXPECT_EQ(summary.find("lost 0 times"), std::string::npos) << summary;
    }
}

// The watched folder removed and made again, one not there at the start, and one the user may not
// read: the first two are watched from when they come, the third is counted in the lost-changes
// label (as nobody, with inotify; root reads it).
TEST_P(ViewEndToEndTest, FoldersThatComeLaterAreWatchedAndUnreadableOnesCounted)
{
    fs::create_directories(watched() / "locked");
    fs::permissions(watched() / "locked", fs::perms::owner_all);
    moreWatched = {home.path() / "later" / "w2"};
    start();
    EXPECT_NE(log().find("ostrel: " + moreWatched[0].string() +
                         " does not exist yet; it is watched from the moment it appears"),
              std::string::npos)
        << log();
    touch("one.txt");
    ASSERT_TRUE(rowsShow({"one.txt"})) << last << log();

    run("rm -rf '" + watched().string() + "' && mkdir '" + watched().string() + "' && touch '" +
        (watched() / "after.txt").string() + "'");
    fs::create_directories(moreWatched[0]);
    std::ofstream(moreWatched[0] / "appeared.txt") << "x";
    EXPECT_TRUE(rowsShow({"Delete -\tw\t", "Create +\tw\t", "after.txt", "Create +\tw2\t", "appeared.txt"}, 5s))
        << last << log();
    shoot("view-folders-coming-back");
    const std::string ended = stop();
    const std::string summary = ended.substr(ended.rfind("ostrel: logged"));
    EXPECT_NE(summary.find(std::string("unreadable directories ") + (GetParam() == Runner::Nobody ? "1" : "0")),
              std::string::npos)
        << summary;
    // Standard error names the folder this user cannot read, as the console does.
    const std::string unreadable = "ostrel: " + watched().string() + ": 1 directory cannot be read by this user";
    EXPECT_EQ(ended.find(unreadable) != std::string::npos, GetParam() == Runner::Nobody) << ended;
    if (GetParam() == Runner::Nobody) {
        EXPECT_NE(ended.find((watched() / "locked").string() + ". Members of the group ostrel"), std::string::npos)
            << ended;
    }
}

TEST_P(ViewEndToEndTest, FilterBoxAndExclusionsThatOutliveARestart)
{
    start();
    touch("report-one.txt");
    touch("notes.txt");
    touch("Report-two.log");
    touch("scratch.tmp");
    ASSERT_TRUE(rowsShow({"report-one.txt", "notes.txt", "Report-two.log", "scratch.tmp"})) << last;

    // Ctrl+F, a word typed: the list narrows to what holds it, any case.
    key("ctrl+f");
    run("xdotool type --window " + std::to_string(window) + " --delay 60 REPORT");
    shoot("filter-typed");
    // The rows are read from the list (the box would take Ctrl+A and Ctrl+C for its own text).
    click(kFirstRow);
    EXPECT_TRUE(eventually([&] {
        last = copiedRows();
        return last.find("report-one.txt") != std::string::npos && last.find("Report-two.log") != std::string::npos &&
               last.find("notes.txt") == std::string::npos && last.find("scratch.tmp") == std::string::npos;
    })) << last;
    shoot("filter-narrowed");
    // Escape empties the box: every row is back.
    key("Escape");
    EXPECT_TRUE(rowsShow({"report-one.txt", "notes.txt", "Report-two.log", "scratch.tmp"})) << last;

    // The list's menu on the .tmp row: "Exclude Files Like *.tmp".
    key("ctrl+f");
    run("xdotool type --window " + std::to_string(window) + " --delay 60 scratch");
    click(kFirstRow);
    click(kFirstRow, 3);
    shoot("exclude-menu");
    menuKey("Down Down Down Return");
    key("Escape");
    touch("later.tmp");
    touch("later.txt");
    ASSERT_TRUE(rowsShow({"later.txt"})) << last;
    EXPECT_EQ(last.find("later.tmp"), std::string::npos) << last;
    EXPECT_NE(settingsText().find("name *.tmp"), std::string::npos) << settingsText();
    shoot("exclude-applied");

    // View > Exclusions lists it.
    click(kViewMenu);
    click(kExclusionsItem);
    ASSERT_TRUE(eventually([&] { return !windowsNamed("Exclusions").empty(); })) << log();
    shoot("exclusions-window");
    key("Escape");

    // After a restart the exclusion still applies: the status bar says so from the start, and
    // standard error too; what it leaves out is counted even when nothing else is shown.
    stop();
    start();
    shoot("exclusions-in-force-after-restart");
    EXPECT_NE(log().find("ostrel: leaving out changes of files named *.tmp\n"), std::string::npos) << log();
    touch("again.tmp");
    std::this_thread::sleep_for(1500ms);
    shoot("excluded-counted-with-nothing-shown");
    touch("again.txt");
    ASSERT_TRUE(rowsShow({"again.txt"})) << last;
    EXPECT_EQ(last.find("again.tmp"), std::string::npos) << last;
    shoot("exclude-after-restart");
    const std::string ended = stop();
    EXPECT_NE(ended.find("; excluded 2;"), std::string::npos) << ended << "again.tmp made and written";
}

// The list's menu names what it would leave out; the watched folder itself is refused with the
// reason, in the window and on the command line, and nothing is stored.
TEST_P(ViewEndToEndTest, ExcludingTheWatchedFolderIsRefused)
{
    if (GetParam() == Runner::Nobody)
        GTEST_SKIP() << "the same as the caller's";
    start();
    touch("top.txt");
    ASSERT_TRUE(rowsShow({"top.txt"})) << last << log();
    click(kFirstRow);
    click(kFirstRow, 3);
    shoot("exclude-menu-names-the-folder");
    menuKey("Down Down Return");
    unsigned long box = 0;
    ASSERT_TRUE(eventually([&] { return (box = shownWindowNamed(kBoxTitle)) != 0; })) << log();
    shoot("exclude-watched-folder-refused");
    run("xdotool key --window " + std::to_string(box) + " Escape");
    EXPECT_TRUE(eventually([&] { return !windowInfo(box).viewable; }));
    key("Escape");
    touch("still-listed.txt");
    EXPECT_TRUE(rowsShow({"still-listed.txt"})) << last;
    stop();
    EXPECT_EQ(settingsText().find("folder " + watched().string()), std::string::npos) << settingsText();

    // --exclude of the folder above it: refused before any window shows.
    std::vector<std::string> arguments{OSTREL_EXECUTABLE, "--watch", watched().string(), "--exclude",
                                       home.path().string()};
    Process refused(arguments, {{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", (home.path() / "config").string()}},
                    (home.path() / "refused.log").string());
    ASSERT_TRUE(refused.started());
    EXPECT_EQ(refused.waitForExit(10s), 2);
    std::ifstream in(home.path() / "refused.log");
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_NE(said.str().find("ostrel: --exclude: '" + home.path().string() + "' holds the watched folder " +
                              watched().string()),
              std::string::npos)
        << said.str();
}

// Without fanotify the Process column stays empty: the lost-changes label's explanation says why,
// and that members of the group ostrel see the programs, and how to join.
TEST_P(ViewEndToEndTest, AnInotifyUserIsToldHowToSeeThePrograms)
{
    if (GetParam() == Runner::Caller)
        GTEST_SKIP() << "root watches with fanotify and sees the programs";
    start();
    touch("no-program.txt");
    ASSERT_TRUE(rowsShow({"no-program.txt"})) << last << log();
    shoot("view-inotify-label");
    click(kLossLabel);
    unsigned long box = 0;
    ASSERT_TRUE(eventually([&] { return (box = shownWindowNamed(kBoxTitle)) != 0; })) << log();
    shoot("view-inotify-programs-explained");
    run("xdotool key --window " + std::to_string(box) + " Escape");
    EXPECT_TRUE(eventually([&] { return !windowInfo(box).viewable; }));
}

// A language chosen while rows are listed: the Change captions and a program that ended before it
// could be named take the new language in the rows listed before.
TEST_P(ViewEndToEndTest, ALanguageSwitchRelabelsTheRowsListedBefore)
{
    if (GetParam() == Runner::Nobody)
        GTEST_SKIP() << "inotify names no program";
    // A shell started before the program writes and ends while the program is stopped: when its
    // change is read, nothing is left to learn of it but its pid.
    const fs::path trigger = home.path() / "trigger";
    Process writer({"sh", "-c",
                    "while [ ! -e '" + trigger.string() + "' ]; do sleep 0.05; done; echo x > '" +
                        (watched() / "ended.txt").string() + "'"},
                   {}, (home.path() / "writer.log").string());
    ASSERT_TRUE(writer.started());
    // The Process column before the Folder column, where the screenshots show it.
    store([](s::reg::MappedData& settings) {
        const int order[] = {0, 1, 2, 3, 6, 4, 5};
        settings.setS32("MainWindow\\ChangesColumnOrder", "length", 7);
        for (int i = 0; i < 7; ++i)
            settings.setS32("MainWindow\\ChangesColumnOrder", "_" + std::to_string(i), order[i]);
    });
    start();
    touch("before.txt");
    ASSERT_TRUE(rowsShow({"before.txt"})) << last << log();
    program->signal(SIGSTOP);
    std::ofstream(trigger) << "x";
    EXPECT_EQ(writer.waitForExit(10s), 0);
    program->signal(SIGCONT);
    const std::string exited = "pid " + std::to_string(writer.pid()) + ", exited";
    ASSERT_TRUE(rowsShow({"ended.txt\t", exited})) << last << log();
    shoot("view-before-language-switch");

    click(kViewMenu);
    hover(kLanguageItem);
    hover({kDeutschItem.x, kLanguageItem.y});
    click(kDeutschItem);
    const std::string beendet = "PID " + std::to_string(writer.pid()) + ", beendet";
    EXPECT_TRUE(rowsShow({"Erstellen +\tbefore.txt", "Erstellen +\tended.txt", beendet})) << last;
    EXPECT_EQ(last.find("Create +"), std::string::npos) << last;
    EXPECT_EQ(last.find(exited), std::string::npos) << last;
    shoot("view-after-language-switch-deutsch");
}

INSTANTIATE_TEST_SUITE_P(Watches, ViewEndToEndTest, ::testing::Values(Runner::Caller, Runner::Nobody),
                         [](const auto& param) { return param.param == Runner::Caller ? "AsCaller" : "AsNobody"; });

}  // namespace
