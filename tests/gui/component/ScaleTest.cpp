// The display scale: the program's pixel sizes (written for 96 DPI) at the display's DPI.
#include "ToolkitTesting.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Spacer.h"
#include "platform/Display.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::HeadlessDesk;
using s::platform::Rect;
namespace hl = s::platform::headless;

TEST(DisplayScaleTest, QuarterStepsOfTheDpiOverNinetySixNeverBelowOne)
{
    // scaleForDpi rounds DPI / 96 to the nearest quarter and never goes below 1. For example, 110
    // / 96 ≈ 1.146 gives 1.25, 100 / 96 ≈ 1.042 gives 1.0, and 72 / 96 = 0.75 is raised to 1.0.
    const std::map<double, double> table{{96, 1.0},  {100, 1.0}, {72, 1.0},   {110, 1.25},
                                         {120, 1.25}, {144, 1.5}, {168, 1.75}, {192, 2.0}, {288, 3.0}};
    for (const auto& [dpi, scale] : table)
        EXPECT_EQ(s::platform::scaleForDpi(dpi), scale) << dpi << " DPI";
}

// The same tree on a desktop at 96 DPI and on one at 192 DPI.
class ScaledLayoutTest : public HeadlessDesk {
protected:
    void SetUp() override
    {
        HeadlessDesk::SetUp();
        // A second headless system at 192 DPI, whose monitor and work area are twice the size of
        // the default desktop's.
        doubled.desktop().dpi = 192.0;
        doubled.desktop().monitors = {{Rect::fromSize(0, 0, 2560, 2048), Rect::fromSize(0, 0, 2560, 2000)}};
        std::string error;
        doubledDisplay = doubled.openDisplay(&error);
        ASSERT_NE(doubledDisplay, nullptr) << error;
    }
    void TearDown() override
    {
        // Every built window is recycled before the doubled display is released, and the base
        // teardown runs last.
        for (Window* w : m_built)
            w->recycle();
        doubledDisplay.reset();
        HeadlessDesk::TearDown();
    }

    // A tree of fixed sizes, margins and spacings only, so it scales exactly.
    Window* build(s::platform::Display& on, std::map<std::string, const Component*>* parts)
    {
        // Each window is recorded in m_built so that TearDown can give it back.
        Window* window = s::thread::take<Window>();
        m_built.push_back(window);
        window->setBounds(10, 20, 300, 200);
        EXPECT_TRUE(window->createIn(on));
        Box* row = makeBox(100, -1, 0, 1, 6, -1, 4, 3, layout::kHorizontal);
        Button* ok = makeButton("#Check", 24, 24);
        Button* wide = makeButton("#Stop", 80, 20);
        Spacer* gap = makeSpacer(0, 10);
        // Centring halves the leftover: with an odd one the halves may differ by a pixel.
        gap->setFixedHeight(4);
        row->add(ok);
        row->add(gap);
        row->add(wide);
        Box* column = makeBox(-1, -1, 0, 0, -1, 5, 2, 2, layout::kVertical);
        column->add(row);
        column->add(makeSpacer(1, 7));
        Button* low = makeButton("#X", 30, 12);
        column->add(low);
        window->add(column);
        window->show(s::platform::SW_SHOW);
        hl::pump(on);
        *parts = {{"row", row}, {"ok", ok}, {"gap", gap}, {"wide", wide}, {"column", column}, {"low", low}};
        return window;
    }

    hl::HeadlessWindowSystem doubled;
    std::unique_ptr<s::platform::Display> doubledDisplay;

private:
    std::vector<Window*> m_built;
};

TEST_F(ScaledLayoutTest, AtTwiceTheDpiTheWindowIsTwiceAsLargeAndLaysOutTheSame)
{
    std::map<std::string, const Component*> normal;
    Window* small = build(*display, &normal);
    std::map<std::string, const Component*> twice;
    Window* large = build(*doubledDisplay, &twice);
    EXPECT_EQ(small->scale(), 1.0);
    EXPECT_EQ(large->scale(), 2.0);
    EXPECT_EQ(small->getWidth(), 300) << "at 96 DPI every size as given";
    EXPECT_EQ(small->getHeight(), 200);
    EXPECT_EQ(normal["ok"]->getWidth(), 24);
    EXPECT_EQ(normal["wide"]->getHeight(), 20);
    // The ok button's left edge is 8, the sum 2 + 2 + 4 from the window edge, the column margin
    // and the row margin.
    EXPECT_EQ(normal["ok"]->windowRect().left, 2 + 2 + 4) << "edge, column margin, row margin";
    EXPECT_EQ(large->getWidth(), 600);
    EXPECT_EQ(large->getHeight(), 400);
    for (const auto& [name, part] : normal) {
        SCOPED_TRACE(name);
        const Rect r = part->windowRect();
        // At 192 DPI every part's rectangle in its window must be exactly twice the 96 DPI one,
        // with nothing rounded apart.
        EXPECT_EQ(twice[name]->windowRect(), Rect(2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom));
    }
    // The windows' minimum sizes must double as well.
    EXPECT_EQ(large->getMinWidth(), 2 * small->getMinWidth());
    EXPECT_EQ(large->getMinHeight(), 2 * small->getMinHeight());
}

}  // namespace
