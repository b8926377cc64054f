#pragma once

#include "MenuProbe.h"
#include "ToolkitTesting.h"
#include "gui/component/Window.h"
#include "gui/menu/MenuSession.h"
#include "gui/menu/PopupMenu.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

// Driving open menus from a second thread: a menu's loop runs on the test's thread (inside
// showBelow, or inside the press that opened it), so a driver thread injects the input and looks
// at the open popups through the window's thread, which keeps serving sends in the loop.
namespace s::gui::testing {

class MenuDesk : public HeadlessDesk {
protected:
    void SetUp() override
    {
        HeadlessDesk::SetUp();
        owner = openWindow(platform::Rect::fromSize(100, 100, 400, 300));
        owner->setClientEdge(false);
        pump();
    }
    void TearDown() override
    {
        owner->clearListeners();
        owner->setContextMenu(nullptr, false);
        owner->setMenuBar(nullptr);
        HeadlessDesk::TearDown();
    }

    // Runs work on the window's thread from the driver thread and waits for it.
    void onWindowThread(const std::function<void()>& work) { platform::invoke(owner->getWindowId(), work); }

    int levels()
    {
        int count = 0;
        onWindowThread([&] { count = openMenuLevels(); });
        return count;
    }
    // Waits (on the driver thread) until the number of open popups is count.
    void waitForLevels(int count)
    {
        if (!eventually([&] { return levels() == count; }))
            ADD_FAILURE() << "never " << count << " popups open";
    }
    platform::Rect popupBounds(int level)
    {
        platform::Rect bounds;
        onWindowThread([&] { bounds = menuPopupBounds(level); });
        return bounds;
    }
    platform::Point rowCentre(int level, int row)
    {
        platform::Point centre;
        onWindowThread([&] { centre = menuRowCentre(level, row); });
        return centre;
    }
    int highlighted(int level)
    {
        int row = -2;
        onWindowThread([&] { row = menuHighlighted(level); });
        return row;
    }
    int scrollOffset(int level)
    {
        int offset = -1;
        onWindowThread([&] { offset = menuScrollOffset(level); });
        return offset;
    }
    bool rowShown(int level, int row)
    {
        bool shown = false;
        onWindowThread([&] { shown = menuRowShown(level, row); });
        return shown;
    }
    // Waits (on the driver thread) until what was injected has been served and the condition
    // holds: sends to the window run before its queued input, so one look is not enough.
    bool eventually(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 1000; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Runs the menu's loop on this thread (loop) while drive runs on a thread of its own.
    void drive(const std::function<void()>& loop, const std::function<void()>& driver)
    {
        auto driving = std::async(std::launch::async, driver);
        loop();
        ASSERT_EQ(driving.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        driving.get();
    }

    void move(platform::Point p) { platform::headless::movePointer(*display, p); }
    void clickAt(platform::Point p)
    {
        platform::headless::movePointer(*display, p);
        platform::headless::click(*display, 1, p);
    }
    void key(int virtualKey)
    {
        platform::headless::pressKey(*display, virtualKey);
        platform::headless::releaseKey(*display, virtualKey);
    }

    win::Window* owner = nullptr;
};

}  // namespace s::gui::testing
