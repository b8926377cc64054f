/*
 * Checks the basic behaviour of components, boxes and windows on a headless desktop. Most tests
 * start from openColumn, which opens a window without client edge holding a column box, then give
 * new children to that column and read back positions, visibility, origins or layout events.
 * Visibility and centring are driven by tables, where each row names one case and its expected
 * results. Other tests use pooled boxes with no window at all, taken with s::thread::take and
 * given back through PooledPtr, to check centring, removal with destroy and who gives back a
 * background drawer.
 */
#include "ToolkitTesting.h"
#include "gui/component/Box.h"
#include "gui/component/PrivateMessages.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::BandDrawer;
using s::gui::testing::EventLog;
using s::gui::testing::HeadlessDesk;
using s::gui::testing::RecordedBox;
using s::gui::testing::Sized;
using s::platform::Point;
using s::platform::Rect;

class ComponentTest : public HeadlessDesk {
protected:
    // A window without client edge at (100, 100) holding a full-size column, returned.
    Box* openColumn(int hAlign = 0)
    {
        Window* window = openWindow(Rect::fromSize(100, 100, 200, 100));
        // The edge is turned off so that the column, and a first child in it, start at the
        // window's own screen position (100, 100), which ScreenPointsCountUpToBothEnds asserts.
        window->setClientEdge(false);
        Box* column = makeBox(100, 100, hAlign, 0, -1, -1, -1, -1, layout::kVertical);
        window->add(column);
        pump();
        return column;
    }
};

enum class Kind { Leaf, Box };
enum class Step { Hide, Show, ShowRecursively };

// One row of the visibility table: how the child is built and prepared, the step applied to it,
// and what the child, its parent and any grandchild should show afterwards.
struct VisibilityCase {
    const char* name;
    Kind kind;
    bool startHidden;
    // Applied through a cast to Box, so only rows with Kind::Box may set it; every such row in the
    // table does.
    bool noShowHide;
    Step step;
    // Expected for both isShown and isVisible, since the child is attached to a window.
    bool shown;
    // Expected getX after the step: a hidden child is parked at Component::kHiddenX, a shown first
    // child of the column sits at 0.
    int x;
    int parentLayouts;     // laid-out events of the parent during the step
    bool grandchildShown;  // the child of a box
};

class VisibilityTest : public ComponentTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(VisibilityTest, ShowingAndHidingFollowTheRules)
{
    const VisibilityCase& c = GetParam();
    Box* column = openColumn();
    IComponent* child = nullptr;
    Sized* grandchild = nullptr;
    if (c.kind == Kind::Leaf) {
        child = new Sized(20, 10, 20, 10);
    } else {
        Box* box = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
        grandchild = new Sized(10, 10, 10, 10);
        box->add(grandchild);
        child = box;
    }
    column->add(child);
    // Hiding here, before the listener is added, keeps this preparation out of the laid-out count.
    if (c.startHidden)
        child->setVisible(false, false);
    if (c.noShowHide)
        static_cast<Box*>(child)->setNoShowHide(true);
    // The listener goes on only now, so parentLayouts counts just the events caused by the step
    // below.
    EventLog layouts;
    column->addLaidOutListener(&layouts);

    switch (c.step) {
    case Step::Hide: child->setVisible(false, false); break;
    case Step::Show: child->setVisible(true, false); break;
    case Step::ShowRecursively: child->setVisible(true, true); break;
    }
    EXPECT_EQ(child->isShown(), c.shown);
    EXPECT_EQ(child->isVisible(), c.shown) << "attached, visible is shown";
    EXPECT_EQ(child->getX(), c.x);
    EXPECT_EQ(static_cast<int>(layouts.codes().size()), c.parentLayouts);
    if (grandchild != nullptr) {
        EXPECT_EQ(grandchild->isShown(), c.grandchildShown);
    }
}

// Read together, the rows show that a hidden child is parked at kHiddenX without laying the column
// out. Showing a leaf lays the column out once and showing a box twice. A plain Show leaves the
// box's grandchild hidden, while ShowRecursively shows it. Showing a child that is already shown
// lays nothing out. With noShowHide set, a box ignores both a Hide and even a ShowRecursively. The
// lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Rules, VisibilityTest,
    ::testing::Values(
        VisibilityCase{"HidingALeafParksIt", Kind::Leaf, false, false, Step::Hide, false, Component::kHiddenX, 0, false},
        VisibilityCase{"HidingABoxHidesItsChildren", Kind::Box, false, false, Step::Hide, false, Component::kHiddenX, 0,
                       false},
        VisibilityCase{"ShowingALeafLaysTheParentOutOnce", Kind::Leaf, true, false, Step::Show, true, 0, 1, false},
        VisibilityCase{"ShowingABoxLaysTheParentOutTwice", Kind::Box, true, false, Step::Show, true, 0, 2, false},
        VisibilityCase{"ShowingRecursivelyShowsTheChildren", Kind::Box, true, false, Step::ShowRecursively, true, 0, 2,
                       true},
        VisibilityCase{"ShowingTheShownDoesNothing", Kind::Leaf, false, false, Step::Show, true, 0, 0, false},
        VisibilityCase{"NoShowHideIgnoresHiding", Kind::Box, false, true, Step::Hide, true, 0, 0, true},
        VisibilityCase{"NoShowHideIgnoresShowing", Kind::Box, true, true, Step::ShowRecursively, false,
                       Component::kHiddenX, 0, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ComponentTest, HidingABoxEndsItsHover)
{
    Box* column = openColumn();
    // The box gets a fixed 50 × 40 size, a hover colour and setHitTransparent(false) before the
    // pointer hovers at (10, 10) inside it; hiding must then clear isHovering.
    Box* box = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
    box->setFixedWidth(50, false);
    box->setFixedHeight(40, false);
    box->setHoverColor(0, 200, 0);
    box->setHitTransparent(false);
    column->add(box);
    hover(*box, 10, 10);
    ASSERT_TRUE(box->isHovering());
    box->setVisible(false, false);
    EXPECT_FALSE(box->isHovering());
}

// showOnlyChild takes a zero-based index in add order: index 1 is b, index 2 is c. It shows b even
// though b was hidden beforehand, and it shows b's own child with it. Moving on to index 2 hides b
// and that child again.
TEST_F(ComponentTest, ShowOnlyChildShowsOneWithItsChildren)
{
    Box* column = openColumn();
    Sized* a = new Sized(5, 5, 5, 5);
    Box* b = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
    Sized* inner = new Sized(5, 5, 5, 5);
    b->add(inner);
    Sized* c = new Sized(5, 5, 5, 5);
    column->add(a);
    column->add(b);
    column->add(c);
    b->setVisible(false, false);
    column->showOnlyChild(1);
    EXPECT_FALSE(a->isShown());
    EXPECT_TRUE(b->isShown());
    EXPECT_TRUE(inner->isShown()) << "shown with recursion";
    EXPECT_FALSE(c->isShown());
    column->showOnlyChild(2);
    EXPECT_FALSE(b->isShown());
    EXPECT_FALSE(inner->isShown());
    EXPECT_TRUE(c->isShown());
}

TEST_F(ComponentTest, AChildAlwaysHasItsParentsCurrentOrigin)
{
    Box* column = openColumn();
    Window* window = column->getWindow();
    // With the client edge back on, a child added straight to the window gets the edge as its
    // origin, (2, 2) here.
    window->setClientEdge(true);
    Box* box = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
    Box* plain = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
    column->add(box);
    column->add(plain);
    Box* detached = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
    Sized* child = new Sized(5, 5, 5, 5);

    // Each step acts on the tree and then gives the origin the child must have right after it. The
    // steps run in order, so each one starts from the state the previous one left.
    struct Change {
        const char* what;
        std::function<void()> act;
        Point origin;
    };
    // Trace for box: setMargins(5) gives (5, 5), setMarginLeft(7) gives (7, 5), and
    // setMarginTop(2) gives (7, 2). A detached box still gives its margins as the origin. An
    // origin set by hand to (9, 9) lasts only until detached is attached to column, which gives
    // the child detached's current margins, (0, 0), again.
    const Change changes[] = {
        {"a window gives its edge", [&] { window->add(child); }, {2, 2}},
        {"a box without margins gives (0, 0)", [&] { plain->add(child); }, {0, 0}},
        {"a box with margins gives them", [&] { box->setMargins(5); box->add(child); }, {5, 5}},
        {"the left margin", [&] { box->setMarginLeft(7); }, {7, 5}},
        {"the top margin", [&] { box->setMarginTop(2); }, {7, 2}},
        {"margins back to 0", [&] { box->setHMargins(0); box->setVMargins(0); }, {0, 0}},
        {"margins again", [&] { box->setMargins(3); }, {3, 3}},
        {"out of the margins", [&] { plain->add(child); }, {0, 0}},
        {"a detached box with margins", [&] { detached->setMargins(6); detached->add(child); }, {6, 6}},
        {"its margins gone while detached", [&] { detached->setMargins(0); }, {0, 0}},
        {"an origin set by hand", [&] { child->setOrigin(9, 9); }, {9, 9}},
        {"attaching gives the origin again", [&] { column->add(detached); }, {0, 0}},
    };
    for (const Change& change : changes) {
        change.act();
        EXPECT_EQ((Point{child->getOriginX(), child->getOriginY()}), change.origin) << change.what;
    }
    // Adding the child to a new parent takes it out of the old one, so it ends in detached and
    // plain ends empty.
    EXPECT_EQ(child->getParent(), detached);
    EXPECT_EQ(plain->getChildCount(), 0);
}

TEST_F(ComponentTest, ScreenPointsCountUpToBothEnds)
{
    Box* column = openColumn();
    Sized* child = new Sized(30, 20, 30, 20);
    column->add(child);
    ASSERT_EQ(child->getScreenX(), 100);
    ASSERT_EQ(child->getScreenY(), 100);
    // Both ends count: the 30 × 20 child at (100, 100) accepts x 100 and 130 and y 100 and 120. It
    // rejects 99 and 131 on x and 99 and 121 on y, so it answers for 31 × 21 points.
    const std::pair<Point, bool> cases[] = {
        {{100, 100}, true}, {{130, 120}, true}, {{115, 110}, true}, {{99, 100}, false},
        {{100, 99}, false}, {{131, 120}, false}, {{130, 121}, false},
    };
    for (const auto& [point, inside] : cases)
        EXPECT_EQ(child->containsScreenPoint(point.x, point.y), inside) << point.x << "," << point.y;
    child->setVisible(false, false);
    // A hidden child contains no point at all, not even its own top-left corner.
    EXPECT_FALSE(child->containsScreenPoint(child->getScreenX(), child->getScreenY())) << "not while hidden";
}

struct CentreCase {
    int parentWidth;
    int parentHeight;
    int margin;
    int width;
    int height;
    Point centred;
};

class CentreTest : public ::testing::TestWithParam<CentreCase> {};

// The parent is a pooled box with no window. centreHorizontally must move x only and leave y at 0.
// centreInParent then centres on both axes, inside the area left by the parent's margins, with
// positions measured from that area.
TEST_P(CentreTest, CentresInTheParentsInnerArea)
{
    const CentreCase& c = GetParam();
    s::thread::PooledPtr<Box> parent(s::thread::take<Box>());
    parent->setMargins(c.margin);
    parent->setSize(c.parentWidth, c.parentHeight);
    Sized* child = new Sized();
    parent->add(child);
    child->setSize(c.width, c.height);
    child->centreHorizontally();
    EXPECT_EQ((Point{child->getX(), child->getY()}), (Point{c.centred.x, 0}));
    child->centreInParent();
    EXPECT_EQ((Point{child->getX(), child->getY()}), c.centred);
}

// Worked rows: (100 - 30) / 2 = 35 and (50 - 20) / 2 = 15. A width of 101 gives 71 / 2, which
// still lands on 35. A margin of 10 leaves 80 × 30, so (80 - 30) / 2 = 25 and (30 - 20) / 2 = 5. A
// child larger than the parent stays at 0. A full-width child gives x 0 and y (50 - 10) / 2 = 20.
INSTANTIATE_TEST_SUITE_P(Sizes, CentreTest,
                         ::testing::Values(CentreCase{100, 50, 0, 30, 20, {35, 15}},
                                           CentreCase{101, 51, 0, 30, 20, {35, 15}},
                                           CentreCase{100, 50, 10, 30, 20, {25, 5}},
                                           CentreCase{100, 50, 0, 120, 60, {0, 0}},
                                           CentreCase{100, 50, 0, 100, 10, {0, 20}}));

TEST(BackgroundTest, TheNamedBackgroundsAreOpaqueColours)
{
    // A fresh Sized starts transparent, with the button-face system colour as its background.
    Sized c;
    EXPECT_TRUE(c.isTransparent());
    EXPECT_EQ(c.getBackgroundColor(), system_colour::kButtonFace);
    // Each setter must set exactly its colour and leave the component opaque.
    const std::pair<std::function<void()>, Colour> cases[] = {
        {[&] { c.setBackgroundLight(false); }, rgb(128, 128, 128)},
        {[&] { c.setBackgroundWhite(false); }, rgb(255, 255, 255)},
        {[&] { c.setBackgroundBlack(false); }, rgb(0, 0, 0)},
        {[&] { c.setBackgroundColor(1, 2, 3, false); }, rgb(1, 2, 3)},
        {[&] { c.setBackgroundSystem(false); }, rgb(0xF0, 0xF0, 0xF0)},
    };
    for (const auto& [set, colour] : cases) {
        c.setTransparent(false);
        set();
        EXPECT_EQ(c.getBackgroundColor(), colour);
        EXPECT_FALSE(c.isTransparent());
    }
}

TEST_F(ComponentTest, ContainersAttachAChildByMessage)
{
    Box* column = openColumn();
    Sized* child = new Sized(5, 5, 5, 5);
    // The child's pointer travels in the WParam. Once attached, the child belongs to the column's
    // window as well.
    column->sendMessage(msg::kAttachChild, reinterpret_cast<s::platform::WParam>(child));
    EXPECT_EQ(child->getParent(), column);
    EXPECT_EQ(child->getWindow(), column->getWindow());
    Sized* leaf = new Sized();
    // A leaf does not attach anything, so leaf stays without a parent and the test deletes it
    // itself.
    child->sendMessage(msg::kAttachChild, reinterpret_cast<s::platform::WParam>(leaf));
    EXPECT_EQ(leaf->getParent(), nullptr) << "a leaf has no children";
    delete leaf;

    Box* box = makeBox(-1, -1, 0, 0, -1, -1, -1, -1, layout::kVertical);
    Window* window = column->getWindow();
    // Sent through the native window, the message attaches the box to the window itself, next to
    // the column, which makes two children.
    window->getNativeWindow()->send(msg::kAttachChild, reinterpret_cast<s::platform::WParam>(box));
    EXPECT_EQ(box->getParent(), window);
    EXPECT_EQ(window->getChildCount(), 2);
}

TEST(RemovalTest, AChildRemovedWithDestroyIsEmptiedAndReset)
{
    // Both boxes live on the stack; recycled counts how often each was recycled.
    RecordedBox child;
    RecordedBox grandchild;
    // Every setting below differs from its default, so the checks after removal show that each one
    // was reset.
    s::thread::PooledPtr<Box> parent(s::thread::take<Box>());
    child.setHorizontal();
    child.setHAlignRight();
    child.setVAlignBottom();
    child.setHSpacing(4);
    child.setMargins(3);
    child.setMinWidthFloor(10);
    child.setNoMinHeight(true);
    child.setPercentWidth(50, false);
    child.setFixedHeight(20, false);
    child.setBackgroundColor(1, 2, 3, false);
    child.setVisible(false, false);
    child.setNoShowHide(true);
    EventLog clicks;
    child.addClickListener(&clicks);
    child.add(&grandchild);
    parent->add(&child);
    child.setBounds(5, 6, 30, 40);

    // Removing with destroy recycles the grandchild and the child once each, and takes every child
    // out of the child.
    parent->remove(&child, true);
    EXPECT_EQ(child.recycled, 1);
    EXPECT_EQ(grandchild.recycled, 1) << "emptied first";
    EXPECT_EQ(parent->getChildCount(), 0);
    EXPECT_EQ(child.getParent(), nullptr);
    EXPECT_EQ(child.getChildCount(), 0);
    EXPECT_EQ(Rect::fromSize(child.getX(), child.getY(), child.getWidth(), child.getHeight()), Rect{});
    EXPECT_EQ((Point{child.getOriginX(), child.getOriginY()}), (Point{0, 0}));
    EXPECT_EQ(child.getPercentWidth(), -1);
    EXPECT_EQ(child.getFixedHeight(), -1);
    EXPECT_EQ(child.getBackgroundColor(), system_colour::kButtonFace);
    EXPECT_TRUE(child.isTransparent());
    EXPECT_TRUE(child.isShown());
    EXPECT_EQ(child.getLayoutKind(), layout::kVertical);
    EXPECT_EQ(child.getHAlign(), layout::kLeft);
    EXPECT_EQ(child.getVAlign(), layout::kTop);
    EXPECT_EQ(child.getHSpacing(), 0);
    EXPECT_EQ(child.getMarginLeft(), 0);
    EXPECT_EQ(child.getMarginBottom(), 0);
    EXPECT_TRUE(child.isHitTransparent());
    // The last checks prove that the reset settings really work: the minimum-width floor is gone,
    // a minimum height is taken from content sizes again, and hiding is heard again now that
    // noShowHide is off.
    child.doLayout();
    EXPECT_EQ(child.getMinWidth(), 0) << "no floor";
    child.setContentSizes(0, 7, 0, 7);
    EXPECT_EQ(child.getMinHeight(), 7) << "a minimum height again";
    child.setVisible(false, false);
    EXPECT_FALSE(child.isShown()) << "show and hide heard again";
}

// Each box records itself in order when it is recycled, so the vector shows that removeAll(true)
// goes from the last child to the first.
TEST(RemovalTest, RemoveAllGoesFromTheLastChildToTheFirst)
{
    std::vector<const RecordedBox*> order;
    RecordedBox a(&order);
    RecordedBox b(&order);
    RecordedBox c(&order);
    s::thread::PooledPtr<Box> parent(s::thread::take<Box>());
    parent->add(&a);
    parent->add(&b);
    parent->add(&c);
    parent->removeAll(true);
    EXPECT_EQ(order, (std::vector<const RecordedBox*>{&c, &b, &a}));
    EXPECT_EQ(parent->getChildCount(), 0);
}

// Ownership rule: an owned drawer is recycled once when the box lets go of it, whether a setter
// replaces it or the box is given back. A drawer passed with false is never recycled by the box.
// Setting the drawer already in use a second time keeps it and does not recycle it.
TEST(BackgroundDrawerTest, AnOwnedDrawerGoesBackOnceWhenLetGo)
{
    BandDrawer first(rgb(0, 0, 200), 10);
    BandDrawer second(rgb(0, 200, 0), 10);
    s::thread::PooledPtr<Box> box(s::thread::take<Box>());
    box->setBackgroundDrawer(&first, true);
    box->setBackgroundDrawer(&first, true);
    EXPECT_EQ(first.recycled, 0) << "the drawer in use set again is kept";
    EXPECT_EQ(box->getBackgroundDrawer(), &first);
    box->setBackgroundDrawer(&second, true);
    EXPECT_EQ(first.recycled, 1);
    EXPECT_EQ(box->getBackgroundDrawer(), &second);
    // Replacing the owned second with an unowned drawer recycles second here.
    box->setBackgroundDrawer(&first, false);
    EXPECT_EQ(second.recycled, 1);
    // Giving the box back leaves first untouched, because the box does not own it.
    box.reset();
    EXPECT_EQ(first.recycled, 1) << "not owned: kept by whoever set it";
    EXPECT_EQ(second.recycled, 1);

    s::thread::PooledPtr<Box> owner(s::thread::take<Box>());
    owner->setBackgroundDrawer(&second, true);
    owner.reset();
    EXPECT_EQ(second.recycled, 2) << "given back with the box";
}

}  // namespace
