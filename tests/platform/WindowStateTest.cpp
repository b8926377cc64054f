/*
 * Tests drive a window on the headless window system through show, setBounds, simulated pointer
 * input, invalidation and destroy, then check the state it reports together with the messages its
 * procedure received. Each test starts from the fixture's display and one 300 by 200 window at
 * (100, 100), created with proc, which records only the codes listed for it. A test sets
 * proc.handler to answer chosen messages, and returning std::nullopt leaves a message to the
 * default handling. The tests call hl::pump before checking what pointer input, posted messages
 * and paints produced.
 */
#include "RecordingProc.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace {

using namespace s::platform;
using s::platform::testing::RecordingProc;
namespace hl = s::platform::headless;

class WindowStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = system.openDisplay(nullptr);
        WindowParams params;
        params.bounds = Rect::fromSize(100, 100, 300, 200);
        // Presented pixels read back as 0x112233, so this value holds the red byte lowest while
        // presentedPixel returns it highest.
        params.background = 0x00332211;  // RGB 11 22 33
        window = display->createWindow(params, &proc);
    }

    // The wParam of each recorded WM_SIZE in order, which carries the kind of change:
    // SIZE_MAXIMIZED, SIZE_MINIMIZED or SIZE_RESTORED.
    std::vector<int> sizeKinds() const
    {
        std::vector<int> kinds;
        for (const auto& r : proc.of(WM_SIZE))
            kinds.push_back(static_cast<int>(r.wParam));
        return kinds;
    }

    hl::HeadlessWindowSystem system;
    // Only these codes are recorded, so codes() and of() leave out every other message the window
    // gets.
    RecordingProc proc{{WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_PAINT, WM_ERASEBKGND, WM_ENTERSIZEMOVE,
                        WM_EXITSIZEMOVE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}};
    // Recording just WM_PAINT and WM_USER + 1 keeps the order of those two free of show and size
    // messages.
    RecordingProc ordered{{WM_PAINT, WM_USER + 1}};
    // Built without a code list and used only for the handler a test gives it.
    RecordingProc refusing;
    std::unique_ptr<Display> display;
    // Owned by display; where a window may be destroyed, the tests keep its id rather than this
    // pointer.
    NativeWindow* window = nullptr;
};

TEST_F(WindowStateTest, MinimiseMaximiseAndRestoreReportTheirStates)
{
    window->show(SW_SHOW);
    EXPECT_TRUE(hl::isMapped(*window));

    window->show(SW_MAXIMIZE);
    EXPECT_TRUE(window->isMaximized());
    // Maximised, the window fills the work area the display gives for its normal rectangle, while
    // normalBounds keeps the rectangle to restore to.
    EXPECT_EQ(window->bounds(), display->workArea(Rect::fromSize(100, 100, 300, 200)));
    EXPECT_EQ(window->normalBounds(), Rect::fromSize(100, 100, 300, 200));

    window->show(SW_MINIMIZE);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // A minimised window still counts as visible, but it is unmapped and no longer active.
    EXPECT_FALSE(hl::isMapped(*window));
    EXPECT_FALSE(window->isActive());

    // Restoring a window minimised from maximised brings it back maximised; again, to normal.
    window->show(SW_RESTORE);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(hl::isMapped(*window));
    window->show(SW_RESTORE);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->bounds(), Rect::fromSize(100, 100, 300, 200));

    // SW_SHOW on a normal window sent no WM_SIZE, so the list holds just the four state changes in
    // order.
    EXPECT_EQ(sizeKinds(), (std::vector<int>{SIZE_MAXIMIZED, SIZE_MINIMIZED, SIZE_MAXIMIZED, SIZE_RESTORED}));
    EXPECT_EQ(proc.of(WM_SIZE)[1].lParam, 0);  // a minimised window has no client size
    // The restored WM_SIZE packs the client size, 300 by 200, into lParam.
    EXPECT_EQ(pointFromLParam(proc.of(WM_SIZE)[3].lParam), (Point{300, 200}));
}

TEST_F(WindowStateTest, SetBoundsLetsTheProcedureAdjustAndReportsMoveAndSize)
{
    // setBounds applies the WindowPos as the procedure leaves it, so a request 50 wide ends 150
    // wide.
    proc.handler = [](NativeWindow&, unsigned code, WParam, LParam l) -> std::optional<LResult> {
        if (code == WM_WINDOWPOSCHANGING) {
            auto* pos = reinterpret_cast<WindowPos*>(l);
            pos->cx = std::max(pos->cx, 150);  // a minimum width
        }
        return std::nullopt;
    };
    window->setBounds(Rect::fromSize(10, 20, 50, 60));
    EXPECT_EQ(window->bounds(), Rect::fromSize(10, 20, 150, 60));
    ASSERT_EQ(proc.of(WM_MOVE).size(), 1u);
    EXPECT_EQ(proc.of(WM_MOVE)[0].point(), (Point{10, 20}));
    ASSERT_EQ(proc.of(WM_SIZE).size(), 1u);
    EXPECT_EQ(proc.of(WM_SIZE)[0].point(), (Point{150, 60}));

    proc.clear();
    // SWP_NOSIZE keeps the 150 by 60 size and ignores the 1 by 1 given; only the position changes,
    // so no WM_SIZE is sent.
    window->setBounds(Rect::fromSize(30, 40, 1, 1), SWP_NOSIZE);
    EXPECT_EQ(window->bounds(), Rect::fromSize(30, 40, 150, 60));
    EXPECT_TRUE(proc.of(WM_SIZE).empty());
}

TEST_F(WindowStateTest, DraggingTheCaptionMovesTheWindowWithoutAWindowManager)
{
    // Answering HTCAPTION to every hit test makes any point of the window a caption, so a press
    // there starts a move.
    proc.handler = [](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code == WM_NCHITTEST)
            return HTCAPTION;
        return std::nullopt;
    };
    window->show(SW_SHOW);
    hl::pressButton(*display, 1, {150, 110});
    hl::movePointer(*display, {152, 111});  // inside the drag threshold: nothing yet
    hl::movePointer(*display, {200, 150});
    hl::movePointer(*display, {250, 170});
    hl::releaseButton(*display, 1, {250, 170});
    hl::pump(*display);

    // The window moves by the pointer's travel from the press: (100, 100) plus (250 - 150, 170 -
    // 110) gives (200, 160).
    EXPECT_EQ(window->bounds(), Rect::fromSize(200, 160, 300, 200));
    EXPECT_EQ(proc.of(WM_ENTERSIZEMOVE).size(), 1u);
    EXPECT_EQ(proc.of(WM_EXITSIZEMOVE).size(), 1u);
    // One WM_MOVE for each of the two moves past the threshold; the small move sent none.
    EXPECT_EQ(proc.of(WM_MOVE).size(), 2u);

    // A click without a drag moves nothing; a double click on the caption maximises.
    hl::advance(*display, 1000);
    // (260, 170) lies inside the window's new bounds, which start at (200, 160).
    hl::click(*display, 1, {260, 170});
    hl::click(*display, 1, {260, 170});
    hl::pump(*display);
    EXPECT_TRUE(window->isMaximized());
}

TEST_F(WindowStateTest, DestroyingAnotherWindowDuringADragLeavesTheDragGoing)
{
    constexpr unsigned kCloseOther = WM_USER + 1;
    RecordingProc otherProc;
    WindowParams params;
    params.kind = WindowKind::Popup;
    params.bounds = Rect::fromSize(700, 600, 50, 50);
    // Kept as an id: after destroy a pointer would dangle, while findWindow of the id can still be
    // checked for nullptr.
    const WindowId other = display->createWindow(params, &otherProc)->id();
    display->findWindow(other)->show(SW_SHOWNA);
    // Once the drag has begun, a message served inside the move loop destroys the other window.
    proc.handler = [&](NativeWindow& w, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code == WM_NCHITTEST)
            return HTCAPTION;
        // Posted rather than handled here, so the destroy happens later, while the move loop
        // serves queued messages.
        if (code == WM_ENTERSIZEMOVE)
            postMessage(w.id(), kCloseOther);
        if (code == kCloseOther) {
            display->findWindow(other)->destroy();
            return 0;
        }
        return std::nullopt;
    };
    window->show(SW_SHOW);
    hl::pressButton(*display, 1, {150, 110});
    hl::movePointer(*display, {200, 150});
    hl::movePointer(*display, {250, 170});
    hl::releaseButton(*display, 1, {250, 170});
    hl::pump(*display);

    EXPECT_EQ(display->findWindow(other), nullptr);
    // The drag ends exactly as it does when no other window is destroyed, and its loop is left
    // once.
    EXPECT_EQ(window->bounds(), Rect::fromSize(200, 160, 300, 200));
    EXPECT_EQ(proc.of(WM_EXITSIZEMOVE).size(), 1u);
}

TEST_F(WindowStateTest, PaintingPresentsOnlyTheDamagedRectangles)
{
    window->show(SW_SHOW);
    hl::pump(*display);
    // Shown: the whole window was erased with its background and presented.
    EXPECT_EQ(hl::presentedPixel(*window, 299, 199), 0x112233u);
    // Showing erased and presented the whole 300 by 200 client, so even the far corner pixel (299,
    // 199) holds the background.
    EXPECT_EQ(hl::takePresentedRects(*window), (std::vector<Rect>{Rect{0, 0, 300, 200}}));

    proc.handler = [](NativeWindow& w, unsigned code, WParam, LParam) -> std::optional<LResult> {
        if (code != WM_PAINT)
            return std::nullopt;
        PaintInfo paint = w.beginPaint();
        cairo_t* cr = cairo_create(paint.surface);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);  // the whole buffer; only the damage is presented
        cairo_destroy(cr);
        w.endPaint(paint);
        return 0;
    };
    // Covers x 10 to 109 and y 20 to 39; the pixels checked below are its two corners and the
    // first pixels just past its right and bottom edges.
    const Rect damage = Rect::fromSize(10, 20, 100, 20);
    window->invalidate(&damage);
    // Cleared after invalidate, so the count below sees only the WM_PAINT from this pump.
    proc.clear();
    hl::pump(*display);

    EXPECT_EQ(proc.of(WM_PAINT).size(), 1u);
    EXPECT_EQ(hl::takePresentedRects(*window), (std::vector<Rect>{damage}));
    EXPECT_EQ(hl::presentedPixel(*window, 10, 20), 0xFF0000u);
    EXPECT_EQ(hl::presentedPixel(*window, 109, 39), 0xFF0000u);
    EXPECT_EQ(hl::presentedPixel(*window, 110, 20), 0x112233u);
    EXPECT_EQ(hl::presentedPixel(*window, 10, 40), 0x112233u);
}

TEST_F(WindowStateTest, PaintWaitsUntilPostedMessagesAreServed)
{
    constexpr unsigned kPosted = WM_USER + 1;
    WindowParams params;
    // Default parameters; ordered records only the posted code and WM_PAINT, so the recorded order
    // holds just these two.
    NativeWindow* other = display->createWindow(params, &ordered);
    other->show(SW_SHOWNA);
    // Posted after the show left the window needing paint, yet the expectation below requires it
    // to be served before WM_PAINT.
    postMessage(other->id(), kPosted);
    hl::pump(*display);
    EXPECT_EQ(ordered.codes(), (std::vector<unsigned>{kPosted, WM_PAINT}));
}

TEST_F(WindowStateTest, DestroySendsItsMessagesAndForgetsTheWindow)
{
    const WindowId id = window->id();
    window->destroy();
    // WM_CREATE came from createWindow in SetUp; the window was never shown, so no show or size
    // messages come between.
    EXPECT_EQ(proc.codes(), (std::vector<unsigned>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(display->findWindow(id), nullptr);
}

TEST_F(WindowStateTest, AProcedureThatRefusesCreationGetsNoWindow)
{
    refusing.handler = [](NativeWindow&, unsigned code, WParam, LParam) -> std::optional<LResult> {
        // -1 from WM_CREATE makes createWindow return nullptr instead of a window.
        if (code == WM_CREATE)
            return -1;
        return std::nullopt;
    };
    EXPECT_EQ(display->createWindow({}, &refusing), nullptr);
}

}  // namespace
