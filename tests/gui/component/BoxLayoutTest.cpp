/*
 * Checks how Box places its children and which content sizes it reports. It uses the Sized leaf
 * from ToolkitTesting, which has set minimum and preferred sizes, and EventLog for geometry
 * events. Each LayoutCase row sets a kind, alignments, spacings, a box size and children, then
 * compares every child's rectangle and the box's four content sizes after one doLayout(). Other
 * tests cover margins, percentages and fixed sizes, the clamp in resizeWithin, makeBox, events,
 * nested layout requests, layout managers, wrapping leaves and rows, parking, and out-of-range
 * values. Children made with new are passed to add() and never deleted by the tests.
 */
#include "ToolkitTesting.h"
#include "gui/component/Box.h"
#include "gui/component/LayoutManagers.h"

#include <gtest/gtest.h>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::EventLog;
using s::gui::testing::Sized;
using s::platform::Rect;

struct Child {
    int minWidth;
    int minHeight;
    int prefWidth;
    int prefHeight;
    bool hidden = false;
    // Passed as is to setPercent. The box getters report -1 when no percentage is set.
    int percentWidth = -1;
};

// Rows of kCases are filled by position, so the field order here is the order of each row.
struct LayoutCase {
    const char* name;
    int kind;
    int hAlign;
    int vAlign;
    int hSpacing;
    int vSpacing;
    int width;
    int height;
    std::vector<Child> children;
    std::vector<Rect> placed;  // each child's (x, y, width, height)
    layout::ContentSizes reported;
    bool wrap = false;
    bool fillersLast = false;
};

class BoxLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BoxLayoutTest, PlacesChildrenAndReportsContentSizes)
{
    const LayoutCase& c = GetParam();
    s::thread::PooledPtr<Box> box(s::thread::take<Box>());
    box->setLayoutKind(c.kind);
    // Only values equal to a layout alignment constant change the box; other values keep its
    // defaults.
    if (c.hAlign == layout::kCentre)
        box->setHAlignCenter();
    else if (c.hAlign == layout::kRight)
        box->setHAlignRight();
    if (c.vAlign == layout::kMiddle)
        box->setVAlignMiddle();
    else if (c.vAlign == layout::kBottom)
        box->setVAlignBottom();
    box->setHSpacing(c.hSpacing);
    box->setVSpacing(c.vSpacing);
    box->setWrap(c.wrap);
    box->setFillersLast(c.fillersLast);
    std::vector<Sized*> children;
    for (const Child& child : c.children) {
        children.push_back(new Sized(child.minWidth, child.minHeight, child.prefWidth, child.prefHeight));
        children.back()->setPercent(child.percentWidth, -1);
        box->add(children.back());
        if (child.hidden)
            children.back()->setVisible(false, false);
    }
    box->setSize(c.width, c.height);
    box->doLayout();

    ASSERT_EQ(children.size(), c.placed.size());
    // For example, CentreAndMiddleOffsets: 20 + 10 + 30 = 60 of 100 wide, giving left 20. Heights
    // 10 and 20 in 40 give tops 15 and 10.
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Rect got = Rect::fromSize(children[i]->getX(), children[i]->getY(), children[i]->getWidth(),
                                        children[i]->getHeight());
        EXPECT_EQ(got, c.placed[i]) << "child " << i << " at " << got.left << "," << got.top << " " << got.width()
                                    << "x" << got.height();
    }
    // FlowPutsVSpacingBetweenLines reports min width 20 (the widest child) and preferred width 20
    // + 5 + 20 + 5 + 20 = 70. Its height is 10 + 4 + 10 = 24 for two lines.
    const layout::ContentSizes got{box->getContentMinWidth(), box->getContentMinHeight(), box->getContentPrefWidth(),
                                   box->getContentPrefHeight()};
    EXPECT_EQ(got, c.reported) << got.minWidth << " " << got.minHeight << " " << got.prefWidth << " " << got.prefHeight;
}

// The space above the minimums is shared by each child's preference minus its minimum, truncated,
// and leftover pixels go out in order. In OneRatioShrinks, 100 − 30 = 70 is shared by 50, 100 and
// 0: this gives 23 and 46, with 1 left for the first child, so the widths are 34, 46 and 20. In
// FlowRightAligns, 40 + 5 + 40 = 85 leaves 15 on the right of the first line.
const LayoutCase kCases[] = {
    {"ZeroWidthChildTakesNoSpacing", layout::kHorizontal, 0, 0, 5, 0, 0, 0,
     {{10, 5, 10, 5}, {0, 5, 0, 5}, {10, 5, 10, 5}},
     {Rect::fromSize(0, 0, 10, 5), Rect::fromSize(15, 0, 0, 5), Rect::fromSize(15, 0, 10, 5)},
     {25, 5, 25, 5}},
    {"PreferredBelowMinimumGivesMinimum", layout::kHorizontal, 0, 0, 0, 0, 100, 20,
     {{30, 10, 10, 10}},
     {Rect::fromSize(0, 0, 30, 10)},
     {30, 10, 30, 10}},
    {"ShareOfExtraIsTruncatedAndTheRestGoesInOrder", layout::kHorizontal, 0, 0, 0, 0, 60, 10,
     {{10, 10, 50, 10}, {10, 10, 30, 10}},
     {Rect::fromSize(0, 0, 37, 10), Rect::fromSize(37, 0, 23, 10)},
     {20, 10, 80, 10}},
    {"CentreAndMiddleOffsets", layout::kHorizontal, 1, 1, 10, 0, 100, 40,
     {{20, 10, 20, 10}, {30, 20, 30, 20}},
     {Rect::fromSize(20, 15, 20, 10), Rect::fromSize(50, 10, 30, 20)},
     {60, 20, 60, 20}},
    {"VerticalSingleRatio", layout::kVertical, 0, 0, 0, 0, 50, 80,
     {{10, 20, 10, 60}, {10, 20, 10, 40}},
     {Rect::fromSize(0, 0, 10, 47), Rect::fromSize(0, 47, 10, 33)},
     {10, 40, 10, 100}},
    {"VerticalRoomForAllPreferences", layout::kVertical, 0, 0, 0, 0, 50, 100,
     {{10, 20, 10, 60}, {10, 20, 10, 40}},
     {Rect::fromSize(0, 0, 10, 60), Rect::fromSize(0, 60, 10, 40)},
     {10, 40, 10, 100}},
    {"VerticalBottomPlacesTheColumn", layout::kVertical, 2, 2, 0, 4, 50, 100,
     {{10, 20, 10, 20}, {20, 10, 20, 10}},
     {Rect::fromSize(40, 66, 10, 20), Rect::fromSize(30, 90, 20, 10)},
     {20, 34, 20, 34}},
    {"FlowRightAlignsEveryLine", layout::kFlow, 2, 0, 5, 0, 100, 20,
     {{40, 10, 40, 10}, {40, 10, 40, 10}, {40, 10, 40, 10}},
     {Rect::fromSize(15, 0, 40, 10), Rect::fromSize(60, 0, 40, 10), Rect::fromSize(60, 10, 40, 10)},
     {40, 20, 130, 20}},
    {"HiddenChildOfFlowTakesNoSpacing", layout::kFlow, 0, 0, 10, 0, 200, 10,
     {{20, 10, 20, 10}, {20, 10, 20, 10, true}, {20, 10, 20, 10}},
     {Rect::fromSize(0, 0, 20, 10), Rect::fromSize(20, 0, 20, 10), Rect::fromSize(50, 0, 20, 10)},
     {20, 10, 70, 10}},
    {"FlowPutsVSpacingBetweenLines", layout::kFlow, 0, 0, 5, 4, 50, 24,
     {{20, 10, 20, 10}, {20, 10, 20, 10}, {20, 10, 20, 10}},
     {Rect::fromSize(0, 0, 20, 10), Rect::fromSize(25, 0, 20, 10), Rect::fromSize(0, 14, 20, 10)},
     {20, 24, 70, 24}},
    {"FlowGrowsLowLinesTowardsTheirPreference", layout::kFlow, 0, 0, 0, 0, 50, 30,
     {{40, 10, 40, 30}, {40, 10, 40, 10}},
     {Rect::fromSize(0, 0, 40, 20), Rect::fromSize(0, 20, 40, 10)},
     {40, 20, 80, 40}},
    {"WrappingRowIsOneRowWhereThePreferencesFitAndItsFillerTakesTheRest", layout::kHorizontal, 0, 0, 0, 4, 100, 10,
     {{20, 10, 20, 10}, {0, 10, 0, 10, false, 100}, {30, 10, 60, 10}},
     {Rect::fromSize(0, 0, 20, 10), Rect::fromSize(20, 0, 20, 10), Rect::fromSize(40, 0, 60, 10)},
     {30, 10, 80, 10}, true, true},
    {"WrappingRowBreaksIntoRowsByPreferredWidths", layout::kHorizontal, 0, 0, 5, 4, 50, 0,
     {{20, 10, 20, 10}, {10, 10, 20, 10}, {10, 12, 40, 12}},
     {Rect::fromSize(0, 0, 20, 10), Rect::fromSize(25, 0, 20, 10), Rect::fromSize(0, 14, 40, 12)},
     {20, 26, 90, 26}, true},
    {"WrappingRowsAlignDownAndAChildWiderThanTheBoxShrinksAlone", layout::kHorizontal, 1, 2, 0, 0, 50, 40,
     {{30, 10, 30, 10}, {10, 5, 90, 5}, {20, 10, 20, 10}},
     {Rect::fromSize(10, 15, 30, 10), Rect::fromSize(0, 25, 50, 5), Rect::fromSize(15, 30, 20, 10)},
     {30, 25, 140, 25}, true},
    {"OneRatioShrinksEveryChildBesideAFiller", layout::kHorizontal, 0, 0, 0, 0, 100, 10,
     {{10, 10, 60, 10}, {0, 10, 0, 10, false, 100}, {20, 10, 20, 10}},
     {Rect::fromSize(0, 0, 34, 10), Rect::fromSize(34, 0, 46, 10), Rect::fromSize(80, 0, 20, 10)},
     {30, 10, 180, 10}},
    {"FillersLastTakeWhatTheOthersLeave", layout::kHorizontal, 0, 0, 0, 0, 100, 10,
     {{10, 10, 60, 10}, {0, 10, 0, 10, false, 100}, {20, 10, 20, 10}},
     {Rect::fromSize(0, 0, 60, 10), Rect::fromSize(60, 0, 20, 10), Rect::fromSize(80, 0, 20, 10)},
     {30, 10, 180, 10}, false, true},
    {"FillersLastKeepTheirMinimumsWhileTheOthersShrink", layout::kHorizontal, 0, 0, 0, 0, 50, 10,
     {{10, 10, 60, 10}, {0, 10, 0, 10, false, 100}, {20, 10, 20, 10}},
     {Rect::fromSize(0, 0, 30, 10), Rect::fromSize(30, 0, 0, 10), Rect::fromSize(30, 0, 20, 10)},
     {30, 10, 130, 10}, false, true},
    {"PileBottomAlignsEveryChild", layout::kPile, 0, 2, 0, 0, 100, 50,
     {{20, 10, 20, 10}, {30, 20, 30, 20}},
     {Rect::fromSize(0, 40, 20, 10), Rect::fromSize(0, 30, 30, 20)},
     {30, 20, 30, 20}},
    {"PileLeavesHiddenChildrenOut", layout::kPile, 1, 1, 0, 0, 10, 10,
     {{20, 20, 20, 20}, {80, 80, 80, 80, true}},
     {Rect::fromSize(0, 0, 20, 20), Rect::fromSize(Component::kHiddenX, 0, 0, 0)},
     {20, 20, 20, 20}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, BoxLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(BoxSizeTest, AnEmptyBoxReportsNothingButItsMargins)
{
    s::thread::PooledPtr<Box> box(s::thread::take<Box>());
    box->setMargins(4);
    box->doLayout();
    EXPECT_EQ(box->getContentMinWidth(), 0);
    EXPECT_EQ(box->getContentPrefHeight(), 0);
    // Margins of 4 on each side: 0 content + 8.
    EXPECT_EQ(box->getMinWidth(), 8);
    EXPECT_EQ(box->getMinHeight(), 8);
    box->setSize(30, 20);
    // 30 − 8 = 22 and 20 − 8 = 12.
    EXPECT_EQ(box->getInnerWidth(), 22);
    EXPECT_EQ(box->getInnerHeight(), 12);
    box->setSize(5, 5);
    EXPECT_EQ(box->getInnerWidth(), 0) << "never below 0";
}

TEST(BoxSizeTest, APercentageRoundsForABoxAndTruncatesForALeaf)
{
    s::thread::PooledPtr<Box> parent(s::thread::take<Box>());
    parent->setSize(101, 101);
    Box* box = s::thread::take<Box>();
    box->setPercentWidth(50, false);
    auto* leaf = new Sized();
    leaf->setPercent(50, 50);
    parent->add(box);
    parent->add(leaf);
    // 50% of 101 is 50.5: the box rounds it to 51, and the leaf truncates it to 50.
    EXPECT_EQ(box->getPreferredWidth(), 51);
    EXPECT_EQ(leaf->getPreferredWidth(), 50);
    EXPECT_EQ(leaf->getPreferredHeight(), 50);
}

TEST(BoxSizeTest, AFixedSizeAndAPercentageReplaceEachOther)
{
    s::thread::PooledPtr<Box> box(s::thread::take<Box>());
    box->setPercentWidth(50, false);
    box->setFixedWidth(20, false);
    // Setting a fixed width clears the percentage to -1, and the reverse holds too.
    EXPECT_EQ(box->getPercentWidth(), -1);
    EXPECT_EQ(box->getFixedWidth(), 20);
    box->setPercentWidth(30, false);
    EXPECT_EQ(box->getFixedWidth(), -1);
    EXPECT_EQ(box->getPercentWidth(), 30);
    box->setFixedHeight(7, false);
    box->setPercentHeight(60, false);
    EXPECT_EQ(box->getFixedHeight(), -1);
    EXPECT_EQ(box->getPercentHeight(), 60);
}

TEST(BoxSizeTest, MinimumRulesOfABox)
{
    s::thread::PooledPtr<Box> box(s::thread::take<Box>());
    box->setHorizontal();
    box->setHMargins(3);
    box->add(new Sized(10, 10, 40, 10));
    box->doLayout();
    // 10 content + 2 × 3 margins = 16, and the preferred width is 40 + 6 = 46.
    EXPECT_EQ(box->getMinWidth(), 16);
    EXPECT_EQ(box->getPreferredWidth(), 46);
    box->setMinWidthFloor(30);
    EXPECT_EQ(box->getMinWidth(), 30);
    box->setNoMinWidth(true);
    // No minimum overrides the 30 floor set just before.
    EXPECT_EQ(box->getMinWidth(), 0);
    box->setNoMinHeight(true);
    EXPECT_EQ(box->getMinHeight(), 0);
    box->setFixedWidth(12, false);
    // A fixed width replaces the computed preference of 46.
    EXPECT_EQ(box->getPreferredWidth(), 12);
}

struct WithinCase {
    int offered;
    int minimum;
    int preferred;
    int expected;
};

class ResizeWithinTest : public ::testing::TestWithParam<WithinCase> {};

TEST_P(ResizeWithinTest, TakesTheOfferBetweenMinimumAndPreference)
{
    const WithinCase& c = GetParam();
    Sized leaf(c.minimum, c.minimum, c.preferred, c.preferred);
    leaf.resizeWithin(c.offered, c.offered);
    EXPECT_EQ(leaf.getWidth(), c.expected);
    EXPECT_EQ(leaf.getHeight(), c.expected);
}

// The offer is clamped to [minimum, preference], and the minimum wins when it is larger: 100
// against 40..20 gives 40. A negative offer gives the minimum of 0.
INSTANTIATE_TEST_SUITE_P(Rules, ResizeWithinTest,
                         ::testing::Values(WithinCase{100, 10, 50, 50}, WithinCase{30, 10, 50, 30},
                                           WithinCase{5, 10, 50, 10}, WithinCase{100, 40, 20, 40},
                                           WithinCase{-20, 0, 50, 0}));

TEST(BoxFactoryTest, MakeBoxAppliesOnlyWhatItIsGiven)
{
    // Argument order, as the checks read it: percent width, percent height, horizontal and
    // vertical alignment, horizontal and vertical spacing, horizontal and vertical margin, kind.
    // Percentages of -1 stay unset.
    s::thread::PooledPtr<Box> plain(makeBox(-1, -1, 0, 0, 0, 0, 0, 0, 7));
    EXPECT_EQ(plain->getLayoutKind(), layout::kVertical);
    EXPECT_EQ(plain->getPercentWidth(), -1);
    EXPECT_EQ(plain->getHSpacing(), 0);
    EXPECT_EQ(plain->getMarginLeft(), 0);

    s::thread::PooledPtr<Box> full(makeBox(100, 0, 1, 5, 10, 3, 12, 6, 2));
    EXPECT_EQ(full->getLayoutKind(), layout::kFlow);
    EXPECT_EQ(full->getPercentWidth(), 100);
    EXPECT_EQ(full->getPercentHeight(), 0);
    EXPECT_EQ(full->getHAlign(), layout::kCentre);
    EXPECT_EQ(full->getVAlign(), layout::kBottom);
    EXPECT_EQ(full->getHSpacing(), 10);
    EXPECT_EQ(full->getVSpacing(), 3);
    EXPECT_EQ(full->getMarginLeft(), 12);
    EXPECT_EQ(full->getMarginRight(), 12);
    EXPECT_EQ(full->getMarginTop(), 6);
    EXPECT_EQ(full->getMarginBottom(), 6);

    // A row box: horizontal, aligned right and bottom, with a fixed width of 65 and a percent
    // height of 100.
    s::thread::PooledPtr<Box> row(makeRowBox(100, 65));
    EXPECT_EQ(row->getLayoutKind(), layout::kHorizontal);
    EXPECT_EQ(row->getHAlign(), layout::kRight);
    EXPECT_EQ(row->getVAlign(), layout::kBottom);
    EXPECT_EQ(row->getFixedWidth(), 65);
    EXPECT_EQ(row->getPercentHeight(), 100);
}

TEST(BoxLayoutRulesTest, EveryChildMovesOnceALayout)
{
    s::thread::PooledPtr<Box> parent(s::thread::take<Box>());
    parent->setVertical();
    EventLog first;
    EventLog second;
    Box* a = s::thread::take<Box>();
    Box* b = s::thread::take<Box>();
    a->setFixedHeight(30, false);
    b->setFixedHeight(40, false);
    a->addGeometryListener(&first);
    b->addGeometryListener(&second);
    parent->add(a);
    parent->add(b);
    parent->setSize(200, 100);
    parent->doLayout();
    // Position and size were each set at least once: one change is applied per child.
    EXPECT_EQ(first.codes(), std::vector<int>{Box::kGeometryChanged});
    EXPECT_EQ(second.codes(), std::vector<int>{Box::kGeometryChanged});
    // b is placed right below a's fixed 30.
    EXPECT_EQ(b->getY(), 30);
}

TEST(BoxLayoutRulesTest, ALayoutAskedForDuringItsOwnNestsOneLevelOnly)
{
    s::thread::PooledPtr<Box> box(s::thread::take<Box>());
    box->add(new Sized(5, 5, 5, 5));
    struct Relayouter final : s::gui::events::IEventListener {
        Box* box = nullptr;
        int calls = 0;
        int onEvent(s::base::IObject*, int) override
        {
            ++calls;
            // Asks for a layout from inside the laid-out event. The nested layout fires this
            // listener once more, and the request it makes then is not run, so the count is 2.
            box->doLayout();
            return 0;
        }
    } relayouter;
    relayouter.box = box.get();
    box->addLaidOutListener(&relayouter);
    box->doLayout();
    EXPECT_EQ(relayouter.calls, 2);
}

TEST(BoxLayoutRulesTest, ALayoutManagerReplacesTheKindAndKeepsNoSizes)
{
    s::thread::PooledPtr<Box> box(s::thread::take<Box>());
    box->setHorizontal();
    box->setHSpacing(10);
    auto* a = new Sized(10, 10, 10, 10);
    auto* b = new Sized(10, 10, 10, 10);
    box->add(a);
    box->add(b);
    box->setLayoutManager(&layout::Vertical::shared());
    box->setSize(50, 50);
    box->doLayout();
    // The Vertical manager stacks b directly under a. It ignores the hSpacing of 10 and leaves the
    // box's content sizes at 0.
    EXPECT_EQ(b->getX(), 0);
    EXPECT_EQ(b->getY(), 10) << "one column without spacing";
    EXPECT_EQ(box->getContentMinHeight(), 0);
    EXPECT_EQ(box->getLayoutManager(), &layout::Vertical::shared());
    box->setLayoutManager(nullptr);
    // With no manager, the box reports the shared FlowH instance.
    EXPECT_EQ(box->getLayoutManager(), &layout::FlowH::shared());
}

// A leaf whose height follows its width, as wrapped text does: 600 square pixels of content, from
// 20 to 60 pixels wide (10 high at its preferred width).
class Wrapping final : public Component {
public:
    // Minimum width 20, height 10, preferred width 60, height 10.
    Wrapping() { setContentSizes(20, 10, 60, 10); }
    void resizeWithin(int width, int) override
    {
        const int w = std::clamp(width, getMinWidth(), getPreferredWidth());
        // Width clamped to 20..60, then height = ceil(600 / w): 50 gives 12, 60 gives 10, 20 gives
        // 30.
        setSize(w, (600 + w - 1) / w);
    }
    const char* getClassName() const override { return "s_gui_testing_Wrapping"; }
    s::base::IObject* newInstance() const override { return new Wrapping(); }
    // Deletes itself, matching creation with new rather than from the pool.
    void recycle() override { delete this; }
    void reset() override {}
};

TEST(BoxLayoutRulesTest, AVerticalBoxSumsTheHeightsAtItsColumnsWidth)
{
    s::thread::PooledPtr<Box> column(s::thread::take<Box>());
    column->setVertical();
    auto* wrapping = new Wrapping();
    auto* below = new Sized(10, 10, 10, 10);
    column->add(wrapping);
    column->add(below);
    // A height of 0 leaves only the column's width of 50 for the leaf to be resized within.
    column->setSize(50, 0);
    column->doLayout();
    EXPECT_EQ(wrapping->getWidth(), 50);
    EXPECT_EQ(wrapping->getHeight(), 12);
    EXPECT_EQ(below->getY(), 12);
    EXPECT_EQ(column->getContentMinHeight(), 22) << "12 at 50 pixels wide, not the 10 it needs when wider";
}

// A column narrowed at once from a width where a wrapping row holds its children side by side to
// one where it needs two rows sums the two rows' height in that same layout.
TEST(BoxLayoutRulesTest, AColumnTakesTheHeightOfAWrappingRowAtItsNewWidth)
{
    s::thread::PooledPtr<Box> column(s::thread::take<Box>());
    column->setVertical();
    Box* row = makeBox(100, -1, 0, 0, 0, 0, 0, 0, layout::kHorizontal);
    row->setWrap(true);
    row->add(new Sized(40, 10, 40, 10));
    row->add(new Sized(40, 10, 40, 10));
    auto* below = new Sized(10, 10, 10, 10);
    column->add(row);
    column->add(below);
    // Laid out once, as an attached box is when it is given its children.
    column->doLayout();
    // At 100, two children of 40 fit one row 10 high. At 60, 40 + 40 = 80 does not fit, so there
    // are two rows, 20 high. Back at 100 it returns to one row.
    for (const auto& [width, rowHeight] : {std::pair{100, 10}, std::pair{60, 20}, std::pair{100, 10}}) {
        column->setSize(width, 0);
        column->doLayout();
        EXPECT_EQ(row->getHeight(), rowHeight) << width;
        EXPECT_EQ(below->getY(), rowHeight) << width;
        EXPECT_EQ(column->getContentMinHeight(), rowHeight + 10) << width;
        EXPECT_EQ(column->getContentMinWidth(), 40) << "as narrow as the widest child";
    }
}

TEST(BoxLayoutRulesTest, ShowOnlyChildParkedMovesTheOthersAway)
{
    s::thread::PooledPtr<Box> box(s::thread::take<Box>());
    auto* a = new Sized();
    auto* b = new Sized();
    box->add(a);
    box->add(b);
    // The child at index 1 is shown at the origin, and every other child is hidden and moved down
    // to y 3000.
    box->showOnlyChildParked(1);
    EXPECT_FALSE(a->isShown());
    EXPECT_TRUE(b->isShown());
    EXPECT_EQ(a->getY(), 3000);
    EXPECT_EQ(b->getX(), 0);
    EXPECT_EQ(b->getY(), 0);
}

TEST(BoxLayoutRulesTest, BadSizesAreKeptWithinBounds)
{
    for (int kind : {layout::kHorizontal, layout::kVertical, layout::kFlow, layout::kPile}) {
        s::thread::PooledPtr<Box> box(s::thread::take<Box>());
        box->setLayoutKind(kind);
        // Negative margins and spacings are stored as 0.
        box->setMargins(-5);
        box->setHSpacing(-3);
        EXPECT_EQ(box->getMarginLeft(), 0);
        EXPECT_EQ(box->getHSpacing(), 0);
        for (int i = 0; i < 300; ++i)
            box->add(new Sized(Component::kMaxExtent, Component::kMaxExtent, Component::kMaxExtent, Component::kMaxExtent));
        // A negative size is stored as 0.
        box->setSize(-40, -40);
        EXPECT_EQ(box->getWidth(), 0);
        box->doLayout();
        // With 300 children at the largest extent, sums stop at kMaxExtent instead of overflowing.
        EXPECT_EQ(box->getContentMinWidth(), Component::kMaxExtent) << kind << ": sums are cut, never wrapped";
        for (IComponent* child : box->getChildren()) {
            EXPECT_LE(child->getX(), Component::kMaxExtent) << kind;
            EXPECT_LE(child->getY(), Component::kMaxExtent) << kind;
        }
        Box* child = s::thread::take<Box>();
        // A huge percentage still yields a preference between 0 and kMaxExtent.
        child->setPercentWidth(2'000'000'000, false);
        box->add(child);
        EXPECT_LE(child->getPreferredWidth(), Component::kMaxExtent);
        EXPECT_GE(child->getPreferredWidth(), 0);
    }
}

}  // namespace
