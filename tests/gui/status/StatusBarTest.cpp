#include "DiskSeries.h"
#include "ToolkitTesting.h"
#include "gui/drawer/Skinner.h"
#include "gui/skin/ThinWindow.h"
#include "gui/status/Counter.h"
#include "gui/status/StatusBar.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::testing::HeadlessDesk;
using s::platform::Rect;
namespace hl = s::platform::headless;

class StatusBarTest : public HeadlessDesk {
protected:
    void TearDown() override
    {
        for (Window* window : m_skinned)
            window->setSkinner(nullptr);
        HeadlessDesk::TearDown();
    }
    Window* openSkinned()
    {
        Window* window = openWindow(Rect::fromSize(0, 0, 400, 120));
        window->setSkinner(skinner.get());
        pump();
        m_skinned.push_back(window);
        return window;
    }

    s::thread::PooledPtr<drawer::Skinner> skinner{drawer::skin::makeSkinner()};
    std::vector<Window*> m_skinned;
};

// The program's bar is 16 pixels high whatever its drawer prefers (the skins' thin drawer asks for
// 13); its children sit in its content row and the size grip at its bottom-right corner.
TEST_F(StatusBarTest, TheBarIsAsHighAsItsFixedHeightElseAsItsDrawerPrefers)
{
    skinner->selectSkin("Black Black II");
    Window* window = openSkinned();
    StatusBar* bar = makeStatusBar();
    window->setStatusBar(bar);
    pump();
    EXPECT_EQ(bar->getHeight(), 13) << "the thin drawer's height";
    EXPECT_EQ(bar->getY(), window->getInnerHeight() - 13);

    Label* label = makeLabel("Collecting Information..", false, 100001);
    bar->add(label);
    bar->setFixedHeight(16, true);
    window->doLayout();
    pump();
    EXPECT_EQ(bar->getHeight(), 16);
    EXPECT_EQ(bar->getWidth(), window->getInnerWidth());
    EXPECT_EQ(label->getParent(), bar->getContentBox());
    const Button* grip = bar->getGrip();
    EXPECT_EQ(grip->getWidth(), 12);
    EXPECT_EQ(static_cast<const Component*>(grip)->windowRect().right, window->getInnerWidth());
    EXPECT_EQ(static_cast<const Component*>(grip)->windowRect().bottom, window->getInnerHeight());
    // Points no child covers go to the window (which moves by them with easy drag).
    EXPECT_EQ(bar->hitTest({200, 8}), s::platform::HTTRANSPARENT);
}

// The fixed height is the least the bar takes: a text taller than it (a font whose glyphs stand
// higher, a larger size) makes the bar as high as the text, docked or as a box's last row.
TEST_F(StatusBarTest, TheBarGrowsToAContentTallerThanItsFixedHeight)
{
    Window* docked = openWindow(Rect::fromSize(0, 0, 400, 120));
    Window* stacked = openWindow(Rect::fromSize(0, 200, 400, 120));
    Box* column = makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kVertical);
    column->add(makeBox(100, 100, 0, 0, -1, -1, -1, -1, layout::kHorizontal));
    stacked->add(column);
    for (Window* window : {docked, stacked}) {
        StatusBar* bar = makeStatusBar();
        bar->setFixedHeight(16, false);
        Label* label = makeLabel("Collecting Information..", false, 100001);
        bar->add(label);
        if (window == docked)
            window->setStatusBar(bar);
        else
            column->add(bar);
        pump();
        EXPECT_EQ(bar->getHeight(), 16) << "a text lower than the fixed height";
        label->setPointSize(20);
        window->doLayout();
        pump();
        const int text = label->getPreferredHeight();
        ASSERT_GT(text, 16);
        EXPECT_EQ(label->getHeight(), text);
        EXPECT_EQ(bar->getHeight(), text);
        EXPECT_EQ(bar->getY() + bar->getHeight(), window->getInnerHeight()) << "at the window's bottom";
    }
}

// A counter in the bar draws both series in the skin's two colours, and values added from another
// thread are painted on the window's thread after a posted request.
TEST_F(StatusBarTest, ACounterPaintsValuesAddedFromAnotherThreadOnTheWindowsThread)
{
    skinner->selectSkin("Black Black II");
    Window* window = openSkinned();
    StatusBar* bar = makeStatusBar();
    bar->setFixedHeight(16, false);
    Counter* graph = makeCounter(100, 90);
    graph->setShowSecondSeries(true);
    s::gui::testing::setUpAsDiskSeries(*graph->getFirstSeries());
    s::gui::testing::setUpAsDiskSeries(*graph->getSecondSeries());
    bar->add(graph);
    window->setStatusBar(bar);
    pump();

    std::thread feeder([graph] {
        for (int i = 0; i < 3; ++i) {
            graph->getFirstSeries()->addValue(1024);
            graph->getSecondSeries()->addValue(512);
        }
    });
    feeder.join();
    pump();
    const Rect r = graph->windowRect();
    const int x = r.right - 1;
    const auto rgbAt = [&](int y) { return hl::presentedPixel(*window->getNativeWindow(), x, y); };
    EXPECT_EQ(rgbAt(r.bottom - 1), 0xFFA500u) << "the second series (C15) over the first";
    EXPECT_EQ(rgbAt(r.top), 0xD5EB6Bu) << "the first series (C14) above it";
    EXPECT_EQ(rgbAt(r.bottom - r.height() / 2 - 2), 0xD5EB6Bu);
}

// A counter fed from a thread while its window closes: the window and the counter go back to their
// pools meanwhile, and nothing touches freed memory (run under the sanitizers).
TEST(CounterThreadsTest, FeedingWhileTheWindowClosesTouchesNothingFreed)
{
    hl::HeadlessWindowSystem system;
    for (int round = 0; round < 5; ++round) {
        Window* window = s::thread::take<Window>();
        window->setBounds(0, 0, 300, 80);
        ASSERT_TRUE(window->create({&system, nullptr, nullptr}));
        Counter* graph = makeCounter(100, 100);
        graph->getFirstSeries()->setCapacity(100);
        graph->getFirstSeries()->setAutoScale(true);
        counter::CounterData* series = graph->getFirstSeries();
        window->add(graph);
        window->show(s::platform::SW_SHOW);
        std::atomic<bool> stop{false};
        std::atomic<int> added{0};
        std::thread feeder([&] {
            while (!stop.load()) {
                series->addValue(7);
                ++added;
            }
        });
        while (added.load() < 200)
            std::this_thread::yield();
        window->recycle();
        for (int i = 0; i < 200; ++i)
            series->addValue(1);
        stop = true;
        feeder.join();
        // Given back, the counter's series is empty and takes nothing.
        EXPECT_TRUE(series->snapshot().samples.empty());
    }
}

}  // namespace
