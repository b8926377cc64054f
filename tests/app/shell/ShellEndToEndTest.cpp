// The window front-end of the real program on a private X server: one running copy per display,
// the XEmbed tray and the panel's StatusNotifierItem, the close glyph without a tray, the place
// kept across starts, start with the session, the stop signal, the About window.
#include "DesktopSession.h"
#include "ScreenCapture.h"
#include "TestBus.h"
#include "support/InstalledWatcher.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <gio/gio.h>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using s::testing::Process;
using s::testing::WindowInfo;
using s::testing::eventually;
using s::testing::windowInfo;
using s::testing::shownWindowNamed;
using s::testing::windowsNamed;
namespace fs = std::filesystem;

// The main window and the tray icon carry this same name; they are told apart by width.
constexpr char kTitle[] = "Quillon Ostrel";
constexpr char kAboutTitle[] = "Version Information";
// The title of the program's message boxes.
constexpr char kBoxTitle[] = "Ostrel";

// Each test gets a home of its own, removed with the fixture.
class ShellEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(OSTREL_SCREENSHOTS_DIR);
        // XDG_RUNTIME_DIR points at this folder, which must exist before the first start.
        fs::create_directories(home.path() / "runtime");
    }

    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // The program with a home, configuration and runtime folder of the test's own, and no bus
    // unless given one.
    std::unique_ptr<Process> start(const std::vector<std::string>& given = {}, Environment more = {},
                                   const std::vector<std::string>& launcher = {},
                                   const std::string& executable = OSTREL_EXECUTABLE)
    {
        // Traced: launcher prefix first (for example a command that runs the rest as another
        // user), then the executable, the given arguments, and last --watch with the small folder.
        std::vector<std::string> arguments = launcher;
        arguments.push_back(executable);
        arguments.insert(arguments.end(), given.begin(), given.end());
        // A small folder, not the whole disk: a first look at every folder of the machine would
        // keep a loaded machine busy past the tests' waits.
        const std::filesystem::path watched = watchedFolder();
        std::filesystem::create_directories(watched);
        // The folder is added after the given arguments, so start({"--watch", other}) asks to
        // watch other and this folder; a plain start asks for this folder alone.
        arguments.insert(arguments.end(), {"--watch", watched.string()});
        // No session bus and no start-up id unless the test gives them; LC_ALL C.UTF-8 keeps the
        // program in English unless a test removes it.
        Environment environment{{"HOME", home.path().string()},
                                {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                                {"XDG_RUNTIME_DIR", (home.path() / "runtime").string()},
                                {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                                {"DESKTOP_STARTUP_ID", std::nullopt},
                                {"LC_ALL", "C.UTF-8"}};
        // A change replaces the default of the same name; one without a value removes the variable
        // from the child's environment, as {"LC_ALL", nullopt} does so that LANG decides.
        for (auto& change : more) {
            std::erase_if(environment, [&](const auto& e) { return e.first == change.first; });
            environment.push_back(change);
        }
        // Every start of a test appends to the same log, so log() holds the output of all of them
        // unless the file is removed.
        auto process = std::make_unique<Process>(arguments, environment, (home.path() / "ostrel.log").string());
        // EXPECT, since gtest's ASSERT macros only work in functions that return nothing.
        EXPECT_TRUE(process->started());
        return process;
    }

    std::filesystem::path watchedFolder() const { return home.path() / "watched"; }

    // The main window (not the tray icon, which has the same name), once it exists.
    unsigned long mainWindow(const std::string& display = {})
    {
        // Polls up to eventually's default limit of 10 s; 0 when no such window appeared.
        unsigned long found = 0;
        eventually([&] {
            for (unsigned long id : windowsNamed(kTitle, display)) {
                // Wider than 100 pixels marks the main window; the tray icon is narrower.
                if (windowInfo(id, display).width > 100)
                    found = id;
            }
            return found != 0;
        });
        return found;
    }
    unsigned long trayIconWindow()
    {
        unsigned long found = 0;
        eventually([&] {
            for (unsigned long id : windowsNamed(kTitle)) {
                const WindowInfo info = windowInfo(id);
                // A docked icon is viewable and at most 64 pixels wide.
                if (info.width > 0 && info.width <= 64 && info.viewable)
                    found = id;
            }
            return found != 0;
        });
        return found;
    }
    static bool viewable(unsigned long id) { return windowInfo(id).viewable; }
    static std::string focused()
    {
        std::string output;
        s::testing::runCommand("xdotool getwindowfocus 2>/dev/null", &output);
        // The focused window's decimal id, the first line of xdotool's output; empty when it
        // prints nothing.
        return output.substr(0, output.find('\n'));
    }
    static void click(int x, int y, int button = 1)
    {
        // Without --sync: the pointer may already be there, and no motion would come.
        s::testing::runCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click " +
                               std::to_string(button));
        // Gives the program time to act on the click before the test looks.
        std::this_thread::sleep_for(300ms);
    }
    // Where a point of the main window is on the screen.
    static void clickIn(unsigned long window, int x, int y)
    {
        const WindowInfo info = windowInfo(window);
        // Window-relative coordinates plus the window's absolute place from xwininfo.
        click(info.x + x, info.y + y);
    }
    static void clickFromRight(unsigned long window, int fromRight, int y)
    {
        const WindowInfo info = windowInfo(window);
        // Counted from the right edge: an 800-pixel window at x 100 with fromRight 13 clicks at x
        // 887.
        click(info.x + info.width - fromRight, info.y + y);
    }
    void shoot(const std::string& name)
    {
        // Lets the last change be drawn before the capture.
        std::this_thread::sleep_for(300ms);
        s::testing::Image shot;
        std::string error;
        // A failed capture ends only this helper, not the test that called it.
        ASSERT_TRUE(s::testing::captureWindow(0, &shot, &error)) << error;
        EXPECT_TRUE(s::testing::writePng(shot, std::string(OSTREL_SCREENSHOTS_DIR) + "/" + name));
    }
    std::string settings() const
    {
        std::ifstream in(home.path() / "config" / "ostrel" / "settings.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string log() const
    {
        std::ifstream in(home.path() / "ostrel.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The value a dword of the main window's place holds in the settings file.
    std::string stored(const std::string& name) const
    {
        const std::string text = settings();
        const std::string key = "<value name=\"" + name + "\" type=\"dword\" data=\"";
        const std::size_t at = text.find(key);
        // The text between data=" and the next quote of the first dword value with that name:
        // data="200" gives "200"; empty when the value or the file is missing.
        return at == std::string::npos ? std::string() : text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
    }
    static void endWithSignal(Process& process, int number = SIGTERM)
    {
        // The status must be 0: the program ends itself normally on the signal, since an end by
        // the signal would give -1.
        process.signal(number);
        const std::optional<int> status = process.waitForExit(10s);
        ASSERT_TRUE(status.has_value()) << "signal " << number << " did not end the program";
        EXPECT_EQ(*status, 0);
    }

    s::testing::TempFolder home;
};

TEST_F(ShellEndToEndTest, TheWindowKeepsItsPlaceAcrossStartsAndTheStopSignalSavesIt)
{
    auto first = start();
    const unsigned long window = mainWindow();
    ASSERT_NE(window, 0u) << log();
    ASSERT_TRUE(eventually([&] { return viewable(window); }));
    shoot("shell-first-start.png");
    // --sync waits for the move; the pause lets the program see its new place before the signal.
    s::testing::runCommand("xdotool windowmove --sync " + std::to_string(window) + " 200 150");
    std::this_thread::sleep_for(300ms);
    endWithSignal(*first);
    EXPECT_NE(log().find("stopped by SIGTERM"), std::string::npos) << log();
    EXPECT_EQ(stored("X"), "200") << settings();
    EXPECT_EQ(stored("Y"), "150");

    auto second = start();
    const unsigned long again = mainWindow();
    ASSERT_TRUE(eventually([&] { return viewable(again); }));
    const WindowInfo info = windowInfo(again);
    // The place stored by the first run is where the second run opens.
    EXPECT_EQ(info.x, 200);
    EXPECT_EQ(info.y, 150);
    endWithSignal(*second);

    // Started with the session: straight to the tray (here, with no tray, minimised: unmapped).
    auto third = start({"-startup"});
    const unsigned long iconized = mainWindow();
    ASSERT_NE(iconized, 0u);
    // Time for the program to create and then unmap its window.
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(viewable(iconized));
    EXPECT_TRUE(third->running());
    // The terminal's hang-up ends it the same way.
    endWithSignal(*third, SIGHUP);
    EXPECT_NE(log().find("stopped by SIGHUP"), std::string::npos) << log();
}

TEST_F(ShellEndToEndTest, TheDisplaysLossEndsTheProgramWithItsPlaceSaved)
{
    std::unique_ptr<Process> program;
    {
        s::testing::ExtraDisplay other;
        ASSERT_FALSE(other.name().empty());
        // The start on the extra server, so the test's own display stays untouched.
        program = start({}, {{"DISPLAY", other.name()}});
        const unsigned long window = mainWindow(other.name());
        ASSERT_NE(window, 0u) << log();
        ASSERT_TRUE(eventually([&] { return windowInfo(window, other.name()).viewable; }));
        s::testing::runCommand("DISPLAY=" + other.name() + " xdotool windowmove --sync " + std::to_string(window) +
                               " 230 170");
        std::this_thread::sleep_for(300ms);
    }  // Its X server ends here.
    // The program must notice the loss itself, end with 0 and have written the place it was moved
    // to.
    const std::optional<int> status = program->waitForExit(10s);
    ASSERT_TRUE(status.has_value()) << "the program outlived its display";
    EXPECT_EQ(*status, 0) << log();
    EXPECT_NE(log().find("the X display went away"), std::string::npos) << log();
    EXPECT_EQ(stored("X"), "230") << settings();
    EXPECT_EQ(stored("Y"), "170");
}

TEST_F(ShellEndToEndTest, ASecondStartHandsOverToTheFirstOnItsDisplayOnly)
{
    // The first copy starts hidden, so its coming back shows the hand-over worked.
    auto first = start({"-startup"});
    const unsigned long window = mainWindow();
    ASSERT_NE(window, 0u) << log();
    std::this_thread::sleep_for(500ms);
    ASSERT_FALSE(viewable(window)) << "iconized at the session's start";

    // A launcher's start: the time stamp of its start-up id goes with the hand-over.
    const auto began = std::chrono::steady_clock::now();
    auto second = start({}, {{"DESKTOP_STARTUP_ID", "test-launcher-1_TIME0"}});
    // The second copy must hand over and end with 0 in under 3 s.
    const std::optional<int> status = second->waitForExit(3s);
    const auto took = std::chrono::steady_clock::now() - began;
    ASSERT_TRUE(status.has_value()) << "the second copy did not end within 3 s";
    EXPECT_EQ(*status, 0);
    EXPECT_LT(took, 3s);
    ASSERT_TRUE(eventually([&] { return viewable(window); })) << "the first copy's window did not come back";
    EXPECT_TRUE(eventually([&] { return focused() == std::to_string(window); })) << focused();
    std::size_t mainWindows = 0;
    // Only windows wider than 100 pixels are main windows; exactly one must exist.
    for (unsigned long id : windowsNamed(kTitle))
        mainWindows += windowInfo(id).width > 100 ? 1 : 0;
    EXPECT_EQ(mainWindows, 1u) << "no second copy";
    shoot("shell-second-copy-restored-first.png");

    // Another display has a copy of its own.
    s::testing::ExtraDisplay other;
    ASSERT_FALSE(other.name().empty());
    // A copy on another display does not hand over: it runs with a window of its own.
    auto elsewhere = start({}, {{"DISPLAY", other.name()}});
    const unsigned long own = mainWindow(other.name());
    ASSERT_NE(own, 0u) << log();
    EXPECT_TRUE(eventually([&] { return windowInfo(own, other.name()).viewable; }));
    EXPECT_TRUE(elsewhere->running());
    // This copy first, then the first; the extra server ends when the test's scope does.
    endWithSignal(*elsewhere);
    endWithSignal(*first);
}

// A second start asking to watch another folder is not lost: it says on standard error that the
// running copy keeps what it watches, and the running copy comes forward and says in a box what
// it watches and how to watch another folder.
TEST_F(ShellEndToEndTest, ASecondStartWithOtherFoldersIsToldWhatTheFirstWatches)
{
    auto first = start();
    const unsigned long window = mainWindow();
    ASSERT_NE(window, 0u) << log();
    std::this_thread::sleep_for(500ms);
    // No box is shown before the second start.
    ASSERT_TRUE(windowsNamed(kBoxTitle).empty());

    const fs::path other = home.path() / "other";
    fs::create_directories(other);
    // This start asks for other and the watched folder, more than the first copy watches.
    auto second = start({"--watch", other.string()});
    const std::optional<int> status = second->waitForExit(5s);
    ASSERT_TRUE(status.has_value()) << "the second copy did not end";
    EXPECT_EQ(*status, 0);
    // The second copy's standard error lands in the shared log.
    EXPECT_NE(log().find("ostrel: already running on this display"), std::string::npos) << log();
    unsigned long box = 0;
    ASSERT_TRUE(eventually([&] { return (box = shownWindowNamed(kBoxTitle)) != 0; })) << log();
    shoot("shell-second-start-other-folders.png");
    // Escape dismisses the box.
    s::testing::runCommand("xdotool key --window " + std::to_string(box) + " Escape");
    EXPECT_TRUE(eventually([&] { return !windowInfo(box).viewable; }));

    // The same folders again: it only comes forward.
    auto same = start();
    ASSERT_TRUE(same->waitForExit(5s).has_value());
    // Long enough for a box to have appeared if one were shown.
    std::this_thread::sleep_for(1s);
    for (unsigned long id : windowsNamed(kBoxTitle))
        EXPECT_FALSE(windowInfo(id).viewable) << "no box for a start that asks for what is watched";
    endWithSignal(*first);
}

// The box the running copy shows a second start speaks the window's language in the window's
// skin: German by LANG, in the default skin and in two the user chose (a dark and a light). One
// run of the program per case, each on a display and in a home of its own.
struct BoxCase {
    const char* name;
    // An empty name writes no settings file, so the program's default skin is used.
    const char* skin;  // empty: the default
};

class RunningCopysBoxTest : public ShellEndToEndTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(RunningCopysBoxTest, SpeaksTheWindowsLanguageInItsSkin)
{
    const BoxCase& c = GetParam();
    const std::string skin = c.skin;
    const std::string shot = std::string("msgbox-german-") + c.name + ".png";
    // LC_ALL removed so LANG alone chooses German.
    const Environment german{{"LC_ALL", std::nullopt}, {"LANG", "de_DE.UTF-8"}};
    // Written before the first start: a settings file holding only the Skin value under SaveData.
    if (!skin.empty()) {
        fs::create_directories(home.path() / "config" / "ostrel");
        std::ofstream(home.path() / "config" / "ostrel" / "settings.xml", std::ios::binary)
            << "<registry version=\"1\"><key name=\"Software\"><key name=\"Quillon\"><key name=\"Quillon Ostrel\">"
               "<key name=\"SaveData\"><key name=\"Skin\"><value name=\"\" type=\"sz\" data=\""
            << skin << "\"></value></key></key></key></key></key></registry>";
    }
    const fs::path other = home.path() / "other";
    fs::create_directories(other);
    auto first = start({}, german);
    ASSERT_NE(mainWindow(), 0u) << log();
    std::this_thread::sleep_for(500ms);
    auto second = start({"--watch", other.string()}, german);
    ASSERT_TRUE(second->waitForExit(5s).has_value());
    unsigned long box = 0;
    ASSERT_TRUE(eventually([&] { return (box = shownWindowNamed(kBoxTitle)) != 0; })) << log();
    shoot(shot);
    s::testing::runCommand("xdotool key --window " + std::to_string(box) + " Return");
    EXPECT_TRUE(eventually([&] { return !windowInfo(box).viewable; }));
    endWithSignal(*first);
    if (!skin.empty()) {
        // The chosen skin is still in the file after the program saved it at its end.
        EXPECT_NE(settings().find("data=\"" + skin + "\""), std::string::npos) << "the skin was not taken";
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, RunningCopysBoxTest,
                         ::testing::Values(BoxCase{"default-skin", ""}, BoxCase{"skin-black", "Black"},
                                           BoxCase{"skin-sky-blue", "Sky Blue"}),
                         [](const auto& test) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so hyphens go: "skin-sky-blue" becomes "skinskyblue".
                             std::string name = test.param.name;
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(ShellEndToEndTest, TheIconDocksInTheSystemTrayAndItsClicksIconizeAndRestore)
{
    // An XEmbed tray at the screen's bottom right, 32 pixels high.
    Process tray({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32",
                  "--SetDockType", "false"},
                 {}, (home.path() / "trayer.log").string());
    // started() only says the spawn succeeded, which fails when trayer is not on the PATH.
    ASSERT_TRUE(tray.started()) << "trayer is not installed (scripts/setup.sh installs it)";
    // Time for the tray to be ready before the program looks for it.
    std::this_thread::sleep_for(1s);
    auto program = start();
    const unsigned long window = mainWindow();
    ASSERT_TRUE(eventually([&] { return viewable(window); })) << log();
    const unsigned long icon = trayIconWindow();
    ASSERT_NE(icon, 0u) << "the icon did not dock";
    shoot("shell-xembed-docked.png");
    const WindowInfo at = windowInfo(icon);
    // The window is active: a click on its icon iconizes it; the next one brings it back.
    click(at.x + at.width / 2, at.y + at.height / 2);
    EXPECT_TRUE(eventually([&] { return !viewable(window); })) << "the click did not iconize the window";
    shoot("shell-xembed-iconized.png");
    click(at.x + at.width / 2, at.y + at.height / 2);
    EXPECT_TRUE(eventually([&] { return viewable(window); })) << "the click did not restore the window";
    shoot("shell-xembed-restored.png");
    endWithSignal(*program);
    tray.signal(SIGTERM);
}

TEST_F(ShellEndToEndTest, ThePanelsItemActivatesTheWindowAndItsMenusExitEndsTheProgram)
{
    s::testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << bus.error();
    s::testing::TestWatcher watcher(bus.address(), true);
    ASSERT_TRUE(watcher.owned());
    auto program = start({}, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    const unsigned long window = mainWindow();
    ASSERT_TRUE(eventually([&] { return viewable(window); })) << log();
    // The item must register with the watcher on the private bus within 10 s; its bus name is then
    // the first value kept.
    ASSERT_TRUE(watcher.items().waitFor(1, 10s)) << "the item did not register";
    const std::string item = watcher.items().values()[0];
    s::testing::BusPeer& panel = watcher.peer();
    const auto activate = [&] {
        std::string error;
        // Activate with a screen point, as a panel sends on a click.
        GVariant* reply = panel.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                                     g_variant_new("(ii)", 100, 100), &error);
        ASSERT_NE(reply, nullptr) << error;
        g_variant_unref(reply);
    };
    // The window is active: the panel's click iconizes it (into the panel), the next restores it.
    activate();
    EXPECT_TRUE(eventually([&] { return !viewable(window); }));
    activate();
    EXPECT_TRUE(eventually([&] { return viewable(window); }));
    shoot("shell-panel-item-restored.png");
    // Moved after the last hide, so only the end can write the new place.
    s::testing::runCommand("xdotool windowmove --sync " + std::to_string(window) + " 210 160");
    std::this_thread::sleep_for(300ms);

    // The tray menu as the panel reads it: its Exit ends the program, which saves first.
    GVariant* layout = panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                  g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    ASSERT_NE(layout, nullptr);
    std::vector<std::pair<int, std::string>> entries;
    // Child 1 of the reply is the root node (id, properties, children); child 2 of that node is
    // its children, each a variant holding a node.
    GVariant* root = g_variant_get_child_value(layout, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* node = g_variant_get_variant(boxed);
        gint32 id = 0;
        GVariant* properties = nullptr;
        g_variant_get_child(node, 0, "i", &id);
        properties = g_variant_get_child_value(node, 1);
        const gchar* label = "";
        // "&s" borrows the string from properties; emplace_back copies it into entries before
        // properties is released. A missing label stays "".
        g_variant_lookup(properties, "label", "&s", &label);
        entries.emplace_back(id, label);
        g_variant_unref(properties);
        g_variant_unref(node);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(layout);
    // Five top-level entries: Open Window first, About third, Exit last.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].second, "Open Window");
    EXPECT_EQ(entries[2].second, "About");
    ASSERT_EQ(entries[4].second, "Exit");
    // A "clicked" event on Exit's id, with an int32 0 as data and timestamp 0.
    GVariant* chosen = panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                  g_variant_new("(isvu)", entries[4].first, "clicked", g_variant_new_int32(0), 0u));
    ASSERT_NE(chosen, nullptr);
    g_variant_unref(chosen);
    const std::optional<int> status = program->waitForExit(10s);
    ASSERT_TRUE(status.has_value()) << "Exit did not end the program";
    EXPECT_EQ(*status, 0);
    const WindowInfo last = windowInfo(window);
    // Once the program ended its window is gone, so xwininfo fails and exists is false.
    EXPECT_FALSE(last.exists);
    EXPECT_EQ(stored("X"), "210") << settings();
    EXPECT_EQ(stored("Y"), "160");
}

TEST_F(ShellEndToEndTest, WithoutATrayTheCloseGlyphMinimisesTheWindow)
{
    // A window manager, so minimising sets WM_STATE to Iconic.
    Process manager({"openbox", "--sm-disable"}, {}, (home.path() / "openbox.log").string());
    ASSERT_TRUE(manager.started()) << "openbox is not installed (scripts/setup.sh installs it)";
    // The manager is ready once it has set _NET_SUPPORTING_WM_CHECK on the root window.
    ASSERT_TRUE(eventually([] {
        std::string root;
        s::testing::runCommand("xprop -root _NET_SUPPORTING_WM_CHECK", &root);
        return root.find("window id") != std::string::npos;
    }));
    auto program = start();
    const unsigned long window = mainWindow();
    ASSERT_TRUE(eventually([&] { return viewable(window); })) << log();
    // Placed and focused by the window manager before the click, which a busy machine delays.
    ASSERT_TRUE(eventually([&] { return focused() == std::to_string(window); })) << focused();
    std::this_thread::sleep_for(500ms);
    // 13 pixels from the right edge and 17 down: the close glyph.
    clickFromRight(window, 13, 17);
    std::string state;
    EXPECT_TRUE(eventually([&] {
        s::testing::runCommand("xprop -id " + std::to_string(window) + " WM_STATE", &state);
        return state.find("Iconic") != std::string::npos;
    })) << state;
    shoot("shell-no-tray-minimised.png");
    // Minimised, it is in the taskbar (not skipped by it) and comes back with the next start.
    std::string netState;
    s::testing::runCommand("xprop -id " + std::to_string(window) + " _NET_WM_STATE", &netState);
    // A window skipped by the taskbar would list SKIP_TASKBAR here.
    EXPECT_EQ(netState.find("SKIP_TASKBAR"), std::string::npos) << netState;
    auto second = start();
    // The second start hands over and ends with 0 within 3 s, and the minimised window comes back.
    EXPECT_EQ(second->waitForExit(3s), std::optional<int>(0));
    EXPECT_TRUE(eventually([&] { return viewable(window); }));
    endWithSignal(*program);
    manager.signal(SIGTERM);
}

TEST_F(ShellEndToEndTest, TheAboutWindowIsModalComesForwardAgainAndItsCloseEndsTheModalState)
{
    s::testing::PrivateBus bus;
    s::testing::TestWatcher watcher(bus.address(), true);
    auto program = start({}, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    const unsigned long window = mainWindow();
    ASSERT_TRUE(eventually([&] { return viewable(window); })) << log();
    ASSERT_TRUE(watcher.items().waitFor(1, 10s));

    // About, then Version Information, in the menu bar.
    clickIn(window, 63, 16);
    shoot("shell-about-menu-open.png");
    clickIn(window, 90, 42);
    std::vector<unsigned long> about;
    ASSERT_TRUE(eventually([&] {
        about = windowsNamed(kAboutTitle);
        return about.size() == 1 && viewable(about[0]);
    })) << "the About window did not open";
    shoot("shell-about-open.png");

    // The main window takes no input: its close glyph does nothing.
    clickFromRight(window, 13, 17);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(viewable(window)) << "the main window took a click while About was open";

    // About asked again (from the panel's tray menu): the shown one comes forward, no second.
    const std::string item = watcher.items().values()[0];
    GVariant* layout = watcher.peer().call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                           g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    ASSERT_NE(layout, nullptr);
    // The About submenu is the third entry; its first item is Version Information.
    GVariant* root = g_variant_get_child_value(layout, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    // Index 2 is the third top-level entry; child 2 of its node holds the submenu's items, whose
    // first id is Version Information's.
    GVariant* boxed = g_variant_get_child_value(children, 2);
    GVariant* submenu = g_variant_get_variant(boxed);
    GVariant* items = g_variant_get_child_value(submenu, 2);
    GVariant* firstBoxed = g_variant_get_child_value(items, 0);
    GVariant* first = g_variant_get_variant(firstBoxed);
    gint32 versionId = 0;
    g_variant_get_child(first, 0, "i", &versionId);
    // Each reference taken above is released once.
    for (GVariant* v : {first, firstBoxed, items, submenu, boxed, children, root, layout})
        g_variant_unref(v);
    // The main window is focused first, so focus on About afterwards shows the event brought it
    // forward.
    s::testing::runCommand("xdotool windowfocus " + std::to_string(window));
    GVariant* chosen = watcher.peer().call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                                           g_variant_new("(isvu)", versionId, "clicked", g_variant_new_int32(0), 0u));
    ASSERT_NE(chosen, nullptr);
    g_variant_unref(chosen);
    EXPECT_TRUE(eventually([&] { return focused() == std::to_string(about[0]); })) << focused();
    EXPECT_EQ(windowsNamed(kAboutTitle).size(), 1u);

    // Close: About goes, and the main window takes input again.
    const WindowInfo box = windowInfo(about[0]);
    // The Close button, centred 14 pixels above About's bottom edge.
    click(box.x + box.width / 2, box.y + box.height - 14);
    ASSERT_TRUE(eventually([&] { return !viewable(about[0]); })) << "Close did not close About";
    // With About closed, the same click now iconizes the main window into the panel.
    clickFromRight(window, 13, 17);
    EXPECT_TRUE(eventually([&] { return !viewable(window); })) << "the main window did not take the click";
    shoot("shell-about-closed-window-iconized.png");
    endWithSignal(*program);
}

// How often text occurs in a log.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // Matches do not overlap: the next search starts after each one, so "aa" occurs twice in
    // "aaaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The lines of a log about the settings.
std::size_t settingsLines(const std::string& log)
{
    std::size_t count = 0;
    std::istringstream lines(log);
    // Counts lines, not occurrences: a line naming the settings twice counts once.
    for (std::string line; std::getline(lines, line);)
        count += line.find("settings") != std::string::npos ? 1 : 0;
    return count;
}

TEST_F(ShellEndToEndTest, TheWindowTellsItsWatchesAndFollowsTheSystemsLanguageUntilOneIsChosen)
{
    // The first start, in German by LANG alone: it stores its window, but no language.
    auto first = start({}, {{"LC_ALL", std::nullopt}, {"LANG", "de_DE.UTF-8"}});
    ASSERT_NE(mainWindow(), 0u) << log();
    shoot("settings-first-start-lang-german.png");
    endWithSignal(*first);
    // Each watched folder on standard error with the way it is watched, as the console says it.
    EXPECT_EQ(occurrences(log(), "ostrel: watching " + watchedFolder().string() + " ("), 1u) << log();
    ASSERT_NE(settings().find("MainWindow"), std::string::npos) << settings();
    // A language followed from LANG is not stored, so a later LANG still decides.
    EXPECT_EQ(settings().find("\"Language\""), std::string::npos) << settings();

    // A later LANG is followed.
    auto second = start({}, {{"LC_ALL", std::nullopt}, {"LANG", "fr_FR.UTF-8"}});
    ASSERT_NE(mainWindow(), 0u) << log();
    shoot("settings-second-start-lang-french.png");
    endWithSignal(*second);
    EXPECT_EQ(settings().find("\"Language\""), std::string::npos) << settings();
}

TEST_F(ShellEndToEndTest, ASettingsValueOrFileThatCannotBeUsedIsReplacedAndSaidOnce)
{
    namespace fs = std::filesystem;
    const fs::path file = home.path() / "config" / "ostrel" / "settings.xml";
    auto first = start();
    ASSERT_NE(mainWindow(), 0u) << log();
    endWithSignal(*first);
    const std::string good = settings();
    // The file of a clean run; each case edits a copy of it.
    ASSERT_NE(good.find("name=\"Width\" type=\"dword\" data=\"800\""), std::string::npos) << good;

    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // A missing piece fails the expectation and leaves the copy unchanged.
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::string saveData = "<key name=\"SaveData\">";
    // Inserts a Language key right after SaveData's opening tag.
    const auto withLanguage = [&](const std::string& name) {
        return replaced(saveData, saveData + "<key name=\"Language\"><value name=\"\" type=\"sz\" data=\"" + name +
                                      "\"></value></key>");
    };
    const std::string languageValue = "<key name=\"Language\"><value";
    const std::string missingHome = (home.path() / "missing" / "home").string();
    struct Case {
        const char* what;
        std::string content;
        Environment environment;
        // What the one report says, and what must not be in the file afterwards.
        std::string said;
        std::string goneAfter;
        // Whether the damaged file must be found moved aside as settings.xml.broken afterwards.
        bool setAside = false;
    };
    // Column worked example: changing _1 from 1 to 0 gives the order (0, 0, 2, 3, 4, 5, 6), naming
    // 0 twice and 1 never. The 2 MiB case is 2 << 20 = 2,097,152 x characters inside a comment
    // before the good text.
    const Case cases[] = {
        {"an unknown language", withLanguage("Klingon"), {},
         "holds the language \"Klingon\", which Ostrel does not have; it is removed", languageValue},
        {"a language that is not UTF-8", withLanguage("Germ\xff" "an"), {},
         "holds a language name that is not valid text", languageValue},
        {"a huge width", replaced("name=\"Width\" type=\"dword\" data=\"800\"", "name=\"Width\" type=\"dword\" data=\"99999999\""),
         {}, "holds a size of the window MainWindow, 99999999 x 600, that no screen can show", "99999999"},
        {"a height of zero", replaced("name=\"Height\" type=\"dword\" data=\"600\"", "name=\"Height\" type=\"dword\" data=\"0\""),
         {}, "holds a size of the window MainWindow, 800 x 0, that no screen can show",
         "name=\"Height\" type=\"dword\" data=\"0\""},
        {"a column order that is no order", replaced("name=\"_1\" type=\"dword\" data=\"1\"", "name=\"_1\" type=\"dword\" data=\"0\""),
         {}, "holds a column order (0, 0, 2, 3, 4, 5, 6) that does not name each of the list's 7 columns once",
         "name=\"_1\" type=\"dword\" data=\"0\""},
        {"a 2 MiB file", "<!--" + std::string(2 << 20, 'x') + "-->" + good, {},
         "bytes long, larger than any settings file of Ostrel", "xxxxxxxx", true},
        {"a home that does not exist", good,
         {{"HOME", missingHome}, {"XDG_CONFIG_HOME", std::nullopt}, {"XDG_CACHE_HOME", (home.path() / "cache").string()}},
         "the folder " + missingHome + " does not exist, so " + missingHome +
             "/.config is not made; the settings are kept for this run only",
         ""},
    };
    for (const Case& c : cases) {
        // Each case starts from a configuration folder holding only its own file.
        fs::remove_all(home.path() / "config");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.content;
        // Each run's log is counted on its own.
        fs::remove(home.path() / "ostrel.log");
        auto program = start({}, c.environment);
        ASSERT_NE(mainWindow(), 0u) << c.what << ": " << log();
        endWithSignal(*program);
        EXPECT_EQ(occurrences(log(), c.said), 1u) << c.what << ": " << log();
        // One line about the settings in all, the report included.
        EXPECT_EQ(settingsLines(log()), 1u) << c.what << ": " << log();
        if (!c.goneAfter.empty()) {
            EXPECT_EQ(settings().find(c.goneAfter), std::string::npos) << c.what;
        }
        EXPECT_EQ(fs::exists(file.string() + ".broken"), c.setAside) << c.what;
        // Said once: the next start finds the file repaired.
        fs::remove(home.path() / "ostrel.log");
        auto again = start({}, c.environment);
        ASSERT_NE(mainWindow(), 0u) << c.what << ": " << log();
        endWithSignal(*again);
        // Only cases with the default environment: with a home that does not exist nothing is
        // saved, so the next start has the same report to make.
        if (c.environment.empty()) {
            EXPECT_EQ(settingsLines(log()), 0u) << c.what << ": " << log();
        }
    }
    // The program must never create the missing home.
    EXPECT_FALSE(fs::exists(home.path() / "missing")) << "a home folder was made";
}

TEST_F(ShellEndToEndTest, ADamagedSettingsFileInAFolderThatCannotBeWrittenIsOneMessage)
{
    namespace fs = std::filesystem;
    // chown and running as another user need root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the program as a user that cannot write the folder";
    // The program where the unprivileged user may run it, in a home of that user's.
    const fs::path bin = home.path() / "bin";
    fs::create_directories(bin);
    // A copy inside the home, where the unprivileged user can reach and run it.
    fs::copy_file(OSTREL_EXECUTABLE, bin / "ostrel");
    s::testing::openToEveryone(home.path(), bin);
    const fs::path folder = home.path() / "config" / "ostrel";
    fs::create_directories(folder);
    fs::create_directories(watchedFolder());
    // A file cut off in the middle of an element.
    std::ofstream(folder / "settings.xml") << "<registry version=\"1\"><key name=\"Software\">";
    // The unprivileged user owns what it must read and the runtime folder it needs.
    for (const fs::path& own : {home.path() / "config", folder, folder / "settings.xml", watchedFolder(),
                                home.path() / "runtime"})
        ASSERT_EQ(::chown(own.c_str(), s::testing::kUnprivilegedUser, s::testing::kUnprivilegedUser), 0) << own;
    // Read and enter only: the damaged file can neither be moved aside nor replaced.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    // The launcher prefix runs the copied program as the unprivileged user.
    auto program = start({}, {}, s::testing::asUnprivilegedUser(false), (bin / "ostrel").string());
    ASSERT_NE(mainWindow(), 0u) << log();
    endWithSignal(*program);
    EXPECT_EQ(settingsLines(log()), 1u) << log();
    EXPECT_EQ(occurrences(log(), "ends in the middle of an element and could not be moved aside"), 1u) << log();
    // One message for the damage and none about saving, though saving cannot succeed.
    EXPECT_EQ(log().find("cannot save"), std::string::npos) << log();
}

}  // namespace
