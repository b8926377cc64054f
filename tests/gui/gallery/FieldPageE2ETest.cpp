/*
 * End-to-end tests that drive the gallery's FieldPage on a real X display with xdotool, setxkbmap
 * and xclip, then check text, caret, change log and captured pixels. Each test's SetUp makes a
 * skinned window and builds the page into it; TearDown recycles the window. Widget state is read
 * only through onWindow, which runs the read on the window's thread. The wait helpers poll because
 * input reaches the window asynchronously, and shoot() settles before capturing and saves a PNG
 * for each check.
 */
#include "FieldPage.h"
#include "ScreenCapture.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "platform/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::gallery::FieldPage;
using s::testing::Image;

// The gallery's text fields on the X display, typed into with xdotool as a person would: through
// the X input method (a dead key and a compose sequence of the US international layout), and
// pasted into from another program (xclip).
class FieldPageE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(OSTREL_SCREENSHOTS_DIR);
        skinner.reset(drawer::skin::makeSkinner());
        skinner->selectSkin("Black Black II");
        window = s::thread::take<Window>();
        window->setBounds(40, 40, 520, 160);
        window->setTitle("Ostrel field gallery");
        window->setSkinner(skinner.get());
        // ASSERT here stops the test when no X window can be made, before buildInto would touch
        // it.
        ASSERT_TRUE(window->create({&s::platform::x11::windowSystem(), nullptr, nullptr}));
        page.buildInto(*window);
        window->show(s::platform::SW_SHOW);
        settle();
    }
    void TearDown() override
    {
        if (window != nullptr)
            window->recycle();
        skinner.reset();
    }

    // A fixed 0.4-second pause, run through xdotool, that gives the window time to repaint.
    static void settle() { s::testing::runCommand("xdotool sleep 0.4"); }
    static void run(const std::string& command)
    {
        std::string output;
        // Any non-zero exit fails the test, and the command and its output are shown.
        EXPECT_EQ(s::testing::runCommand(command, &output), 0) << command << ": " << output;
    }
    template <class F>
    auto onWindow(F&& read)
    {
        // The value is read right after runOnThread returns, so the lambda must have run by then;
        // the read's type must also be default-constructible.
        decltype(read()) value{};
        window->runOnThread([&] { value = read(); });
        return value;
    }
    std::string textOf(const TextField& field)
    {
        return onWindow([&] { return field.getText(); });
    }
    // Waits for a field's text (the window's thread types and pastes on its own time).
    bool waitForText(const TextField& field, const std::string& text)
    {
        // Polls up to 300 times at 20 ms, about six seconds, before it gives up.
        for (int i = 0; i < 300; ++i) {
            if (textOf(field) == text)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool waitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300; ++i) {
            // The condition runs on the window's thread, so it can read widget state directly.
            if (onWindow(done))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Clicks a field at a point of its own.
    void clickIn(const TextField& field, int x)
    {
        const auto [sx, sy] = onWindow([&] {
            // The point is x pixels into the field and halfway down, in screen coordinates for
            // xdotool.
            return std::pair<int, int>{field.getScreenX() + x, field.getScreenY() + field.getHeight() / 2};
        });
        run("xdotool mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy) + " click 1");
    }
    Image shoot(const std::string& file)
    {
        // Settles first so the capture shows the latest paint.
        settle();
        Image shot;
        std::string error;
        const unsigned long handle = onWindow([&] { return s::platform::x11::nativeHandle(*window->getNativeWindow()); });
        EXPECT_TRUE(s::testing::captureWindow(handle, &shot, &error)) << error;
        EXPECT_TRUE(s::testing::writePng(shot, std::string(OSTREL_SCREENSHOTS_DIR) + "/" + file));
        return shot;
    }
    std::uint32_t colourIn(const Image& shot, const TextField& field, int x, int y)
    {
        const s::platform::Rect r = onWindow([&] { return field.windowRect(); });
        // x and y are relative to the field's rectangle inside the captured window.
        return shot.at(r.left + x, r.top + y);
    }
    int countIn(const Image& shot, const TextField& field, std::uint32_t colour)
    {
        const s::platform::Rect r = onWindow([&] { return field.windowRect(); });
        int n = 0;
        // Counts exact colour matches over the field's whole rectangle.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += shot.at(x, y) == colour;
        return n;
    }
    void selectSkin(const char* name)
    {
        // The skin changes on the window's thread, then settle() lets the repaint finish before
        // any capture.
        window->runOnThread([&] { skinner->selectSkin(name); });
        settle();
    }

    s::thread::PooledPtr<drawer::Skinner> skinner;
    FieldPage page;
    Window* window = nullptr;
};

TEST_F(FieldPageE2ETest, TypingThroughTheInputMethodWithADeadKeyAndCompose)
{
    // The US international layout: the apostrophe key is a dead acute; Right Alt composes.
    run("setxkbmap -layout us -variant intl -option compose:ralt");
    // Clicking 10 pixels into the filter field gives it focus; the wait checks both the window's
    // focus and the field's keyboard state.
    clickIn(*page.filter, 10);
    ASSERT_TRUE(waitFor([&] { return window->getFocus() == page.filter && page.filter->hasKeyboard(); }));
    run("xdotool type --delay 30 'report caf'");
    run("xdotool key --delay 30 dead_acute e space Multi_key c equal space Multi_key o slash");
    EXPECT_TRUE(waitForText(*page.filter, "report caf\xC3\xA9 \xE2\x82\xAC \xC3\xB8")) << textOf(*page.filter);
    const std::vector<std::string> changes = page.changes();
    ASSERT_FALSE(changes.empty());
    // "report caf" is 10 characters, and the key sequence adds 5 more (the dead-key letter, space,
    // two composed characters and the space between them), which gives 15 change events.
    EXPECT_EQ(changes.size(), 15u) << "one change for each character, as typed";
    EXPECT_EQ(changes.back(), "filter:report caf\xC3\xA9 \xE2\x82\xAC \xC3\xB8");

    // Editing keys: a word back with Ctrl+Backspace, the selection by Shift+Home, undo.
    run("xdotool key --delay 30 ctrl+BackSpace");
    EXPECT_TRUE(waitForText(*page.filter, "report caf\xC3\xA9 \xE2\x82\xAC "));
    run("xdotool key --delay 30 ctrl+z");
    EXPECT_TRUE(waitForText(*page.filter, "report caf\xC3\xA9 \xE2\x82\xAC \xC3\xB8"));
    run("xdotool key --delay 30 shift+Home");
    // After Shift+Home the anchor and caret differ, which is how a selection shows in the model.
    EXPECT_TRUE(waitFor([&] { return page.filter->getAnchor() != page.filter->getCaret(); }));
    const Image selected = shoot("fields-typed-selected-black-black-ii.png");
    EXPECT_GT(countIn(selected, *page.filter, 0xCCCCCC), 100) << "the selection in the skin's C9";
    EXPECT_EQ(colourIn(selected, *page.filter, 1, 10), 0xB0B0B0u) << "the frame's second ring: the field has the keyboard";

    selectSkin("Classic LG");
    const Image classic = shoot("fields-typed-selected-classic-lg.png");
    EXPECT_GT(countIn(classic, *page.filter, 0x191919), 100) << "the selection in Classic LG's C9";
    EXPECT_EQ(colourIn(classic, *page.path, 2, 2), 0x313131u) << "the ground in Classic LG's C11";
}

TEST_F(FieldPageE2ETest, ThePlaceholderShowsInTheEmptyFieldInTwoSkins)
{
    const Image black = shoot("fields-placeholder-black-black-ii.png");
    // Black Black II: white ground (C11), black text (C12), the placeholder halfway grey.
    EXPECT_EQ(colourIn(black, *page.filter, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(colourIn(black, *page.filter, 0, 4), 0xB0B0B0u) << "the frame in C4";
    // Counts two neighbouring greys together and needs at least one pixel of either.
    EXPECT_GT(countIn(black, *page.filter, 0x7F7F7F) + countIn(black, *page.filter, 0x808080), 0)
        << "the placeholder's grey";
    selectSkin("White");
    const Image white = shoot("fields-placeholder-white.png");
    EXPECT_EQ(colourIn(white, *page.filter, 0, 4), 0x444444u) << "White's frame (C4)";
    EXPECT_EQ(colourIn(white, *page.filter, 2, 2), 0xFFFFFFu);
}

TEST_F(FieldPageE2ETest, TextPastedFromAnotherProgram)
{
    const std::string folder = ::testing::TempDir();
    clickIn(*page.filter, 10);
    ASSERT_TRUE(waitFor([&] { return page.filter->hasKeyboard(); }));
    const std::string lines = folder + "ostrel-lines.txt";
    // The printed text holds a newline; the expected field text has a space in its place.
    run("printf 'pasted from xclip\\nsecond line' > " + lines);
    ASSERT_TRUE(s::testing::offerClipboardWithXclip(lines));
    run("xdotool key ctrl+v");
    EXPECT_TRUE(waitForText(*page.filter, "pasted from xclip second line")) << textOf(*page.filter);

    // Invalid UTF-8 is marked, a control character dropped.
    run("xdotool key ctrl+a BackSpace");
    const std::string bad = folder + "ostrel-bad.txt";
    run("printf 'bad\\377byte\\033' > " + bad);
    ASSERT_TRUE(s::testing::offerClipboardWithXclip(bad));
    run("xdotool key ctrl+v");
    EXPECT_TRUE(waitForText(*page.filter, "bad\xEF\xBF\xBD" "byte")) << textOf(*page.filter);

    // A hundred thousand characters: cut to the field's limit, and the window goes on.
    run("xdotool key ctrl+a BackSpace");
    const std::string huge = folder + "ostrel-huge-paste.txt";
    // 100000 bytes of 'w'; the field must end exactly at EditBuffer::kMaxLength.
    run("head -c 100000 /dev/zero | tr '\\0' 'w' > " + huge);
    ASSERT_TRUE(s::testing::offerClipboardWithXclip(huge));
    run("xdotool key ctrl+v");
    EXPECT_TRUE(waitFor([&] { return page.filter->getText().size() == s::gui::text::EditBuffer::kMaxLength; }));
    run("xdotool key End");
    const Image shot = shoot("fields-huge-paste.png");
    // The ground pixel is checked after the huge paste to show the field still paints.
    EXPECT_EQ(colourIn(shot, *page.filter, 2, 2), 0xFFFFFFu);

    // Copied from the field, read back by another program.
    run("xdotool key ctrl+a BackSpace");
    run("xdotool type --delay 30 copied");
    EXPECT_TRUE(waitForText(*page.filter, "copied"));
    run("xdotool key ctrl+a ctrl+c");
    settle();
    std::string output;
    // xclip runs under a 10-second timeout, so the test cannot hang if nothing owns the clipboard.
    EXPECT_EQ(s::testing::runCommand("timeout 10 xclip -selection clipboard -o", &output), 0);
    EXPECT_EQ(output, "copied");
}

TEST_F(FieldPageE2ETest, RightToLeftTextAndTheArrows)
{
    const Image shot = shoot("fields-right-to-left.png");
    // The Arabic text stands at the field's right: its left part is bare ground.
    const int width = onWindow([&] { return page.rightToLeft->getWidth(); });
    int leftInk = 0;
    int rightInk = 0;
    // Scans rows 4 to 13 and skips 4 pixels at each side; any non-white pixel counts as ink for
    // its half.
    for (int y = 4; y < 14; ++y) {
        for (int x = 4; x < width - 4; ++x)
            (x < width / 2 ? leftInk : rightInk) += colourIn(shot, *page.rightToLeft, x, y) != 0xFFFFFFu;
    }
    EXPECT_EQ(leftInk, 0);
    EXPECT_GT(rightInk, 20);

    clickIn(*page.rightToLeft, width - 3);
    ASSERT_TRUE(waitFor([&] { return page.rightToLeft->hasKeyboard(); }));
    // A click 3 pixels from the right end puts the caret at index 0.
    EXPECT_EQ(onWindow([&] { return page.rightToLeft->getCaret(); }), 0u) << "a click at the right end: the text's start";
    run("xdotool key Left Left");
    // Two Left presses move the caret index from 0 to 4.
    EXPECT_TRUE(waitFor([&] { return page.rightToLeft->getCaret() == 4u; })) << "Left goes on into the text";
    shoot("fields-right-to-left-caret.png");
}

}  // namespace
