/*
 * Gives each test a home of its own and drives the real program there. store writes settings into
 * the home's settings.xml, so it must run before start, which launches the program with that home
 * and a fixed environment. start then waits for the program's window, and the pointer and key
 * helpers act on that window. stop sends SIGTERM and waits for the end. Points of the main window
 * are turned into screen points from the window's place at the moment of each call.
 */
#pragma once

// The real program on the test's X server as the screen-fit tests drive it: a home of its own,
// a stored window place (or none), the pointer and keys through xdotool, screenshots.
#include "DesktopSession.h"
#include "ScreenCapture.h"
#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace s::testing {

// A point of the main window, or of the screen.
struct Place {
    int x;
    int y;
};

class FitSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(OSTREL_SCREENSHOTS_DIR);
        std::filesystem::create_directories(home.path() / "runtime");
        std::filesystem::create_directories(home.path() / "w");
    }
    // Safe to run after a test has already called stop, because stop returns at once when there is
    // no program.
    void TearDown() override { stop(); }

    std::string settingsFile() const { return (home.path() / "config" / "ostrel" / "settings.xml").string(); }
    // Values the program reads at its start.
    void store(const std::function<void(reg::MappedData&)>& write)
    {
        reg::win::RegistryStore registry(settingsFile());
        const auto settings = reg::MappedData::open(registry, reg::saveDataKeyPath("Quillon Ostrel"));
        write(*settings);
        settings->save();
    }
    // The window at 20, 20, 900 × 600 of the frame's pixels.
    void storePlace()
    {
        store([](reg::MappedData& settings) {
            settings.setS32("MainWindow\\View", "X", 20);
            settings.setS32("MainWindow\\View", "Y", 20);
            settings.setS32("MainWindow\\View", "Width", 900);
            settings.setS32("MainWindow\\View", "Height", 600);
        });
    }
    // Watching the folder w of the home, and the more folders given.
    void start(const std::vector<std::string>& moreWatched = {})
    {
        std::vector<std::string> arguments{OSTREL_EXECUTABLE, "--watch", (home.path() / "w").string()};
        for (const std::string& folder : moreWatched) {
            arguments.push_back("--watch");
            arguments.push_back(folder);
        }
        // Every path points into the test's home, the bus address names a socket that does not
        // exist, and LC_ALL pins the locale; DESKTOP_STARTUP_ID is the only entry given with no
        // value.
        const std::vector<std::pair<std::string, std::optional<std::string>>> environment{
            {"HOME", home.path().string()},
            {"XDG_CONFIG_HOME", (home.path() / "config").string()},
            {"XDG_RUNTIME_DIR", (home.path() / "runtime").string()},
            {"DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent")},
            {"DESKTOP_STARTUP_ID", std::nullopt},
            {"LC_ALL", "C.UTF-8"}};
        program = std::make_unique<Process>(arguments, environment, (home.path() / "ostrel.log").string());
        ASSERT_TRUE(program->started());
        // Reset so that a window id from an earlier start in the same test is never taken for the
        // new one.
        window = 0;
        ASSERT_TRUE(eventually([&] {
            // Among windows with the program's title, only viewable ones wider than 100 pixels
            // count, and the last such id found wins.
            for (unsigned long id : windowsNamed("Quillon Ostrel")) {
                const WindowInfo info = windowInfo(id);
                if (info.width > 100 && info.viewable)
                    window = id;
            }
            return window != 0;
        })) << log();
        // A fixed pause after the window appears, before the test measures it or sends input.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    void stop()
    {
        if (!program)
            return;
        program->signal(SIGTERM);
        // waitForExit gives no value when ten seconds pass with no exit; the test then fails and
        // prints the program's log.
        EXPECT_TRUE(program->waitForExit(std::chrono::seconds(10)).has_value()) << log();
        program.reset();
    }
    std::string log() const { return readText(home.path() / "ostrel.log"); }
    std::string settingsText() const { return readText(settingsFile()); }
    static std::string readText(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void run(const std::string& command) { runCommand(command); }
    // Screen points.
    static void moveTo(int x, int y, int settleMs = 400)
    {
        run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    }
    static void clickAt(int x, int y, int button = 1)
    {
        // One xdotool command moves the pointer, waits 0.2 s, then clicks, so the click lands
        // where the pointer has come to rest.
        run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click " + std::to_string(button));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // Points of the main window.
    Place onScreen(Place place) const
    {
        // The window's place is read again on every call, so a window that has moved since start
        // is still hit. For example, a window at 100, 50 turns the point 10, 20 into 110, 70.
        const WindowInfo info = windowInfo(window);
        return {info.x + place.x, info.y + place.y};
    }
    void click(Place place)
    {
        const Place at = onScreen(place);
        clickAt(at.x, at.y);
    }
    void hover(Place place)
    {
        const Place at = onScreen(place);
        moveTo(at.x, at.y);
    }
    void key(const std::string& keys)
    {
        run("xdotool key " + keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    static Image shoot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Image shot;
        std::string error;
        // A failed capture or write marks the test failed but does not stop it, and the image is
        // still returned.
        EXPECT_TRUE(captureWindow(0, &shot, &error)) << error;
        EXPECT_TRUE(writePng(shot, std::string(OSTREL_SCREENSHOTS_DIR) + "/" + name));
        return shot;
    }

    TempFolder home;
    std::unique_ptr<Process> program;
    unsigned long window = 0;
};

}  // namespace s::testing
