/*
 * Tests the toolkit's Window on a headless desktop: layout of children and status bar, client edge
 * and skin frames, localized titles, pointer hit testing and wheel routing, painting order, size
 * clamping, and how components detach when the native frame goes away and reattach with the next
 * one. The fixture opens windows through HeadlessDesk, pumps the display so that resizes and
 * repaints take effect, and reads back pixels and the router's last hit. Tests that take a Window
 * from the pool create it themselves and recycle it at the end. A parameterised suite feeds
 * messages straight into windowProc and checks which of them send a click activation.
 */
#include "RecordingProc.h"
#include "ToolkitTesting.h"
#include "gui/component/Box.h"
#include "gui/component/LayoutManagers.h"
#include "gui/component/PrivateMessages.h"
#include "gui/skin/ThinWindow.h"
#include "gui/text/TextEngine.h"
#include "gui/widgets/Label.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::BandDrawer;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::gui::testing::RecordedBox;
using s::gui::testing::Sized;
using s::platform::LResult;
using s::platform::Point;
using s::platform::Rect;
using s::platform::WParam;
using s::platform::testing::RecordingProc;
namespace hl = s::platform::headless;

// Adds two helpers to HeadlessDesk, whose openWindow, makeBox, pump, click, hover and pixel the
// tests call.
class WindowTest : public HeadlessDesk {
protected:
    // The hit code a window answers at a point of its client area.
    static LResult hitAt(Window& window, int x, int y)
    {
        // WM_NCHITTEST carries screen coordinates, so the window's own position is added to the
        // client point. The call also records the component it hit in the router's lastHit, which
        // tests read right after it.
        return window.getNativeWindow()->send(s::platform::WM_NCHITTEST, 0,
                                              s::platform::makeLParam(window.getX() + x, window.getY() + y));
    }

    // A 200 × 100 window at (0, 0) without client edge, in the colour 0A141E, holding a full-size
    // row; the row is returned.
    Box* openRow()
    {
        Window* window = openWindow(Rect::fromSize(0, 0, 200, 100));
        window->setClientEdge(false);
        // pixel() reads 10, 20, 30 back as 0x0A141E, the value tests expect wherever only the
        // window shows.
        window->setBackgroundColor(10, 20, 30, false);
        // The row starts at the client origin. A first child with fixed width 50 therefore covers
        // client x 0 to 49, the column the tests probe at x 25.
        Box* row = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kHorizontal);
        window->add(row);
        return row;
    }

    // Outlives the windows, which the fixture gives back after the test.
    BandDrawer band{rgb(0, 0, 200), 30};
};

TEST_F(WindowTest, ChildrenFillTheClientAreaAndTheStatusBarDocksBelowThem)
{
    Window* window = openWindow(Rect::fromSize(50, 60, 300, 200));
    window->setClientEdge(false);
    // The 4, 4 arguments take 8 of the box's 300 columns, which leaves an inner width of 292.
    Box* root = makeBox(100, 100, 0, 0, -1, -1, 4, 4, layout::kVertical);
    Box* bar = s::thread::take<Box>();
    bar->setFixedHeight(16, false);
    bar->setPercentWidth(100, false);
    window->add(root);
    // The bar docks under the children at y = 200 - 16 = 184, while the root still reports the
    // full 300 × 200.
    window->setStatusBar(bar);
    EXPECT_EQ(root->getWindow(), window);
    EXPECT_EQ(Rect::fromSize(root->getX(), root->getY(), root->getWidth(), root->getHeight()),
              Rect::fromSize(0, 0, 300, 200));
    EXPECT_EQ(root->getInnerWidth(), 292);
    EXPECT_EQ(Rect::fromSize(bar->getX(), bar->getY(), bar->getWidth(), bar->getHeight()),
              Rect::fromSize(0, 184, 300, 16));

    // A resize from the desktop lays everything out again.
    window->getNativeWindow()->setBounds(Rect::fromSize(50, 60, 420, 250));
    // The new bounds reach the window only through the desktop's messages, so nothing changes
    // until pump(). The bar then moves to 250 - 16 = 234, which is 294 on screen with the window's
    // y of 60.
    pump();
    EXPECT_EQ(window->getWidth(), 420);
    EXPECT_EQ(root->getWidth(), 420);
    EXPECT_EQ(bar->getY(), 234);
    EXPECT_EQ(bar->getScreenY(), 60 + 234);
}

TEST_F(WindowTest, TheClientEdgeInsetsAnUnskinnedWindow)
{
    Window* window = openWindow(Rect::fromSize(0, 0, 200, 100));
    Box* root = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    window->add(root);
    EXPECT_TRUE(window->hasClientEdge());
    // The client edge takes 2 pixels on each side, giving origin 2 and width 200 - 2 × 2 = 196.
    EXPECT_EQ(root->getOriginX(), 2);
    EXPECT_EQ(root->getWidth(), 196);
    window->setClientEdge(false);
    EXPECT_EQ(root->getOriginX(), 0);
    EXPECT_EQ(root->getWidth(), 200);

    s::thread::PooledPtr<drawer::Skinner> skinner(drawer::skin::makeSkinner());
    skinner->selectSkin("White");
    // The edge is switched back on before the skinner is set, so the zero origin checked below
    // comes from the skin alone.
    window->setClientEdge(true);
    window->setSkinner(skinner.get());
    EXPECT_EQ(root->getOriginX(), 0) << "a skinned window draws its own frame instead";
    window->setResizable(false);
    EXPECT_FALSE(window->isResizable());
    // The frame's own answer: a double click on the caption maximises only a resizable window.
    s::platform::NativeWindow* frame = window->getNativeWindow();
    // HTCAPTION in wParam marks the double click as landing on the caption.
    frame->send(s::platform::WM_NCLBUTTONDBLCLK, s::platform::HTCAPTION, 0);
    EXPECT_FALSE(frame->isMaximized());
    window->setResizable(true);
    frame->send(s::platform::WM_NCLBUTTONDBLCLK, s::platform::HTCAPTION, 0);
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(WindowTest, TheTitleFollowsTheLanguage)
{
    auto localizer = s::gui::testing::makeLocalizer({{"eng", "English", {{500000, "Ostrel"}, {500010, "1.11"}}},
                                                     {"deu", "German", {{500000, "Ostrel DE"}, {500010, "1.11a"}}}});
    Window* window = openWindow();
    EventLog languages;
    window->addLanguageListener(&languages);
    // The title id is set before any localizer is bound; binding resolves it at once, as the next
    // check shows.
    window->setTitleTextId(500000);
    window->bindLocalizer(localizer.get());
    EXPECT_EQ(window->getNativeWindow()->title(), "Ostrel");
    // A version id appends " v" and the version text to the title.
    window->setVersionTextId(500010);
    EXPECT_EQ(window->getNativeWindow()->title(), "Ostrel v1.11");
    // Switching language rewrites the title and sends kLanguageChanged to the listener once. The
    // three-letter code deu is reported as the two-letter de.
    localizer->selectLanguageByName("German");
    EXPECT_EQ(window->getNativeWindow()->title(), "Ostrel DE v1.11a");
    EXPECT_EQ(languages.codes(), std::vector<int>{Window::kLanguageChanged});
    EXPECT_EQ(s::gui::text::userInterfaceLanguage(), "de");
    localizer->selectLanguageByName("English");
    EXPECT_EQ(s::gui::text::userInterfaceLanguage(), "en");
}

TEST_F(WindowTest, TransparentComponentsLetThePointerThroughAndOthersTakeIt)
{
    Window* window = openWindow(Rect::fromSize(0, 0, 300, 200));
    window->setClientEdge(false);
    Box* root = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kHorizontal);
    Box* clickable = s::thread::take<Box>();
    clickable->setFixedWidth(100, false);
    clickable->setPercentHeight(100, false);
    // A Sized takes the pointer only when opaque. passer keeps its default and lets the pointer
    // through.
    auto* taker = new Sized(50, 50, 50, 50);
    taker->opaque = true;
    auto* passer = new Sized(50, 50, 50, 50);
    EventLog clicks;
    clickable->addClickListener(&clicks);
    // In the horizontal row, clickable covers x 0 to 99, taker 100 to 149 and passer 150 to 199.
    // The rest, 200 to 299, is bare root.
    root->add(clickable);
    root->add(taker);
    root->add(passer);
    window->add(root);

    const Point origin{window->getX(), window->getY()};
    const auto hitAt = [&](int x, int y) {
        return window->getNativeWindow()->send(s::platform::WM_NCHITTEST, 0, s::platform::makeLParam(origin.x + x, origin.y + y));
    };
    EXPECT_EQ(hitAt(120, 20), s::platform::HTCLIENT);
    EXPECT_EQ(window->router().lastHit(), taker);
    EXPECT_EQ(hitAt(170, 20), s::platform::HTCLIENT);
    EXPECT_EQ(window->router().lastHit(), nullptr) << "nothing takes it: the window itself";
    // With easy drag, client points that no component takes answer HTCAPTION, so the window can be
    // dragged by them.
    window->setEasyDrag(true);
    EXPECT_EQ(hitAt(170, 20), s::platform::HTCAPTION);
    EXPECT_EQ(hitAt(250, 150), s::platform::HTCAPTION) << "the root box is transparent too";

    // Clicks reach the clickable box's listener and the taker's own message list; the taker must
    // have recorded both button messages.
    click(*clickable, 10, 10);
    EXPECT_EQ(clicks.codes(), std::vector<int>{Box::kClicked});
    click(*taker, 5, 5);
    EXPECT_NE(std::find(taker->messages.begin(), taker->messages.end(), s::platform::WM_LBUTTONDOWN), taker->messages.end());
    EXPECT_NE(std::find(taker->messages.begin(), taker->messages.end(), s::platform::WM_LBUTTONUP), taker->messages.end());

    // A disabled taker is skipped by the hit test. With easy drag still on, its area then answers
    // as caption.
    taker->setEnabled(false);
    EXPECT_EQ(hitAt(120, 20), s::platform::HTCAPTION) << "a disabled component takes nothing";
}

TEST_F(WindowTest, TheWheelGoesToTheContainerUnderThePointer)
{
    Window* window = openWindow(Rect::fromSize(0, 0, 300, 200));
    Box* root = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kHorizontal);
    Box* left = makeBox(50, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    Box* right = makeBox(50, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    EventLog wheel;
    right->addWheelListener(&wheel);
    root->add(left);
    root->add(right);
    window->add(root);

    // Wheel turns are queued at screen points and delivered only by pump(). Two land on the right
    // box and one on the left box.
    hl::turnWheel(*display, 1, {right->getScreenX() + 10, right->getScreenY() + 10});
    hl::turnWheel(*display, -1, {right->getScreenX() + 10, right->getScreenY() + 10});
    hl::turnWheel(*display, 1, {left->getScreenX() + 10, left->getScreenY() + 10});
    pump();
    EXPECT_EQ(wheel.codes(), (std::vector<int>{Box::kWheelTurned, Box::kWheelTurned})) << "the left box has no listener";
    // -3 follows the right box's last turn of -1, not the sum of its two turns, which would be 0.
    EXPECT_EQ(right->getWheelLines(), -3);
}

TEST_F(WindowTest, BoxesPaintFillDrawerAndHoverInOrder)
{
    Box* root = openRow();
    Window* window = root->getWindow();
    // Both columns are 50 wide: the transparent one covers x 0 to 49 and the coloured one x 50 to
    // 99.
    Box* transparent = makeBox(-1, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    transparent->setFixedWidth(50, false);
    Box* coloured = makeBox(-1, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    coloured->setFixedWidth(50, false);
    coloured->setBackgroundColor(200, 0, 0, false);
    coloured->setHoverColor(0, 200, 0);
    // Made hit-opaque, so the pointer resting on it makes it the hovered box.
    coloured->setHitTransparent(false);
    // Its drawer paints a band over the top 30 rows; its child covers the top-left 20 × 20.
    coloured->setBackgroundDrawer(&band, false);
    Box* child = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
    child->setFixedWidth(20, false);
    child->setFixedHeight(20, false);
    child->setBackgroundColor(200, 200, 0, false);
    coloured->add(child);
    root->add(transparent);
    root->add(coloured);
    pump();
    // The probes: (25, 50) lies in the transparent column, (75, 50) in the coloured one below the
    // 30-row band, (85, 10) in the band beside the child, and (60, 10) on the child, which spans x
    // 50 to 69.
    EXPECT_EQ(pixel(*window, 25, 50), 0x0A141Eu) << "a transparent box shows its parent";
    EXPECT_EQ(pixel(*window, 75, 50), 0xC80000u);
    EXPECT_EQ(pixel(*window, 85, 10), 0x0000C8u) << "the drawer paints over the fill";
    EXPECT_EQ(pixel(*window, 60, 10), 0xC8C800u) << "the child over both";

    // Hovering swaps the fill for the hover colour, and moving to another box swaps it back. The
    // band is drawn on top either way.
    hover(*coloured, 10, 10);
    EXPECT_TRUE(coloured->isHovering());
    EXPECT_EQ(pixel(*window, 75, 50), 0x00C800u);
    EXPECT_EQ(pixel(*window, 85, 10), 0x0000C8u) << "the drawer paints over the hover colour";
    hover(*transparent, 10, 10);
    EXPECT_FALSE(coloured->isHovering());
    EXPECT_EQ(pixel(*window, 75, 50), 0xC80000u);

    // A painting listener draws first and may leave the box's own fill out.
    struct Painter final : s::gui::events::IEventListener {
        Box* box = nullptr;
        int onEvent(s::base::IObject*, int) override
        {
            // getPaintDC is the box's surface for this pass. Painting all of it blue covers the
            // fill and band areas, and suppressDefaultPaint keeps them from being drawn over it.
            cairo_t* cr = box->getPaintDC();
            cairo_set_source_rgb(cr, 0, 0, 1);
            cairo_paint(cr);
            box->suppressDefaultPaint();
            return 0;
        }
    } painter;
    painter.box = coloured;
    coloured->addPaintListener(&painter);
    // redraw() and pump() make the box paint again, now with the listener in place.
    coloured->redraw();
    pump();
    EXPECT_EQ(pixel(*window, 75, 50), 0x0000FFu);
    EXPECT_EQ(pixel(*window, 85, 10), 0x0000FFu) << "the drawer is left out with the fill";
    EXPECT_EQ(pixel(*window, 60, 10), 0xC8C800u) << "the children are not";
}

TEST_F(WindowTest, WindowsOfBadSizesStaySane)
{
    // The window starts off screen and is larger than the screen, and its size is kept as given.
    Window* huge = openWindow(Rect::fromSize(-200, -200, 5000, 4000));
    EXPECT_EQ(huge->getNativeWindow()->bounds().width(), 5000) << "larger than the screen is allowed";
    Box* root = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    huge->add(root);
    pump();
    // This is 4000 less the 2-pixel client edge on each side.
    EXPECT_EQ(root->getHeight(), 3996);
    // Beyond kMaxSide the size is clamped on both the frame and the layout, with the root again 4
    // narrower.
    huge->setSize(1'000'000, 1'000'000);
    EXPECT_EQ(huge->getNativeWindow()->bounds().width(), Window::kMaxSide);
    EXPECT_EQ(root->getWidth(), Window::kMaxSide - 4);
    huge->setSize(800, 600);
    pump();

    Window* empty = openWindow(Rect::fromSize(0, 0, 100, 100));
    empty->add(makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical));
    // Zero and negative sizes must lay out without failing; a negative size comes out as 0 for
    // both outer and inner width.
    empty->setSize(0, 0);
    pump();
    empty->setSize(-50, -50);
    pump();
    EXPECT_EQ(empty->getWidth(), 0);
    EXPECT_EQ(empty->getInnerWidth(), 0);
}

TEST_F(WindowTest, ComponentsLeaveTheirWindowWithItsFrame)
{
    Window* window = openWindow();
    Box* root = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    auto* child = new Sized(10, 10, 10, 10);
    root->add(child);
    window->add(root);
    // Enrolment with the router follows from joining a window, even through a parent box.
    EXPECT_TRUE(window->router().isEnrolled(child));
    // kDefaultClose destroys the native frame. The Window object stays and is still used by the
    // checks after it.
    window->getNativeWindow()->send(msg::kDefaultClose);
    EXPECT_EQ(window->getNativeWindow(), nullptr);
    EXPECT_EQ(child->getWindow(), nullptr);
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(root->getParent(), window) << "children stay where they were";
}

TEST_F(WindowTest, ASkinChosenOnAnotherThreadIsTakenOnTheWindowsThread)
{
    s::thread::PooledPtr<drawer::Skinner> skinner(drawer::skin::makeSkinner());
    skinner->selectSkin("Black Black II");
    Window* window = s::thread::take<Window>();
    window->setBounds(0, 0, 200, 100);
    window->setSkinner(skinner.get());
    ASSERT_TRUE(window->create({&system, nullptr, nullptr}));
    window->show(s::platform::SW_SHOW);
    // The skin changes after the frame exists, and it changes from the test's thread rather than
    // the window's thread.
    skinner->selectSkin("Ivory");
    Colour background = 0;
    // runOnThread must have finished by the next line, which reads background.
    window->runOnThread([&] { background = window->getWindowDrawer().getBackgroundColour(); });
    EXPECT_EQ(background, fromRgbHex(0xF2F0E6));
    // A window taken from the pool and created by hand is given back with recycle().
    window->recycle();
}

TEST_F(WindowTest, TheDestroyMessageTakesOnlyTheComponentsPlaceInTheWindow)
{
    Box* root = openRow();
    Window* window = root->getWindow();
    Box* leaving = makeBox(-1, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    leaving->setFixedWidth(50, false);
    leaving->setBackgroundColor(200, 0, 0, false);
    leaving->setHitTransparent(false);
    auto* inner = new Sized(10, 10, 10, 10);
    leaving->add(inner);
    root->add(leaving);
    pump();
    ASSERT_EQ(pixel(*window, 25, 50), 0xC80000u);
    // Before removal, leaving is hit-opaque, so a hit at its centre names it.
    hitAt(*window, 25, 50);
    ASSERT_EQ(window->router().lastHit(), leaving);

    // kDestroyView detaches the box and its inner component from the window while the tree is
    // kept. Painting and hit testing then skip it.
    leaving->sendMessage(msg::kDestroyView);
    pump();
    EXPECT_EQ(leaving->getWindow(), nullptr);
    EXPECT_EQ(inner->getWindow(), nullptr);
    EXPECT_EQ(leaving->getParent(), root) << "it stays where it is";
    EXPECT_EQ(root->getChildCount(), 1);
    EXPECT_EQ(pixel(*window, 25, 50), 0x0A141Eu) << "no longer painted";
    hitAt(*window, 25, 50);
    EXPECT_EQ(window->router().lastHit(), nullptr) << "no longer hit";

    // Setting the same parent again attaches the box, children included, to the window once more.
    leaving->setParent(root);
    pump();
    EXPECT_EQ(inner->getWindow(), window);
    EXPECT_EQ(pixel(*window, 25, 50), 0xC80000u) << "attached again to its parent";

    // The box is detached again and then moved under a new box. Adding it to other takes it out of
    // root, and joining other reattaches it to the window.
    leaving->sendMessage(msg::kDestroyView);
    Box* other = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
    root->add(other);
    other->add(leaving);
    EXPECT_EQ(root->getChildCount(), 1) << "moved, not listed twice";
    EXPECT_EQ(other->getChild(0), leaving);
    EXPECT_EQ(leaving->getWindow(), window);
}

TEST_F(WindowTest, TheStatusBarLeavesWithTheFrameAndComesBackWithTheNext)
{
    // The bar is set before any frame exists and is attached when create() builds one.
    Window* window = s::thread::take<Window>();
    window->setBounds(0, 0, 200, 80);
    Box* bar = s::thread::take<Box>();
    bar->setFixedHeight(16, false);
    Label* label = makeLabel("ready", false, 0);
    bar->add(label);
    window->setStatusBar(bar);
    ASSERT_TRUE(window->create({&system, nullptr, nullptr}));
    EXPECT_NE(label->getWindow(), nullptr);

    // Sending by window id and then waiting lets the frame's own thread close it before the checks
    // run.
    s::platform::sendMessage(window->getWindowId(), msg::kDefaultClose);
    window->waitUntilFrameDestroyed();
    EXPECT_EQ(bar->getWindow(), nullptr);
    EXPECT_EQ(label->getWindow(), nullptr);
    EXPECT_EQ(bar->getParent(), window) << "still the window's bar";

    ASSERT_TRUE(window->create({&system, nullptr, nullptr}));
    // setText is called from the test's thread after the second create(). The text and window read
    // on the window's thread show that it arrived.
    EXPECT_TRUE(label->setText("again", true)) << "carried to the new frame's thread";
    std::string shown;
    Window* labelWindow = nullptr;
    window->runOnThread([&] {
        shown = label->getText();
        labelWindow = label->getWindow();
    });
    EXPECT_EQ(shown, "again");
    EXPECT_EQ(labelWindow, window);
    window->recycle();
}

TEST_F(WindowTest, WorkForAFrameWhoseLoopEndedIsNeverDoneBesideItsThread)
{
    // A window of the frame's that takes its time to go: the display's end is slow.
    RecordingProc slow;
    // Only WM_DESTROY is slowed, by 300 ms; the handler answers no message itself.
    slow.handler = [](s::platform::NativeWindow&, unsigned code, WParam, s::platform::LParam) -> std::optional<LResult> {
        if (code == s::platform::WM_DESTROY)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return std::nullopt;
    };
    Window* window = s::thread::take<Window>();
    window->setBounds(0, 0, 200, 100);
    ASSERT_TRUE(window->create({&system, nullptr, nullptr}));
    std::thread::id frameThread;
    // The loop ends as when the display goes away; the thread then closes the display and the
    // frames with it.
    window->runOnThread([&] {
        frameThread = std::this_thread::get_id();
        s::platform::WindowParams owned;
        // Owned by the window's frame, so the slow window goes when the frames are closed.
        owned.owner = window->getWindowId();
        s::platform::currentDisplay()->createWindow(owned, &slow);
        s::platform::currentDisplay()->postQuit(1);
    });
    bool beside = false;
    // This work is queued after the quit. If it runs while the frame still exists, it must run on
    // the frame's thread; otherwise beside becomes true.
    window->runOnThread(
        [&] { beside = std::this_thread::get_id() != frameThread && window->getNativeWindow() != nullptr; });
    EXPECT_FALSE(beside) << "the work ran on another thread while the frame was there";
    window->waitUntilFrameDestroyed();
    // Once the frame is gone, the window id reads 0.
    EXPECT_EQ(window->getWindowId(), 0u);
    window->recycle();
}

TEST_F(WindowTest, AChildMadeTheStatusBarLeavesTheChildren)
{
    RecordedBox bar;
    bar.setFixedHeight(16, false);
    Window* window = s::thread::take<Window>();
    window->setBounds(0, 0, 200, 100);
    // createIn places the frame on the fixture's display.
    ASSERT_TRUE(window->createIn(*display));
    window->setClientEdge(false);
    // The bar starts as an ordinary child. Making it the status bar takes it out of the children
    // but keeps the window as its parent.
    window->add(&bar);
    window->setStatusBar(&bar);
    EXPECT_EQ(window->getChildCount(), 0);
    EXPECT_EQ(window->getStatusBar(), &bar);
    EXPECT_EQ(bar.getParent(), window);
    EXPECT_EQ(bar.getY(), 84) << "docked at the bottom";
    window->recycle();
    EXPECT_EQ(bar.recycled, 1) << "given back once";
}

TEST_F(WindowTest, EachLayoutReportsTheWindowsContentAfresh)
{
    Window* window = openWindow(Rect::fromSize(0, 0, 300, 200));
    window->setClientEdge(false);
    auto* child = new Sized(100, 50, 100, 50);
    window->add(child);
    // With no edge, the minimum size is the child's: 100 × 50.
    EXPECT_EQ(window->getMinWidth(), 100);
    EXPECT_EQ(window->getMinHeight(), 50);
    window->remove(child, true);
    // relayout() measures again, and an empty window reports 0 × 0.
    window->relayout();
    EXPECT_EQ(window->getMinWidth(), 0) << "no children, no content";
    EXPECT_EQ(window->getMinHeight(), 0);

    window->add(new Sized(80, 40, 80, 40));
    EXPECT_EQ(window->getMinWidth(), 80);
    // Switching to the shared vertical manager drops the earlier measurement of 80.
    window->setLayoutManager(&layout::Vertical::shared());
    EXPECT_EQ(window->getMinWidth(), 0) << "a manager keeps no sizes";
    window->setClientEdge(true);
    // With the client edge on, the minimum width is 2 pixels per side.
    EXPECT_EQ(window->getMinWidth(), 4) << "the edges";
}

// Each case holds one message for windowProc, the client point it carries, and whether a click
// activation is expected.
struct ActivationCase {
    const char* name;
    unsigned code;
    Point point;
    bool activates;
};

class WindowActivationTest : public WindowTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(WindowActivationTest, APressOnTheWindowItselfOrAMenuActivatesItByClick)
{
    const ActivationCase& c = GetParam();
    Window* window = openWindow(Rect::fromSize(0, 0, 200, 100));
    window->setClientEdge(false);
    Box* root = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kHorizontal);
    auto* taker = new Sized(50, 50, 50, 50);
    taker->opaque = true;
    root->add(taker);
    window->add(root);
    pump();
    // A hit test at the same point sets the router's last hit before the message is handled.
    hitAt(*window, c.point.x, c.point.y);

    // The window's procedure runs for a stand-in frame, which records what it is sent.
    RecordingProc recorder({s::platform::WM_ACTIVATE});
    s::platform::WindowParams params;
    s::platform::NativeWindow* standIn = display->createWindow(params, &recorder);
    ASSERT_NE(standIn, nullptr);
    // windowProc is called directly with this frame as target, so any activation it sends is
    // recorded.
    window->windowProc(*standIn, c.code, 0, s::platform::makeLParam(c.point.x, c.point.y));
    std::vector<WParam> activations;
    for (const s::platform::testing::Recorded& r : recorder.log())
        activations.push_back(r.wParam);
    EXPECT_EQ(activations,
              c.activates ? std::vector<WParam>{static_cast<WParam>(s::platform::WA_CLICKACTIVE)} : std::vector<WParam>{});
    standIn->destroy();
}

// Only a menu being set up, or a left press on bare window at (150, 50), activates. A press on the
// taker at (25, 25), a release or a right press does not.
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowActivationTest,
    ::testing::Values(ActivationCase{"InitMenu", s::platform::WM_INITMENU, {150, 50}, true},
                      ActivationCase{"LeftPressOnTheWindow", s::platform::WM_LBUTTONDOWN, {150, 50}, true},
                      ActivationCase{"LeftPressOnAComponent", s::platform::WM_LBUTTONDOWN, {25, 25}, false},
                      ActivationCase{"LeftRelease", s::platform::WM_LBUTTONUP, {150, 50}, false},
                      ActivationCase{"RightPress", s::platform::WM_RBUTTONDOWN, {150, 50}, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
