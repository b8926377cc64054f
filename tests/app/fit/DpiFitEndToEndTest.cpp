// A first start at twice the DPI (Xft.dpi 192) on a 1440 × 900 screen whose work area leaves a
// 30-pixel panel at the top: the window (800 × 600 of the program's pixels, 1600 × 1200 of the
// screen's) is shown whole inside the work area, and what is stored is what was shown; without a
// window manager (the work area set on the root window as a panel's would) and under one.
#include "FitSession.h"

namespace {

using s::testing::WindowInfo;
using s::testing::windowInfo;

class DpiFitEndToEndTest : public s::testing::FitSession {};

TEST_F(DpiFitEndToEndTest, AFirstStartAtTwiceTheDpiShowsTheWindowInsideTheWorkArea)
{
    run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \"$(printf 'Xft.dpi:\\t192\\n')\"");
    run("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 30, 1440, 870'");
    start();
    const WindowInfo info = windowInfo(window);
    shoot("fit-192dpi-first-start.png");
    EXPECT_GE(info.x, 0);
    EXPECT_GE(info.y, 30);
    EXPECT_LE(info.x + info.width, 1440);
    EXPECT_LE(info.y + info.height, 900);
    EXPECT_GT(info.width, 1000) << "at twice the scale";
    stop();
    const std::string text = settingsText();
    const auto stored = [&](const std::string& name) {
        const std::string key = "<value name=\"" + name + "\" type=\"dword\" data=\"";
        const std::size_t at = text.find(key);
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
    };
    EXPECT_EQ(stored("Width"), info.width) << text;
    EXPECT_EQ(stored("Height"), info.height);
    EXPECT_EQ(stored("Y"), info.y);
}

// The same under a window manager, which keeps the work area itself (the whole screen here, with
// no panel): the window is inside it, with its edges on screen.
TEST_F(DpiFitEndToEndTest, UnderAWindowManagerTheWindowIsInsideTheWorkAreaToo)
{
    run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \"$(printf 'Xft.dpi:\\t192\\n')\"");
    s::testing::Process manager({"openbox", "--sm-disable"}, {}, (home.path() / "openbox.log").string());
    ASSERT_TRUE(manager.started());
    ASSERT_TRUE(s::testing::eventually([] {
        std::string root;
        s::testing::runCommand("xprop -root _NET_WORKAREA", &root);
        return root.find("=") != std::string::npos;
    }));
    start();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const WindowInfo info = windowInfo(window);
    shoot("fit-192dpi-openbox.png");
    EXPECT_GE(info.x, 0);
    EXPECT_GE(info.y, 0);
    EXPECT_LE(info.x + info.width, 1440);
    EXPECT_LE(info.y + info.height, 900);
    EXPECT_GT(info.width, 1000) << "at twice the scale";
}

}  // namespace
