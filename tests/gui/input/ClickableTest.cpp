/*
 * Checks Clickable, which turns mouse, capture and timer messages into hover, press and click
 * states for the parts of a host, against CellHost, a host of three 10-pixel cells that records
 * every repaint, pointer hold and timer. The table-driven test sends each scenario's messages in
 * order to one host and, after each step, checks every cell's state, which cells were repainted,
 * whether the pointer is held and what the result reported. The two plain tests cover the
 * double-click-as-click option and auto-repeat, where Clickable starts and stops timers through
 * the host.
 */
#include "gui/input/Clickable.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace s::gui;
using namespace s::platform;

// The part index for "no part": clickPartAt answers it outside the cells, and Step uses it as the
// default for pressed and clicked.
constexpr int kNone = ClickTracker::kNone;
// One-letter state names keep each step's three cell states short in the table below.
constexpr MouseState N = MouseState::Normal;
constexpr MouseState H = MouseState::Hover;
constexpr MouseState P = MouseState::Pressed;

// Three clickable cells side by side, 10 pixels each (a header of three columns). Letting go of
// the pointer answers with WM_CAPTURECHANGED at once, as a window does.
class CellHost final : public IClickHost {
public:
    Clickable clicks{*this};
    bool holds = false;
    std::vector<int> repainted;
    std::map<std::uintptr_t, int> timers;

    // Parts are x / 10 inside the 30 by 10 strip, so (15, 5) is part 1, while (30, 5) and kOff
    // (50, 5) are outside and give kNone.
    int clickPartAt(Point p) const override
    {
        return p.x >= 0 && p.x < 30 && p.y >= 0 && p.y < 10 ? p.x / 10 : kNone;
    }
    void clickPartChanged(int part) override { repainted.push_back(part); }
    bool holdsPointer() const override { return holds; }
    // Only a change from held to not held sends WM_CAPTURECHANGED, and it does so inside this
    // call, so Clickable handles its capture loss nested within the message that let go; holding
    // again or releasing twice sends nothing.
    void holdPointer(bool hold) override
    {
        const bool held = holds;
        holds = hold;
        if (held && !hold)
            clicks.handle(WM_CAPTURECHANGED, 0, 0);
    }
    // Every start succeeds, and the map holds each running timer's period under its id, so tests
    // can compare the exact set of timers.
    bool startClickTimer(std::uintptr_t id, int periodMs) override
    {
        timers[id] = periodMs;
        return true;
    }
    void stopClickTimer(std::uintptr_t id) override { timers.erase(id); }
};

// One message of a scenario and what must hold after it; pressed, clicked and cancelled may be
// left out and then expect nothing reported.
struct Step {
    const char* what;
    unsigned code;
    Point at;
    std::array<MouseState, 3> states;  // of the three cells afterwards
    bool holds;                        // the pointer is held afterwards
    int pressed = kNone;
    int clicked = kNone;
    bool cancelled = false;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// kOff lies right of the 30-pixel strip; kCell0 and kCell1 are the middles of parts 0 and 1.
constexpr Point kOff{50, 5};
constexpr Point kCell0{5, 5};
constexpr Point kCell1{15, 5};

// Steps list, in order, their name, message, point, the three states, hold, pressed, clicked and
// cancelled; the point of the WM_CAPTURECHANGED step is not sent as anything meaningful.
const Scenario kScenarios[] = {
    {"EnterPressLeaveReenterReleaseInside",
     {{"enter", WM_MOUSEMOVE, kCell0, {H, N, N}, true},
      {"press", WM_LBUTTONDOWN, kCell0, {P, N, N}, true, 0},
      {"leave while pressed", WM_MOUSEMOVE, kOff, {N, N, N}, true},
      {"re-enter", WM_MOUSEMOVE, kCell0, {P, N, N}, true},
      {"release inside", WM_LBUTTONUP, kCell0, {H, N, N}, true, kNone, 0},
      {"leave", WM_MOUSEMOVE, kOff, {N, N, N}, false}}},
    {"ReleaseOutsideClicksNothing",
     {{"enter", WM_MOUSEMOVE, kCell0, {H, N, N}, true},
      {"press", WM_LBUTTONDOWN, kCell0, {P, N, N}, true, 0},
      {"leave while pressed", WM_MOUSEMOVE, kOff, {N, N, N}, true},
      {"release outside", WM_LBUTTONUP, kOff, {N, N, N}, false}}},
    {"ReleaseOnAnotherPartClicksNothing",
     {{"enter", WM_MOUSEMOVE, kCell0, {H, N, N}, true},
      {"press", WM_LBUTTONDOWN, kCell0, {P, N, N}, true, 0},
      {"onto the next part", WM_MOUSEMOVE, kCell1, {N, N, N}, true},
      {"release there", WM_LBUTTONUP, kCell1, {N, H, N}, true},
      {"leave", WM_MOUSEMOVE, kOff, {N, N, N}, false}}},
    {"HoverPassesFromPartToPart",
     {{"enter", WM_MOUSEMOVE, kCell0, {H, N, N}, true},
      {"next part", WM_MOUSEMOVE, kCell1, {N, H, N}, true},
      {"last part", WM_MOUSEMOVE, {25, 5}, {N, N, H}, true},
      {"leave", WM_MOUSEMOVE, kOff, {N, N, N}, false}}},
    {"CaptureLostResetsEveryState",
     {{"enter", WM_MOUSEMOVE, kCell1, {N, H, N}, true},
      {"press", WM_LBUTTONDOWN, kCell1, {N, P, N}, true, 1},
      {"capture lost", WM_CAPTURECHANGED, {}, {N, N, N}, false, kNone, kNone, true},
      {"release inside clicks nothing", WM_LBUTTONUP, kCell1, {N, H, N}, true}}},
    {"PressOutsideEveryPartHoldsNothing",
     {{"press outside", WM_LBUTTONDOWN, kOff, {N, N, N}, false},
      {"release inside", WM_LBUTTONUP, kCell0, {H, N, N}, true}}},
    {"ASecondPressIsAPress",
     {{"press", WM_LBUTTONDOWN, kCell0, {P, N, N}, true, 0},
      {"release", WM_LBUTTONUP, kCell0, {H, N, N}, true, kNone, 0},
      {"double click", WM_LBUTTONDBLCLK, kCell0, {P, N, N}, true, 0},
      {"release", WM_LBUTTONUP, kCell0, {H, N, N}, true, kNone, 0}}},
};

class ClickableTableTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(ClickableTableTest, EachStepShowsItsStates)
{
    CellHost host;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.what);
        host.repainted.clear();
        // The states before the step decide which parts must have been repainted: exactly once if
        // the step changes a part's state, never if it leaves it as it was.
        const std::array<MouseState, 3> before{host.clicks.stateOf(0), host.clicks.stateOf(1), host.clicks.stateOf(2)};
        const Clicks clicks = host.clicks.handle(step.code, 0, makeLParam(step.at.x, step.at.y));
        EXPECT_TRUE(clicks.taken);
        for (int part = 0; part < 3; ++part) {
            EXPECT_EQ(host.clicks.stateOf(part), step.states[static_cast<std::size_t>(part)]) << "part " << part;
            const bool changed = before[static_cast<std::size_t>(part)] != step.states[static_cast<std::size_t>(part)];
            const auto times = std::count(host.repainted.begin(), host.repainted.end(), part);
            EXPECT_EQ(times, changed ? 1 : 0) << "repaints of part " << part;
        }
        EXPECT_EQ(host.holds, step.holds);
        EXPECT_EQ(clicks.pressed, step.pressed);
        EXPECT_EQ(clicks.clicked, step.clicked);
        EXPECT_EQ(clicks.cancelled, step.cancelled);
    }
}

// The scenario's own name becomes the test's name, so names must stay unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, ClickableTableTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& test) { return std::string(test.param.name); });

// With the option on, the second press of a double click reports pressed and clicked on part 0
// together and leaves the part hovered, so the following release has nothing left to click.
TEST(ClickableTest, ADoubleClickCanBeAPressAndAClickAtOnce)
{
    CellHost host;
    host.clicks.setDoubleClickIsClick(true);
    host.clicks.handle(WM_LBUTTONDOWN, 0, makeLParam(kCell0.x, kCell0.y));
    host.clicks.handle(WM_LBUTTONUP, 0, makeLParam(kCell0.x, kCell0.y));
    const Clicks second = host.clicks.handle(WM_LBUTTONDBLCLK, 0, makeLParam(kCell0.x, kCell0.y));
    EXPECT_TRUE(second.doubleClick);
    EXPECT_EQ(second.pressed, 0);
    EXPECT_EQ(second.clicked, 0);
    EXPECT_EQ(host.clicks.stateOf(0), H) << "hovered, not held";
    EXPECT_EQ(host.clicks.handle(WM_LBUTTONUP, 0, makeLParam(kCell0.x, kCell0.y)).clicked, kNone)
        << "the release after it clicks nothing";
}

// The press starts a 500 ms delay timer, whose first tick reports a repeat and swaps it for a 100
// ms repeat timer; ticks keep naming the pressed part as repeated and report the part now under
// the pointer separately.
TEST(ClickableTest, AutoRepeatTicksWhileThePartIsHeldAndFollowsThePartUnderThePointer)
{
    CellHost host;
    host.clicks.setAutoRepeat(true);
    // Before any press there is no repeat, so a tick of the repeat delay id is not claimed.
    EXPECT_FALSE(host.clicks.handle(WM_TIMER, Clickable::kRepeatDelayTimer, 0).taken) << "no repeat runs";
    host.clicks.handle(WM_LBUTTONDOWN, 0, makeLParam(kCell0.x, kCell0.y));
    EXPECT_EQ(host.timers, (std::map<std::uintptr_t, int>{{Clickable::kRepeatDelayTimer, 500}}));

    Clicks tick = host.clicks.handle(WM_TIMER, Clickable::kRepeatDelayTimer, 0);
    EXPECT_EQ(tick.repeated, 0);
    EXPECT_EQ(tick.under, 0);
    EXPECT_EQ(host.timers, (std::map<std::uintptr_t, int>{{Clickable::kRepeatTimer, 100}}));

    // Held, but the pointer is over another part now: the tick says so, the owner decides.
    host.clicks.handle(WM_MOUSEMOVE, 0, makeLParam(kCell1.x, kCell1.y));
    tick = host.clicks.handle(WM_TIMER, Clickable::kRepeatTimer, 0);
    EXPECT_EQ(tick.repeated, 0);
    EXPECT_EQ(tick.under, 1);
    EXPECT_EQ(host.clicks.stateOf(0), N);

    // A timer id Clickable did not start is left to the host.
    EXPECT_FALSE(host.clicks.handle(WM_TIMER, 12345, 0).taken) << "another timer of the host";
    host.clicks.handle(WM_LBUTTONUP, 0, makeLParam(kCell1.x, kCell1.y));
    EXPECT_TRUE(host.timers.empty()) << "the release stops the repeats";

    host.clicks.handle(WM_LBUTTONDOWN, 0, makeLParam(kCell0.x, kCell0.y));
    host.clicks.cancel();
    EXPECT_TRUE(host.timers.empty()) << "so does a cancel";
    EXPECT_FALSE(host.holds);
    EXPECT_EQ(host.clicks.stateOf(0), N);
}

}  // namespace
