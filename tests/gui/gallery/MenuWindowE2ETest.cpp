#include "Eventually.h"
#include "GalleryDesk.h"
#include "MenuProbe.h"
#include "WindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::platform::Point;
using s::platform::Rect;
using s::testing::Image;
using s::testing::eventually;
using s::testing::runCommand;

// Menus, the context menu and border resizing of the gallery, as a person uses them.
class MenuWindowE2ETest : public s::gui::testing::GalleryDesk {
protected:
    void TearDown() override
    {
        GalleryDesk::TearDown();
        s::testing::stopWindowManager(m_windowManager);
        m_windowManager = 0;
    }

    static void xdotool(const std::string& arguments)
    {
        std::string output;
        EXPECT_EQ(runCommand("xdotool " + arguments, &output), 0) << arguments << ": " << output;
    }
    static std::string at(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

    int levels()
    {
        int count = 0;
        window->runOnThread([&] { count = s::gui::testing::openMenuLevels(); });
        return count;
    }
    Rect popupBounds(int level)
    {
        Rect r;
        window->runOnThread([&] { r = s::gui::testing::menuPopupBounds(level); });
        return r;
    }
    Point rowCentre(int level, int row)
    {
        Point p;
        window->runOnThread([&] { p = s::gui::testing::menuRowCentre(level, row); });
        return p;
    }
    // An entry of the gallery's menu bar, in screen coordinates.
    Rect entry(int index)
    {
        Rect r;
        window->runOnThread([&] {
            r = gallery->menuBar->getEntryRect(index).offset(gallery->menuBar->getScreenX(), gallery->menuBar->getScreenY());
        });
        return r;
    }
    int openEntry()
    {
        int open = -2;
        window->runOnThread([&] { open = gallery->menuBar->getOpenEntry(); });
        return open;
    }
    bool sawEvent(const std::string& name)
    {
        return eventually([&] {
            const std::vector<std::string> all = gallery->events();
            return std::find(all.begin(), all.end(), name) != all.end();
        });
    }
    // The screen around the gallery (its menus may reach past its window), saved as PNG.
    Image shootScreen(const std::string& file, Rect area)
    {
        Image screen;
        std::string error;
        EXPECT_TRUE(s::testing::captureWindow(0, &screen, &error)) << error;
        area = area.intersect(Rect::fromSize(0, 0, screen.width, screen.height));
        Image part;
        part.width = area.width();
        part.height = area.height();
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x)
                part.pixels.push_back(screen.at(x, y));
        }
        EXPECT_TRUE(s::testing::writePng(part, std::string(OSTREL_SCREENSHOTS_DIR) + "/" + file));
        return screen;
    }
    Rect frame()
    {
        Rect r;
        window->runOnThread([&] { r = window->getNativeWindow()->bounds(); });
        return r;
    }
    // The window's size as the X server has it.
    std::pair<int, int> serverSize()
    {
        unsigned long handle = 0;
        window->runOnThread([&] { handle = s::platform::x11::nativeHandle(*window->getNativeWindow()); });
        std::string output;
        runCommand("xwininfo -id " + std::to_string(handle), &output);
        std::smatch width;
        std::smatch height;
        std::regex_search(output, width, std::regex("Width: ([0-9]+)"));
        std::regex_search(output, height, std::regex("Height: ([0-9]+)"));
        return {width.empty() ? -1 : std::stoi(width[1]), height.empty() ? -1 : std::stoi(height[1])};
    }

    // Drags the right border far to the left, then the bottom-right corner outwards: the window
    // follows the pointer and never gets narrower than its minimum width.
    void dragTheBorders(const std::string& shot)
    {
        window->setResizable(true);
        int minimum = 0;
        window->runOnThread([&] { minimum = window->getMinWidth(); });
        const Rect before = frame();
        const Point border{before.right - 2, before.top + before.height() / 2};
        xdotool("mousemove --sync " + at(border) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove --sync " +
                at({border.x - 100, border.y}) + " sleep 0.1 mousemove --sync " + at({before.left + 20, border.y}) +
                " sleep 0.2 mouseup 1");
        EXPECT_TRUE(eventually([&] { return serverSize().first == minimum; }))
            << "width " << serverSize().first << ", minimum " << minimum;
        EXPECT_EQ(serverSize().second, before.height());
        const Rect narrow = frame();
        const Point corner{narrow.right - 3, narrow.bottom - 3};
        xdotool("mousemove --sync " + at(corner) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove --sync " +
                at({corner.x + 60, corner.y + 40}) + " sleep 0.1 mousemove --sync " + at({corner.x + 150, corner.y + 80}) +
                " sleep 0.2 mouseup 1 mousemove 5 5");
        EXPECT_TRUE(eventually([&] { return serverSize() == std::pair{minimum + 150, before.height() + 80}; }))
            << serverSize().first << " x " << serverSize().second;
        settle();
        const Rect now = frame();
        shootScreen(shot, Rect{now.left - 20, now.top - 20, now.right + 20, now.bottom + 20});
    }

    int m_windowManager = 0;
};

// A click on the View entry opens its popup below it; hovering the About entry switches to the
// About popup; choosing a radio item moves the mark; Escape closes.
TEST_F(MenuWindowE2ETest, TheMenuBarOpensSwitchesChoosesAndCloses)
{
    open();
    const Rect view = entry(0);
    const Rect about = entry(1);
    xdotool("mousemove --sync " + at({view.left + 6, view.top + 6}) + " click 1");
    ASSERT_TRUE(eventually([&] { return levels() == 1; }));
    settle();
    const Rect viewPopup = popupBounds(0);
    EXPECT_EQ(viewPopup.left, view.left);
    EXPECT_EQ(viewPopup.top, view.bottom);
    const Image opened = shootScreen("menu-bar-view-open.png", Rect{0, 0, 800, 560});
    EXPECT_EQ(opened.at(viewPopup.left, viewPopup.top + 10), 0xB0B0B0u) << "the popup's frame in C4";
    EXPECT_EQ(opened.at(viewPopup.left + 10, viewPopup.bottom - 3), 0x000000u) << "its ground in C1";

    xdotool("mousemove --sync " + at({about.left + 6, about.top + 6}));
    ASSERT_TRUE(eventually([&] { return openEntry() == 1 && levels() == 1 && popupBounds(0).left == about.left; }));
    settle();
    shootScreen("menu-bar-about-hover.png", Rect{0, 0, 800, 560});

    xdotool("key Escape");
    ASSERT_TRUE(eventually([&] { return levels() == 0 && openEntry() == -1; }));
    // A press within half a second of a popup closing opens nothing.
    xdotool("sleep 0.6");

    // View, then Refresh Frequency (its submenu opens on hover), then Real Time.
    xdotool("mousemove --sync " + at({view.left + 6, view.top + 6}) + " click 1");
    ASSERT_TRUE(eventually([&] { return levels() == 1; }));
    xdotool("mousemove --sync " + at(rowCentre(0, 0)));
    ASSERT_TRUE(eventually([&] { return levels() == 2; }));
    xdotool("mousemove --sync " + at(rowCentre(1, 0)) + " click 1");
    ASSERT_TRUE(sawEvent("bar:501"));
    PopupMenu::Mark realTime = PopupMenu::Mark::None;
    PopupMenu::Mark oneSecond = PopupMenu::Mark::Radio;
    window->runOnThread([&] {
        realTime = gallery->refreshMenu->markAt(0);
        oneSecond = gallery->refreshMenu->markAt(2);
    });
    EXPECT_EQ(realTime, PopupMenu::Mark::Radio);
    EXPECT_EQ(oneSecond, PopupMenu::Mark::None);

    // Looked at again, the mark stands at Real Time.
    // A press within half a second of a popup closing opens nothing.
    xdotool("sleep 0.6");
    xdotool("mousemove --sync " + at({view.left + 6, view.top + 6}) + " click 1");
    ASSERT_TRUE(eventually([&] { return levels() == 1; }));
    xdotool("mousemove --sync " + at(rowCentre(0, 0)));
    ASSERT_TRUE(eventually([&] { return levels() == 2; }));
    settle();
    shootScreen("menu-bar-radio-moved.png", Rect{0, 0, 800, 560});
    xdotool("key Escape key Escape");
    ASSERT_TRUE(eventually([&] { return levels() == 0; }));
}

// A right click on the window itself opens its context menu at the pointer.
TEST_F(MenuWindowE2ETest, ARightClickOpensTheContextMenuAtThePointer)
{
    open();
    const Rect f = frame();
    const Point pointer{f.left + 420, f.top + 440};
    xdotool("mousemove --sync " + at(pointer) + " click 3");
    ASSERT_TRUE(eventually([&] { return levels() == 1; }));
    settle();
    const Rect popup = popupBounds(0);
    EXPECT_EQ(popup.left, pointer.x);
    EXPECT_EQ(popup.top, pointer.y);
    shootScreen("context-menu.png", Rect{f.left, f.top, f.right + 200, f.bottom + 120});
    xdotool("mousemove --sync " + at(rowCentre(0, 0)) + " click 1");
    EXPECT_TRUE(sawEvent("context:800"));
    EXPECT_TRUE(eventually([&] { return levels() == 0; }));
}

// Without a window manager the window sizes itself by its borders; with one (openbox), the
// manager does, told the minimum size; either way the window never gets below its minimum.
TEST_F(MenuWindowE2ETest, ABorderDragResizesWithinTheMinimumWithoutAWindowManager)
{
    open();
    dragTheBorders("resize-without-window-manager.png");
}

TEST_F(MenuWindowE2ETest, ABorderDragResizesWithinTheMinimumUnderOpenbox)
{
    std::string error;
    m_windowManager = s::testing::startOpenbox(&error);
    ASSERT_NE(m_windowManager, 0) << error;
    open();
    unsigned long handle = 0;
    window->runOnThread([&] { handle = s::platform::x11::nativeHandle(*window->getNativeWindow()); });
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", handle);
    ASSERT_TRUE(eventually([&] { return runCommand("xprop -root _NET_CLIENT_LIST | grep -q " + std::string(hex)) == 0; },
                           30));
    settle();
    dragTheBorders("resize-under-openbox.png");
}

}  // namespace
