/*
 * A gtest fixture that shows the gallery in a real X window and drives it from outside with
 * xdotool, capturing the window into PNG files. SetUp makes the screenshot folder and a skinner.
 * open() creates the window's frame before building the Gallery into it, then shows it and waits.
 * Every read of a component's place goes through runOnThread, because the components belong to the
 * window's own thread. close() recycles the window before dropping the gallery, and TearDown calls
 * it before releasing the skinner that both of them use.
 */
#pragma once

#include "Gallery.h"
#include "ScreenCapture.h"
#include "gui/skin/SkinColours.h"
#include "gui/skin/ThinWindow.h"
#include "platform/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

// The gallery on the X display of the test (a private Xvfb), driven by xdotool, with screenshots
// saved under the build tree.
namespace s::gui::testing {

using s::testing::Image;
using win::Component;
using win::Window;
using gallery::Gallery;

class GalleryDesk : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(OSTREL_SCREENSHOTS_DIR);
        // The skin is chosen before any window exists, so the first paint of the frame already
        // uses it.
        skinner.reset(drawer::skin::makeSkinner());
        skinner->selectSkin("Black Black II");
    }
    void TearDown() override
    {
        // The window and the gallery both use the skinner, so they go first and the skinner last.
        close();
        skinner.reset();
    }
    // The gallery in a window of its own thread, whose X connection reads the desktop's DPI.
    void open()
    {
        window = s::thread::take<Window>();
        window->setBounds(40, 40, 720, 480);
        window->setTitle("Ostrel toolkit gallery");
        window->setSkinner(skinner.get());
        // The frame must exist before buildInto hands the components over.
        ASSERT_TRUE(window->create({&s::platform::x11::windowSystem(), nullptr, nullptr}));
        gallery = std::make_unique<Gallery>(*skinner);
        gallery->buildInto(*window);
        window->show(s::platform::SW_SHOW);
        settle();
    }
    void close()
    {
        // The null check lets close() run twice, as when a test closes the gallery itself and
        // TearDown closes again.
        if (window != nullptr)
            window->recycle();
        window = nullptr;
        gallery.reset();
    }
    s::platform::Rect rectOf(const Component& c)
    {
        s::platform::Rect r;
        window->runOnThread([&] { r = c.windowRect(); });
        return r;
    }

    // Lets the server and the window's thread catch up.
    static void settle() { s::testing::runCommand("xdotool sleep 0.3"); }

    // The screen centre of a component, read on the window's thread.
    std::pair<int, int> centreOf(const Component& c)
    {
        std::pair<int, int> centre;
        // The division truncates: a component at screen x 100 that is 81 wide gives x 140.
        window->runOnThread([&] { centre = {c.getScreenX() + c.getWidth() / 2, c.getScreenY() + c.getHeight() / 2}; });
        return centre;
    }
    void clickAt(const Component& c)
    {
        const auto [x, y] = centreOf(c);
        std::string output;
        // --sync waits until the pointer has arrived. The final move to (5, 5) takes the pointer
        // off the component again.
        EXPECT_EQ(s::testing::runCommand("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                                             " click 1 mousemove --sync 5 5",
                                         &output),
                  0)
            << output;
    }
    bool waitForEvents(std::size_t count)
    {
        // Polls up to 300 times, 10 ms apart, so it gives up after about 3 s. It returns false
        // rather than failing, so the caller decides whether to ASSERT.
        for (int i = 0; i < 300; ++i) {
            if (gallery->events().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    Image shoot(const std::string& file)
    {
        Image shot;
        std::string error;
        unsigned long handle = 0;
        // The capture needs the frame's X id, and that id is read on the window's thread.
        window->runOnThread([&] { handle = s::platform::x11::nativeHandle(*window->getNativeWindow()); });
        EXPECT_TRUE(s::testing::captureWindow(handle, &shot, &error)) << error;
        EXPECT_TRUE(s::testing::writePng(shot, std::string(OSTREL_SCREENSHOTS_DIR) + "/" + file));
        return shot;
    }
    std::uint32_t colourAt(const Image& shot, const Component& c, int x, int y)
    {
        s::platform::Rect r;
        window->runOnThread([&] { r = c.windowRect(); });
        // windowRect is relative to the frame, and so is the capture. With r.left 20 and r.top 30,
        // the point (0, 12) of the component is the shot's pixel (20, 42).
        return shot.at(r.left + x, r.top + y);
    }

    s::thread::PooledPtr<drawer::Skinner> skinner;
    std::unique_ptr<Gallery> gallery;
    Window* window = nullptr;
};

}  // namespace s::gui::testing
