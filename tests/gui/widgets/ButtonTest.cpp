/*
 * Tests Button on a headless display. HeadlessDesk supplies windows, the hl functions inject
 * pointer events, pump delivers them and advance moves the clock. The tests check listener order,
 * mouse state, toggles, auto-repeat, the size grip, the default style, size rules and what the
 * button hands its drawer. Each press or release goes through the display and is pumped before
 * checking, so events take the normal window dispatch path. FaceRecorder stands in for the drawer
 * to capture the face each redraw receives.
 */
#include "ToolkitTesting.h"
#include "gui/component/Box.h"
#include "gui/component/PrivateMessages.h"
#include "gui/text/FontSetting.h"
#include "gui/widgets/Button.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::platform::Point;
using s::platform::Rect;
namespace hl = s::platform::headless;

class ButtonTest : public HeadlessDesk {
protected:
    // A window with the button at the bottom-right of a full-size column.
    Button* placeButton(Button* button) { return place(button, Rect::fromSize(100, 100, 300, 200), 2, 2); }
    // Uses mouse button 1 at the point 3,3 inside the button, converted to screen coordinates, and
    // pumps so listeners have run before the next check.
    void press(const Button& b) { hl::pressButton(*display, 1, screenOf(b, 3, 3)); pump(); }
    void release(const Button& b) { hl::releaseButton(*display, 1, screenOf(b, 3, 3)); pump(); }
};

// A press alone fires kPressed and shows Pressed. The release over the button adds kClicked then
// kAfterClick, in that order, and leaves Hover because the pointer is still over it.
TEST_F(ButtonTest, APressAndAClickReachTheirListenersInOrder)
{
    Button* button = placeButton(makeButton("Save", 80, 20));
    EventLog events;
    button->addPressListener(&events);
    button->addClickListener(&events);
    button->addAfterClickListener(&events);
    press(*button);
    EXPECT_EQ(button->getMouseState(), MouseState::Pressed);
    EXPECT_EQ(events.codes(), std::vector<int>{Button::kPressed});
    release(*button);
    EXPECT_EQ(events.codes(), (std::vector<int>{Button::kPressed, Button::kClicked, Button::kAfterClick}));
    EXPECT_EQ(button->getMouseState(), MouseState::Hover);

    // Released elsewhere: no click. (Later than a double click's time, so a press of its own.)
    events.clear();
    advance(1000);
    press(*button);
    // Moves off before releasing at 10,10, so the press ends outside the button: no click follows
    // and the state returns to Normal.
    hl::movePointer(*display, {10, 10});
    hl::releaseButton(*display, 1, {10, 10});
    pump();
    EXPECT_EQ(events.codes(), std::vector<int>{Button::kPressed});
    EXPECT_EQ(button->getMouseState(), MouseState::Normal);
}

// If another program takes the pointer grab during a press, the button falls back to Normal. The
// later release over it produces no click.
TEST_F(ButtonTest, APointerTakenByAnotherProgramResetsThePressedButton)
{
    Button* button = placeButton(makeButton("Save", 80, 20));
    EventLog clicks;
    button->addClickListener(&clicks);
    press(*button);
    ASSERT_EQ(button->getMouseState(), MouseState::Pressed);
    hl::takeGrabElsewhere(*display);
    pump();
    EXPECT_EQ(button->getMouseState(), MouseState::Normal);
    release(*button);
    EXPECT_TRUE(clicks.codes().empty()) << "a release after the loss clicks nothing";
}

// The toggle is two-way. Pressing again within the double-click time fires the full press, click
// and after-click sequence on that press, and the release adds nothing. Flipping twice leaves the
// toggle unpushed.
TEST_F(ButtonTest, ADoubleClickIsTwoPressesAndTwoClicks)
{
    Button* button = placeButton(makeButton("Clear", 80, 20));
    button->setToggle(true, true, false, false);
    EventLog events;
    button->addPressListener(&events);
    button->addClickListener(&events);
    button->addAfterClickListener(&events);
    click(*button, 3, 3);
    const std::vector<int> once{Button::kPressed, Button::kClicked, Button::kAfterClick};
    EXPECT_EQ(events.codes(), once);
    // The second press is the double click: a press and a click at once, none on the release.
    press(*button);
    std::vector<int> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(events.codes(), twice);
    EXPECT_EQ(button->getMouseState(), MouseState::Hover) << "hovered, not shown pressed";
    release(*button);
    EXPECT_EQ(events.codes(), twice);
    EXPECT_FALSE(button->isPushed()) << "a two-way toggle flipped twice";

    // The size grip's second press is a press: it starts a drag like the first.
    Button* grip = makeButton("#Resizer", 12, 12);
    // The grip joins the same parent. Its click followed by a press would be a double click, yet
    // the drag still resizes: 300 + 20 gives 320, and 200 + 10 gives 210.
    button->getParent()->add(grip);
    pump();
    Window* window = grip->getWindow();
    const Point corner = screenOf(*grip, 6, 6);
    hl::click(*display, 1, corner);
    hl::pressButton(*display, 1, corner);
    hl::movePointer(*display, {corner.x + 20, corner.y + 10});
    hl::releaseButton(*display, 1, {corner.x + 20, corner.y + 10});
    pump();
    EXPECT_EQ(window->getWidth(), 320);
    EXPECT_EQ(window->getHeight(), 210);
}

// A one-way toggle pushed by the first click becomes transparent to hit tests. The second click
// therefore passes beneath it and the click count stays 1, until setPushed(false) restores hits.
TEST_F(ButtonTest, AOneWayToggleStaysPushedAndLetsHitsThrough)
{
    Button* button = placeButton(makeButton("On top", 80, 20));
    button->setToggle(true, false, false, false);
    EventLog clicks;
    button->addClickListener(&clicks);
    click(*button, 3, 3);
    EXPECT_TRUE(button->isPushed());
    EXPECT_EQ(button->hitTest({3, 3}), s::platform::HTTRANSPARENT);
    click(*button, 3, 3);
    EXPECT_TRUE(button->isPushed());
    EXPECT_EQ(clicks.codes().size(), 1u) << "the second click went to what lies beneath";
    button->setPushed(false);
    click(*button, 3, 3);
    EXPECT_EQ(clicks.codes().size(), 2u);
}

// A two-way toggle flips on each click. Once disabled, a reflected click message leaves it
// unchanged.
TEST_F(ButtonTest, ATwoWayToggleFlipsOnEveryClick)
{
    Button* button = placeButton(makeButton("Bold", 80, 20));
    button->setToggle(true, true, false, false);
    click(*button, 3, 3);
    EXPECT_TRUE(button->isPushed());
    click(*button, 3, 3);
    EXPECT_FALSE(button->isPushed());
    button->setEnabled(false);
    button->sendMessage(msg::kReflectedClick);
    EXPECT_FALSE(button->isPushed()) << "a disabled toggle does not toggle";
}

// Auto-repeat timing: the press fires once. Nothing follows by 499 ms, the second fires at 500 ms,
// then one every 100 ms: 3 at 600 ms and 6 at 900 ms. Off the button, 300 ms add nothing; back on,
// the next 100 ms adds one. After release, 1000 ms add none.
TEST_F(ButtonTest, AutoRepeatTicksAfterHalfASecondThenTenTimesASecond)
{
    Button* button = placeButton(makeButton("#Down", 18, 18));
    button->setAutoRepeat(true);
    EventLog presses;
    button->addPressListener(&presses);
    press(*button);
    EXPECT_EQ(presses.codes().size(), 1u);
    advance(499);
    EXPECT_EQ(presses.codes().size(), 1u);
    advance(1);
    EXPECT_EQ(presses.codes().size(), 2u);
    advance(100);
    EXPECT_EQ(presses.codes().size(), 3u);
    advance(300);
    EXPECT_EQ(presses.codes().size(), 6u);
    // Off the button the timer runs on but tells nobody; back on, it tells again.
    hl::movePointer(*display, {5, 5});
    pump();
    advance(300);
    EXPECT_EQ(presses.codes().size(), 6u);
    hl::movePointer(*display, screenOf(*button, 4, 4));
    pump();
    advance(100);
    EXPECT_EQ(presses.codes().size(), 7u);
    release(*button);
    advance(1000);
    EXPECT_EQ(presses.codes().size(), 7u);
}

// setEnabledFlag(false) alone makes hit tests transparent and clicks ignored; setEnabled(true)
// restores both.
TEST_F(ButtonTest, ADisabledButtonTakesNothing)
{
    Button* button = placeButton(makeButton("Clear", 80, 20));
    EventLog clicks;
    button->addClickListener(&clicks);
    button->setEnabledFlag(false);
    EXPECT_EQ(button->hitTest({1, 1}), s::platform::HTTRANSPARENT);
    click(*button, 3, 3);
    EXPECT_TRUE(clicks.codes().empty());
    button->setEnabled(true);
    click(*button, 3, 3);
    EXPECT_EQ(clicks.codes(), std::vector<int>{Button::kClicked});
}

TEST_F(ButtonTest, TheSizeGripResizesItsWindow)
{
    Button* grip = placeButton(makeButton("#Resizer", 12, 12));
    Window* window = grip->getWindow();
    // The grip's right edge, at its x plus origin x plus 12, meets the window's inner width, so
    // the grip sits in the inner corner.
    EXPECT_EQ(grip->getX() + grip->getOriginX() + 12, window->getInnerWidth());
    // Without a skin, six white squares of 2 × 2 with a grey one a pixel up and left of each.
    const std::uint32_t background = pixelOf(*grip, 1, 1);
    // Coordinates count back from the grip's 12 × 12 corner, giving (9,1), (9,5), (5,5), (9,9),
    // (5,9) and (1,9): a staircase along the diagonal. Each white square is checked at its two
    // diagonal pixels, with grey above-left, above and to the left.
    const Point whites[] = {{12 - 3, 12 - 11}, {12 - 3, 12 - 7}, {12 - 7, 12 - 7},
                            {12 - 3, 12 - 3},  {12 - 7, 12 - 3}, {12 - 11, 12 - 3}};
    for (const Point& w : whites) {
        EXPECT_EQ(pixelOf(*grip, w.x, w.y), 0xFFFFFFu) << w.x << "," << w.y;
        EXPECT_EQ(pixelOf(*grip, w.x + 1, w.y + 1), 0xFFFFFFu) << w.x << "," << w.y;
        EXPECT_EQ(pixelOf(*grip, w.x - 1, w.y - 1), 0xB8B5A1u) << "COLORREF A1B5B8 at " << w.x << "," << w.y;
        EXPECT_EQ(pixelOf(*grip, w.x, w.y - 1), 0xB8B5A1u) << w.x << "," << w.y;
        EXPECT_EQ(pixelOf(*grip, w.x - 1, w.y), 0xB8B5A1u) << w.x << "," << w.y;
    }
    // The two positions off the diagonal, (5,1) and (1,5), must show the background colour sampled
    // at 1,1.
    EXPECT_EQ(pixelOf(*grip, 12 - 7, 12 - 11), background) << "no square off the diagonal";
    EXPECT_EQ(pixelOf(*grip, 12 - 11, 12 - 7), background);
    hover(*grip, 6, 6);
    EXPECT_EQ(hl::cursorOf(*window->getNativeWindow()), s::platform::Cursor::SizeNWSE);

    // A two-step drag ending 50 px right and 30 px down must give 350 × 230 with the origin
    // unchanged. The grip's screen right edge then sits at 448, two pixels inside the window's
    // right edge at 450.
    const Point start = screenOf(*grip, 6, 6);
    hl::pressButton(*display, 1, start);
    hl::movePointer(*display, {start.x + 30, start.y + 10});
    hl::movePointer(*display, {start.x + 50, start.y + 30});
    hl::releaseButton(*display, 1, {start.x + 50, start.y + 30});
    pump();
    EXPECT_EQ(window->getNativeWindow()->bounds(), Rect::fromSize(100, 100, 350, 230));
    EXPECT_EQ(grip->getScreenX() + 12, 100 + 350 - 2) << "the grip followed the corner";

    // Not below the window's minimum size.
    const Point corner = screenOf(*grip, 6, 6);
    hl::pressButton(*display, 1, corner);
    hl::movePointer(*display, {corner.x - 1000, corner.y - 1000});
    hl::releaseButton(*display, 1, {corner.x - 1000, corner.y - 1000});
    pump();
    EXPECT_EQ(window->getWidth(), window->getMinWidth());
    EXPECT_EQ(window->getHeight(), window->getMinHeight());
    EXPECT_GE(window->getWidth(), 12);
}

TEST_F(ButtonTest, TheDefaultStyleComesAndGoesByMessage)
{
    Button* button = placeButton(makeButton("OK", 80, 20));
    button->setDefaultStyle(true);
    EXPECT_TRUE(button->isDefault());
    button->setDefaultStyle(false);
    EXPECT_FALSE(button->isDefault());
    // The message sets the default style again after setDefaultStyle(false) cleared it.
    button->sendMessage(msg::kSetDefaultStyle);
    EXPECT_TRUE(button->isDefault());
}

TEST_F(ButtonTest, SizeRules)
{
    // PooledPtr holds buttons that are never placed. A fixed width of 40 wins over the long
    // caption's extent for the minimum width, and the given 18 becomes the preferred height.
    s::thread::PooledPtr<Button> fixed(makeButton("A long caption", 40, 18));
    EXPECT_EQ(fixed->getMinWidth(), 40);
    EXPECT_EQ(fixed->getPreferredHeight(), 18);
    // Made by text id with width -1, the button takes its preferred width from its text. A percent
    // width still leaves the fixed width at -1.
    s::thread::PooledPtr<Button> measured(makeButtonById(2100000, -1, 18));
    measured->setText("Save Log...");
    EXPECT_GT(measured->getPreferredWidth(), 40) << "its text's extent";
    EXPECT_EQ(measured->getTextId(), 2100000);
    measured->setPercentWidth(50);
    EXPECT_EQ(measured->getFixedWidth(), -1);
}

// A button drawer that keeps what the button hands it; its fonts' colours tell the states apart.
class FaceRecorder final : public drawer::IButtonDrawer {
public:
    // One distinct colour per font role. drawButton reads the text colour of the font it is handed
    // to tell which role's font the button chose.
    static constexpr Colour kNormal = rgb(1, 1, 1);
    static constexpr Colour kDisabled = rgb(2, 2, 2);
    static constexpr Colour kPushed = rgb(3, 3, 3);

    FaceRecorder()
    {
        m_settings[0].setTextColour(kNormal);
        m_settings[1].setTextColour(kDisabled);
        m_settings[2].setTextColour(kPushed);
    }
    struct Face {
        MouseState mouseState = MouseState::Normal;
        bool pushed = false;
        bool enabled = false;
        bool drawerFlag = false;
        bool fourthFlag = false;
        Colour fontColour = 0;
    };
    Face last;
    int drawn = 0;

    void drawButton(cairo_t*, const drawer::ButtonFace& face) override
    {
        ++drawn;
        last = {face.mouseState, face.pushed, face.enabled, face.drawerFlag, face.fourthFlag,
                face.font->getTextColour()};
    }
    // The role's numeric value indexes m_settings, so the roles must map to 0, 1 and 2 in the
    // order the constructor colours them: normal, disabled, pushed.
    const FontSetting& getSetting(FontRole role) const override { return m_settings[static_cast<std::size_t>(role)]; }
    const char* getClassName() const override { return "s_gui_testing_FaceRecorder"; }
    s::base::IObject* newInstance() const override { return new FaceRecorder(); }
    void recycle() override {}
    void reset() override {}

private:
    FontSetting m_settings[3];
};

struct HandOffCase {
    const char* name;
    std::function<void(Button&)> set;  // after the pointer is over the button
    MouseState mouseState;
    bool pushed;  // as shown
    bool enabled;
    bool fourthFlag;
    bool drawerFlag;
    Colour fontColour;
};

class ButtonHandOffTest : public ButtonTest, public ::testing::WithParamInterface<HandOffCase> {
protected:
    FaceRecorder recorder;  // outlives the windows
};

// Hovers first so the state is Hover, applies the case, then zeroes drawn and redraws. drawn above
// zero confirms the recorder, installed through setDrawer, did the drawing.
TEST_P(ButtonHandOffTest, TheDrawerIsGivenTheShownState)
{
    const HandOffCase& c = GetParam();
    Button* button = placeButton(makeButton("Go", 40, 20));
    button->setDrawer(&recorder, false);
    hover(*button, 3, 3);
    ASSERT_EQ(button->getMouseState(), MouseState::Hover);
    c.set(*button);
    recorder.drawn = 0;
    button->redraw();
    pump();
    ASSERT_GT(recorder.drawn, 0);
    EXPECT_EQ(recorder.last.mouseState, c.mouseState);
    EXPECT_EQ(recorder.last.pushed, c.pushed);
    EXPECT_EQ(recorder.last.enabled, c.enabled);
    EXPECT_EQ(recorder.last.fourthFlag, c.fourthFlag);
    EXPECT_EQ(recorder.last.drawerFlag, c.drawerFlag);
    EXPECT_EQ(recorder.last.fontColour, c.fontColour);
}

// A plain hovered button shows Hover with the drawer flag on, and Flat clears that flag. A two-way
// toggle whose fourth argument is true shows fourthFlag when pushed. An inverted toggle shows the
// opposite of its pushed state. A pushed one-way toggle reports Normal although hovered. A
// disabled button reports Normal and uses the disabled font even while pushed.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonHandOffTest,
    ::testing::Values(
        HandOffCase{"Hovered", [](Button&) {}, MouseState::Hover, false, true, false, true, FaceRecorder::kNormal},
        HandOffCase{"Flat", [](Button& b) { b.setDrawerFlag(false); }, MouseState::Hover, false, true, false, false,
                    FaceRecorder::kNormal},
        HandOffCase{"PushedTwoWay",
                    [](Button& b) {
                        b.setToggle(true, true, false, true);
                        b.setPushed(true);
                    },
                    MouseState::Hover, true, true, true, true, FaceRecorder::kPushed},
        HandOffCase{"InvertedShowsReleasedWhenPushed",
                    [](Button& b) {
                        b.setToggle(true, true, true, false);
                        b.setPushed(true);
                    },
                    MouseState::Hover, false, true, false, true, FaceRecorder::kNormal},
        HandOffCase{"InvertedShowsPushedWhenReleased", [](Button& b) { b.setToggle(true, true, true, false); },
                    MouseState::Hover,
                    true, true, false, true, FaceRecorder::kPushed},
        HandOffCase{"PushedOneWayShowsNoHover",
                    [](Button& b) {
                        b.setToggle(true, false, false, false);
                        b.setPushed(true);
                    },
                    MouseState::Normal, true, true, false, true, FaceRecorder::kPushed},
        HandOffCase{"DisabledEvenWhenPushed",
                    [](Button& b) {
                        b.setToggle(true, true, false, false);
                        b.setPushed(true);
                        b.setEnabled(false);
                    },
                    MouseState::Normal, true, false, false, true, FaceRecorder::kDisabled}),
    [](const auto& test) { return std::string(test.param.name); });

// Each font setter must reach the Normal, Disabled and Pushed fonts, while the getters read the
// Normal font. setBold(false) must also reach the Pushed font.
TEST_F(ButtonTest, FontSettersReachEveryStateAndGettersReadTheNormalFont)
{
    s::thread::PooledPtr<Button> button(makeButton("Go", 40, 20));
    button->setFontSizeCode(-104);
    button->setFace("Serif");
    button->setTextColour(rgb(10, 20, 30));
    button->setItalic(true);
    button->setUnderline(true);
    button->setStrikeOut(true);
    button->setWeight(600);
    button->setQuality(Font::kAntialiasedQuality);
    for (Button::FontRole role : {Button::FontRole::Normal, Button::FontRole::Disabled, Button::FontRole::Pushed}) {
        const Font& f = button->getFont(role);
        EXPECT_EQ(f.getSizeCode(), -104);
        EXPECT_EQ(f.getFace(), "Serif");
        EXPECT_EQ(f.getTextColour(), rgb(10, 20, 30));
        EXPECT_TRUE(f.isItalic());
        EXPECT_TRUE(f.isUnderline());
        EXPECT_TRUE(f.isStrikeOut());
        EXPECT_EQ(f.getWeight(), 600);
        EXPECT_EQ(f.getQuality(), Font::kAntialiasedQuality);
    }
    EXPECT_EQ(button->getFontSizeCode(), -104);
    EXPECT_EQ(button->getFace(), "Serif");
    EXPECT_EQ(button->getTextColour(), rgb(10, 20, 30));
    EXPECT_TRUE(button->isItalic());
    EXPECT_TRUE(button->isUnderline());
    EXPECT_TRUE(button->isStrikeOut());
    EXPECT_EQ(button->getWeight(), 600);
    EXPECT_TRUE(button->isBold()) << "600 counts as bold";
    EXPECT_EQ(button->getQuality(), Font::kAntialiasedQuality);
    button->setBold(false);
    EXPECT_FALSE(button->getFont(Button::FontRole::Pushed).isBold());
}

}  // namespace
