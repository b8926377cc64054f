/*
 * End-to-end tests of the list page on the X display, driven by xdotool. The tests sort by the
 * Size header, drag the Folder header, select a row and drag the scroll thumb. Each test gets a
 * fresh window holding a ListPage with the default 20,000 rows. Every read of list state goes
 * through onWindow, which runs a lambda on the window's thread and hands back its value. Component
 * points are turned into screen points before xdotool gets them, and settle() gives the server and
 * the window's thread time to catch up after each action.
 */
#include "ListPage.h"
#include "ScreenCapture.h"
#include "gui/drawer/Skinner.h"
#include "gui/listbox/ListHeader.h"
#include "gui/listbox/ScrollBar.h"
#include "gui/skin/ThinWindow.h"
#include "platform/x11/X11WindowSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace s::gui;
using namespace s::gui::win;
using s::gui::gallery::ListPage;
using s::platform::Rect;
using s::testing::Image;

// The skin's selection colour (C9 of Black Black II).
constexpr std::uint32_t kSelection = 0xCCCCCC;

// The gallery's list page on the X display, driven by xdotool as a person would use it.
class ListPageE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(OSTREL_SCREENSHOTS_DIR);
        skinner.reset(drawer::skin::makeSkinner());
        skinner->selectSkin("Black Black II");
        window = s::thread::take<Window>();
        window->setBounds(40, 40, 800, 600);
        window->setTitle("Ostrel list gallery");
        window->setSkinner(skinner.get());
        ASSERT_TRUE(window->create({&s::platform::x11::windowSystem(), nullptr, nullptr}));
        page = std::make_unique<ListPage>();
        page->buildInto(*window);
        window->show(s::platform::SW_SHOW);
        settle();
    }
    void TearDown() override
    {
        // The page goes before the window is recycled, because its destructor clears the list
        // through the window's thread.
        page.reset();
        if (window != nullptr)
            window->recycle();
        skinner.reset();
    }

    static void settle() { s::testing::runCommand("xdotool sleep 0.4"); }
    static void xdotool(const std::string& arguments)
    {
        std::string output;
        // A nonzero exit status fails the check, and the arguments and xdotool's output are shown
        // in the message.
        EXPECT_EQ(s::testing::runCommand("xdotool " + arguments, &output), 0) << arguments << ": " << output;
    }
    template <class F>
    auto onWindow(F&& read)
    {
        // The value is value-initialised and assigned on the window's thread. This needs a lambda
        // that returns, by value, a type that can be default-constructed.
        decltype(read()) value{};
        window->runOnThread([&] { value = read(); });
        return value;
    }
    ListBox2& list() { return *page->list; }
    // The screen point of a point of a component, read on the window's thread.
    std::pair<int, int> screenOf(const Component& c, int x, int y)
    {
        return onWindow([&] { return std::pair<int, int>{c.getScreenX() + x, c.getScreenY() + y}; });
    }
    // The middle of a column's header.
    std::pair<int, int> headerOf(int column)
    {
        const ListHeader& header = *list().getHeader();
        const auto [x, y] = onWindow([&] {
            // The x of a column is the middle between its left edge and whichever is smaller, its
            // natural right edge or the header's width. A column from 600 to 900 in a 780-wide
            // header is hit at 690, inside its visible part.
            for (const ColumnSpan& span : list().columnSpans()) {
                if (span.column == column)
                    return std::pair<int, int>{(span.left + std::min(span.naturalRight, header.getWidth())) / 2, header.getHeight() / 2};
            }
            // No span has this column.
            return std::pair<int, int>{-1, -1};
        });
        return screenOf(header, x, y);
    }
    std::vector<std::int64_t> sizes(int first, int count)
    {
        return onWindow([&] {
            std::vector<std::int64_t> out;
            // Stops at the row count, so near the end fewer than count values come back. Cell 3 is
            // the Size column, and a row without that cell gives INT64_MIN.
            for (int i = first; i < first + count && i < list().getRowCount(); ++i) {
                const s::gui::listbox2::SubRecord* cell = list().getRow(i)->getCell(3);
                out.push_back(cell != nullptr ? cell->getValue().integer() : INT64_MIN);
            }
            return out;
        });
    }
    Image shoot(const std::string& file)
    {
        settle();
        Image shot;
        std::string error;
        unsigned long handle = 0;
        window->runOnThread([&] { handle = s::platform::x11::nativeHandle(*window->getNativeWindow()); });
        EXPECT_TRUE(s::testing::captureWindow(handle, &shot, &error)) << error;
        EXPECT_TRUE(s::testing::writePng(shot, std::string(OSTREL_SCREENSHOTS_DIR) + "/" + file));
        return shot;
    }

    s::thread::PooledPtr<drawer::Skinner> skinner;
    std::unique_ptr<ListPage> page;
    Window* window = nullptr;
};

TEST_F(ListPageE2ETest, AClickOnTheSizeHeaderReversesTheOrder)
{
    // The page starts with all of its default rows.
    EXPECT_EQ(onWindow([&] { return list().getRowCount(); }), ListPage::kDefaultRows);
    shoot("list-page.png");
    // Column 3 is Size.
    const auto size = headerOf(3);
    xdotool("mousemove --sync " + std::to_string(size.first) + " " + std::to_string(size.second) + " click 1");
    settle();
    // Size is now the first sort key, its direction flipped: largest first.
    std::vector<std::int64_t> first = sizes(0, 50);
    ASSERT_EQ(first.size(), 50u);
    // Sorted along the reversed iterators means the values never increase from the front.
    EXPECT_TRUE(std::is_sorted(first.rbegin(), first.rend())) << "largest first";
    EXPECT_GT(first.front(), 4000000);
    shoot("list-size-descending.png");
    // The pointer still rests on the Size header, so this is a second click there, 0.6 s later.
    xdotool("sleep 0.6 click 1");
    settle();
    first = sizes(0, 50);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end())) << "smallest first";
    EXPECT_EQ(first.front(), -1) << "unknown sizes (shown as -) are the smallest";
    // The last 20 rows of the list.
    const std::vector<std::int64_t> last = sizes(ListPage::kDefaultRows - 20, 20);
    EXPECT_TRUE(std::is_sorted(last.begin(), last.end()));
    EXPECT_GT(last.back(), 4000000);
    shoot("list-size-ascending.png");
}

TEST_F(ListPageE2ETest, DraggingTheFolderHeaderLeftMovesItsColumn)
{
    // At first the columns are in their defined order.
    EXPECT_EQ(onWindow([&] { return list().getColumnOrder(); }), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    const auto folder = headerOf(4);
    const auto change = headerOf(1);
    xdotool("mousemove --sync " + std::to_string(folder.first) + " " + std::to_string(folder.second) + " mousedown 1");
    // Moves in 40-pixel steps. With Folder at 500 and Change at 150, the pointer passes 480, 440
    // and on down to 160, then is released at 120.
    for (int x = folder.first - 20; x > change.first - 30; x -= 40)
        xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(folder.second));
    xdotool("mousemove --sync " + std::to_string(change.first - 30) + " " + std::to_string(folder.second) + " mouseup 1");
    settle();
    const std::vector<int> order = onWindow([&] { return list().getColumnOrder(); });
    // Folder, column 4, now sits just before Change.
    EXPECT_EQ(order, (std::vector<int>{0, 4, 1, 2, 3, 5, 6}));
    // The header keeps the same order as the list.
    EXPECT_EQ(onWindow([&] { return list().getHeader()->getColumnOrder(); }), order);
    shoot("list-folder-moved.png");
}

TEST_F(ListPageE2ETest, AClickOnARowShowsTheBand)
{
    // The vertical middle of row 3 in list coordinates. With rowsTop 17 and row height 17 this is
    // 17 + 51 + 8 = 76.
    const int rowY = onWindow([&] { return list().rowsTop() + 3 * list().rowHeight() + list().rowHeight() / 2; });
    const auto at = screenOf(list(), 300, rowY);
    xdotool("mousemove --sync " + std::to_string(at.first) + " " + std::to_string(at.second) + " click 1 mousemove 5 5");
    settle();
    EXPECT_EQ(onWindow([&] { return list().getSelectedCount(); }), 1);
    EXPECT_TRUE(onWindow([&] { return list().getRow(3)->isSelected(); }));
    const Image shot = shoot("list-row-selected.png");
    const Rect r = onWindow([&] { return list().windowRect(); });
    // Full-row selection: the band across the row, to the right edge; the rows around it not.
    EXPECT_EQ(shot.at(r.left + 2, r.top + rowY - 5), kSelection);
    EXPECT_EQ(shot.at(r.right - 3, r.top + rowY - 5), kSelection);
    const int below = rowY + onWindow([&] { return list().rowHeight(); });
    // The same offset one row lower lies outside the band.
    EXPECT_NE(shot.at(r.left + 2, r.top + below - 5), kSelection);
}

TEST_F(ListPageE2ETest, DraggingTheThumbToTheBottomShowsTheLastRow)
{
    ScrollBar* bar = page->box->getVerticalBar();
    // With 20,000 rows the vertical bar must be shown.
    ASSERT_TRUE(onWindow([&] { return bar->isShown(); }));
    // The thumb's zone is in the bar's own coordinates, so screenOf turns its middle into a screen
    // point.
    const Rect thumb = onWindow([&] { return bar->geometry().zones[ScrollBar::kThumb]; });
    const auto from = screenOf(*bar, thumb.left + thumb.width() / 2, thumb.top + thumb.height() / 2);
    const int barBottom = onWindow([&] { return bar->getScreenY() + bar->getHeight(); });
    xdotool("mousemove --sync " + std::to_string(from.first) + " " + std::to_string(from.second) + " mousedown 1");
    // Drags in 50-pixel steps to 40 px past the bar's bottom, so the thumb ends pinned at the end
    // of its track.
    for (int y = from.second + 50; y < barBottom + 40; y += 50)
        xdotool("mousemove --sync " + std::to_string(from.first) + " " + std::to_string(y));
    xdotool("mousemove --sync " + std::to_string(from.first) + " " + std::to_string(barBottom + 40) + " mouseup 1");
    settle();
    EXPECT_EQ(onWindow([&] { return list().verticalScroll().getPosition(); }),
              onWindow([&] { return list().verticalScroll().getMaxPosition(); }));
    // The last row is in the view, whole.
    const int lastRowBottom = onWindow([&] {
        // The bottom of the last row in list coordinates: the top of the rows plus all their
        // heights, less the scroll position.
        return list().rowsTop() + list().getRowCount() * list().rowHeight() - list().verticalScroll().getPosition();
    });
    EXPECT_LE(lastRowBottom, onWindow([&] { return list().getHeight(); }));
    // One pixel above that bottom lies in the last row, whose index is one less than the row
    // count.
    EXPECT_EQ(onWindow([&] { return list().rowAt(lastRowBottom - 1); }), ListPage::kDefaultRows - 1);
    shoot("list-thumb-bottom.png");
}

}  // namespace
