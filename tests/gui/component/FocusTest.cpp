// Keyboard focus inside a window: traversal, key routing and the focus rectangle.
#include "ToolkitTesting.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::platform::Rect;
namespace hl = s::platform::headless;
using namespace s::platform;

// One window at (100, 100), 400 × 200, holds a column with a button, a plain label, a check box, a
// disabled button and a link label, in that order. Only the button, the check box and the link are
// tab stops, so the stops form a cycle of three.
class FocusTest : public HeadlessDesk {
protected:
    void SetUp() override
    {
        HeadlessDesk::SetUp();
        window = openWindow(Rect::fromSize(100, 100, 400, 200));
        Box* column = makeBox(100, 100, 0, 0, -1, 4, 6, 6, layout::kVertical);
        first = makeButton("First", 80, 24);
        plain = makeLabel("not a stop", false, 0);
        check = makeCheckBox("Check", false);
        disabled = makeButton("Off", 80, 24);
        disabled->setEnabled(false);
        link = makeLabel("a link", false, 0);
        link->setLink(true);
        for (IComponent* c : std::initializer_list<IComponent*>{first, plain, check, disabled, link})
            column->add(c);
        window->add(column);
        pump();
    }
    // One whole keystroke, pressed and released, followed by a pump.
    void key(int virtualKey)
    {
        hl::pressKey(*display, virtualKey);
        hl::releaseKey(*display, virtualKey);
        pump();
    }
    // Shift is held down around a whole Tab keystroke and released afterwards.
    void shiftTab()
    {
        hl::pressKey(*display, VK_LSHIFT);
        key(VK_TAB);
        hl::releaseKey(*display, VK_LSHIFT);
        pump();
    }

    Window* window = nullptr;
    Button* first = nullptr;
    Label* plain = nullptr;
    CheckBox* check = nullptr;
    Button* disabled = nullptr;
    Label* link = nullptr;
};

TEST_F(FocusTest, TabAndShiftTabGoRoundTheFocusableComponentsInTreeOrder)
{
    EXPECT_EQ(window->getFocus(), nullptr);
    // The first Tab from no focus goes to the first stop, and the fourth Tab wraps round to it
    // again.
    const std::vector<IComponent*> forward{first, check, link, first};
    for (IComponent* expected : forward) {
        key(VK_TAB);
        EXPECT_EQ(window->getFocus(), expected) << "plain labels and disabled buttons are no stops";
    }
    shiftTab();
    EXPECT_EQ(window->getFocus(), link) << "back, wrapping";
    shiftTab();
    EXPECT_EQ(window->getFocus(), check);
    // setFocus refuses a component that is not a stop and leaves the focus where it was.
    EXPECT_FALSE(window->setFocus(plain)) << "a plain label takes no focus";
    EXPECT_FALSE(window->setFocus(disabled));
    EXPECT_EQ(window->getFocus(), check);
}

TEST_F(FocusTest, KeysGoToTheFocusedComponentFirstThenToTheKeyListeners)
{
    EventLog clicks;
    EventLog keys;
    first->addClickListener(&clicks);
    window->addKeyListener(&keys);
    // With nothing focused, every key goes straight to the window's key listeners and is kept as
    // the last key.
    key('A');
    EXPECT_EQ(keys.codes(), std::vector<int>{Window::kKeyPressed}) << "no focus: the window's listeners";
    EXPECT_EQ(window->getLastKey(), 'A');

    window->setFocus(first);
    keys.clear();
    // With the button focused, Enter is taken by the button and turned into a click, so no key
    // event reaches the window's listeners. A key the button does not take, such as B, still goes
    // on to them.
    key(VK_RETURN);
    EXPECT_EQ(clicks.codes(), std::vector<int>{Button::kClicked}) << "Enter clicks the focused button";
    EXPECT_TRUE(keys.codes().empty()) << "taken by the button";
    key('B');
    EXPECT_EQ(keys.codes(), std::vector<int>{Window::kKeyPressed}) << "a key it does not take goes on";
    EXPECT_EQ(window->getLastKey(), 'B');

    key(VK_TAB);
    ASSERT_EQ(window->getFocus(), check);
    key(VK_SPACE);
    EXPECT_TRUE(check->isChecked()) << "Space toggles the focused check box";
    key(VK_SPACE);
    EXPECT_FALSE(check->isChecked());
}

TEST_F(FocusTest, APressGivesTheFocusAndALeavingComponentTakesItAlong)
{
    click(*check, 3, 3);
    EXPECT_EQ(window->getFocus(), check);
    EXPECT_FALSE(window->showsFocus()) << "no rectangle after a press";
    // Removing without destroy takes the focus away from the check box; since nothing destroys it,
    // the test recycles it itself.
    check->getParent()->remove(check, false);
    pump();
    EXPECT_EQ(window->getFocus(), nullptr);
    check->recycle();
}

// Focus gained by a press draws no rectangle. Three Shift+Tabs go round the three stops, first to
// link to check to first, and a focus moved by the keyboard draws a dotted frame. A press anywhere
// hides the frame again.
TEST_F(FocusTest, TheFocusRectangleIsDrawnOnlyAfterTheKeyboardMovedTheFocus)
{
    s::thread::PooledPtr<drawer::Skinner> skinner(drawer::skin::makeSkinner());
    skinner->selectSkin("Black Black II");
    window->setSkinner(skinner.get());
    pump();
    const std::uint32_t accent = 0xB0B0B0;
    // The dotted frame of the focused button lies two pixels inside it, on its top edge.
    const auto dots = [&] {
        int n = 0;
        for (int x = 2; x < first->getWidth() - 2; ++x)
            n += pixelOf(*first, x, 2) == accent;
        return n;
    };
    click(*first, 40, 12);
    hover(*first, 300, 150);
    ASSERT_EQ(window->getFocus(), first);
    EXPECT_EQ(dots(), 0) << "focused by a press: no rectangle";
    shiftTab();
    shiftTab();
    shiftTab();
    ASSERT_EQ(window->getFocus(), first);
    EXPECT_TRUE(window->showsFocus());
    EXPECT_GT(dots(), 20) << "a dotted line in the skin's accent";
    EXPECT_LT(dots(), first->getWidth() - 10) << "dotted, not solid";
    click(*check, 3, 3);
    hover(*first, 300, 150);
    EXPECT_FALSE(window->showsFocus());
    EXPECT_EQ(dots(), 0) << "a press hides it again";
    // The window drops the skinner before the local PooledPtr goes out of scope, because the
    // window lives on until the fixture's teardown.
    window->setSkinner(nullptr);
}

}  // namespace
