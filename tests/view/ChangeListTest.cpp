/*
 * Tests the change log's list view in a headless window: changes queued as pending records go
 * through a log cycle into the list, and the tests read the rows back by path. They check that
 * drive and text filters hide rows and bring back the same row objects, that the selection and
 * focus outlive filtering, and that the saved HTML page holds only shown rows, escaped, in the
 * list's order.
 */
#include "ChangeLogTestSupport.h"
#include "ToolkitTesting.h"
#include "ViewTesting.h"
#include "changelog/ChangeFilters.h"
#include "changelog/ChangeLog.h"
#include "changelog/ChangeRow.h"
#include "changelog/KindCaptions.h"
#include "changelog/PendingChanges.h"
#include "gui/listbox/ListBox2.h"
#include "gui/listbox/ListBoxEx.h"
#include "view/ChangeColumns.h"
#include "view/ListChangeView.h"
#include "view/LogRows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace win = s::gui::win;
namespace lb = s::gui::listbox2;
using changelog_test::recordOf;
using K = changelog_test::fa::ChangeKind;
namespace fa = s::file::gui::dialogs::fileaccess;

// The view's list in a headless window, filled by a change log through the view's list; the
// cycles run on the list's own thread, the test's.
class ChangeList : public s::gui::testing::HeadlessDesk {
protected:
    void SetUp() override
    {
        HeadlessDesk::SetUp();
        localizer = view_test::programLocalizer();
        win::Window* window = openWindow(s::platform::Rect::fromSize(0, 0, 900, 400));
        window->setClientEdge(false);
        box = win::makeListBoxEx(100, 100);
        list = box->getList();
        fa::defineChangeColumns(*list, *localizer);
        win::Box* root = win::makeBox(100, 100, 0, 0, -1, -1, -1, -1, s::gui::layout::kVertical);
        root->add(box);
        window->add(root);
        // The log writes through the view into the list whose columns defineChangeColumns made;
        // the captions are the kind texts rows show, as the page test finds Create +.
        view = std::make_unique<fa::ListChangeView>(*list, fa::KindCaptions("Create +", "Delete -", "Rename"));
        log = std::make_unique<fa::ChangeLog>(filters, *view);
        pump();
    }
    void TearDown() override
    {
        // The log goes first and its leftover work is pumped while the window and its list still
        // exist.
        log.reset();
        pump();
        HeadlessDesk::TearDown();
    }

    void queue(K kind, const std::string& path, std::int64_t time)
    {
        fa::Change* change = recordOf(kind, path);
        change->setTime(time);
        view_test::queueRecord(pending, change);
    }
    void cycle(bool clear = false)
    {
        changelog_test::runCycle(pending, *log, clear);
        // Pumping lets the list handle the cycle's work before rows are read.
        pump();
    }
    std::vector<std::string> shownPaths()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < list->getRowCount(); ++i)
            paths.emplace_back(fa::rowFullPath(*list->getRow(i)));
        return paths;
    }

    s::thread::PooledPtr<s::lang::Localizer> localizer;
    win::ListBoxEx* box = nullptr;
    win::ListBox2* list = nullptr;
    fa::PendingChanges pending;
    // Drive 0 is /a and drive 1 is /b, as disabling drive 0 in the first test shows.
    fa::ChangeFilters filters{{"/a", "/b"}};
    std::unique_ptr<fa::ListChangeView> view;
    std::unique_ptr<fa::ChangeLog> log;
};

TEST_F(ChangeList, ADriveSwitchedOffAndOnBringsBackExactlyItsRowsInTheirOrder)
{
    queue(K::Created, "/a/one", 1000);
    queue(K::Created, "/b/two", 2000);
    queue(K::Written, "/a/three", 3000);
    queue(K::Deleted, "/b/four", 4000);
    cycle();
    EXPECT_EQ(shownPaths(), (std::vector<std::string>{"/b/four", "/a/three", "/b/two", "/a/one"})) << "newest first";
    // Rows are kept by path so the test can tell whether a returning change gets its old row
    // object.
    std::map<std::string, lb::Record*> rows;
    for (int i = 0; i < list->getRowCount(); ++i)
        rows[std::string(fa::rowFullPath(*list->getRow(i)))] = list->getRow(i);

    filters.setDriveEnabled(0, false, nullptr);
    cycle();
    EXPECT_EQ(shownPaths(), (std::vector<std::string>{"/b/four", "/b/two"}));

    // A change on a hidden drive is kept, and appears in time order once the drive is back.
    queue(K::Created, "/a/five", 5000);
    cycle();
    EXPECT_EQ(shownPaths(), (std::vector<std::string>{"/b/four", "/b/two"})) << "a hidden drive's new change";

    filters.setDriveEnabled(0, true, nullptr);
    cycle();
    EXPECT_EQ(shownPaths(), (std::vector<std::string>{"/a/five", "/b/four", "/a/three", "/b/two", "/a/one"}));
    for (int i = 0; i < list->getRowCount(); ++i) {
        const std::string path(fa::rowFullPath(*list->getRow(i)));
        // /a/five is new, so only the four first paths are compared.
        if (rows.count(path) != 0) {
            EXPECT_EQ(list->getRow(i), rows[path]) << path << " came back with another row";
        }
    }
}

// The user's selection is of changes: the filter box hides rows, it does not unselect them. The
// selected rows that stay shown stay selected, the hidden ones come back selected when the text
// goes, and the focus stays on its row. Both ways of hiding: most rows at once (a word over a
// long log empties the list and adds back the rest) and a few rows one by one.
TEST_F(ChangeList, SelectionSurvivesAFilterThatHidesAndShowsRowsAgain)
{
    constexpr int kCount = 300;
    // i = 29, 59 … 299 make keep- paths, 10 of 300; times 1000 + i put keep-299 on top.
    for (int i = 0; i < kCount; ++i)
        queue(K::Created, "/a/" + std::string(i % 30 == 29 ? "keep-" : "other-") + std::to_string(i), 1000 + i);
    cycle();
    ASSERT_EQ(list->getRowCount(), kCount);
    const auto rowAt = [&](const std::string& path) -> lb::Record* {
        for (int i = 0; i < list->getRowCount(); ++i)
            if (fa::rowFullPath(*list->getRow(i)) == path)
                return list->getRow(i);
        return nullptr;
    };
    const auto selectedPaths = [&] {
        std::set<std::string> paths;
        lb::Record* row = nullptr;
        std::int64_t serial = 0;
        for (int i = 0; list->getSelected(i, &row, &serial); ++i)
            paths.emplace(fa::rowFullPath(*row));
        return paths;
    };
    // Newest first: the top row is /a/keep-299. A click gives it the selection and the focus.
    ASSERT_EQ(fa::rowFullPath(*list->getRow(0)), "/a/keep-299");
    // The y is half a row below rowsTop, the middle of row 0.
    click(*list, 200, list->rowsTop() + list->rowHeight() / 2);
    for (const char* path : {"/a/keep-269", "/a/other-298", "/a/other-100"}) {
        lb::Record* row = rowAt(path);
        ASSERT_NE(row, nullptr) << path;
        // selectRow adds to the selection, and the focus stays on keep-299.
        list->selectRow(row, row->getSerial());
    }
    pump();
    const std::set<std::string> chosen = {"/a/keep-299", "/a/keep-269", "/a/other-298", "/a/other-100"};
    ASSERT_EQ(selectedPaths(), chosen);
    lb::Record* focus = list->model().selection().getFocus();
    ASSERT_EQ(focus, rowAt("/a/keep-299"));

    filters.setText("keep");
    cycle();
    EXPECT_EQ(list->getRowCount(), kCount / 30);
    EXPECT_EQ(selectedPaths(), (std::set<std::string>{"/a/keep-299", "/a/keep-269"}));
    EXPECT_EQ(list->model().selection().getFocus(), focus);

    filters.setText("");
    cycle();
    EXPECT_EQ(list->getRowCount(), kCount);
    EXPECT_EQ(selectedPaths(), chosen) << "the hidden rows come back selected";
    EXPECT_EQ(list->model().selection().getFocus(), focus);

    // Two minus words hide just those two rows; the hidden keep-299 held the focus, so it reads
    // null until the row is shown again.
    filters.setText("-other-100 -keep-299");
    cycle();
    EXPECT_EQ(list->getRowCount(), kCount - 2);
    EXPECT_EQ(selectedPaths(), (std::set<std::string>{"/a/keep-269", "/a/other-298"}));
    EXPECT_EQ(list->model().selection().getFocus(), nullptr);
    filters.setText("");
    cycle();
    EXPECT_EQ(selectedPaths(), chosen);
    EXPECT_EQ(list->model().selection().getFocus(), focus);
}

TEST_F(ChangeList, TheSavedPageHoldsTheShownRowsInTheListsOrder)
{
    // <, >, & and a quote in the name check the page's escaping.
    queue(K::Created, "/a/<b>&\".txt", 1000);
    queue(K::Written, "/a/hidden", 3000);
    queue(K::Created, "/b/last", 2000);
    cycle();
    // The third flag off drops /a/hidden, the one Written change, leaving two rows.
    filters.setKindFlags({true, true, false, true}, nullptr);
    cycle();
    ASSERT_EQ(list->getRowCount(), 2);

    const fa::LogCells headers = {"Time", "Change", "File Name", "Size", "Folder", "Extension"};
    const std::string page = fa::listPage(*list, "log", headers, nullptr);
    EXPECT_EQ(page.find("hidden"), std::string::npos) << "the hidden row is not in the page";
    EXPECT_NE(page.find("Create +</td><td dir=\"ltr\">&lt;b&gt;&amp;&quot;.txt</td>"), std::string::npos) << page;

    // A click on File Name: that column first, its direction turned (names from Z to A).
    filters.setKindFlags({true, true, true, true}, nullptr);
    cycle();
    // Column 2 is File Name; by descending name the page shows last, then hidden, then the <b>
    // name.
    list->sortBy(2);
    list->sort();
    pump();
    const std::string byName = fa::listPage(*list, "log", headers, nullptr);
    const std::size_t first = byName.find("&lt;b&gt;");
    const std::size_t second = byName.find("hidden");
    const std::size_t third = byName.find("last");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(third, second);
    EXPECT_LT(second, first);

    // After a clearing cycle no <tr> follows the Extension header.
    cycle(true);
    const std::string empty = fa::listPage(*list, "log", headers, nullptr);
    EXPECT_EQ(empty.find("<tr>", empty.find("Extension")), std::string::npos) << "only the header row";
}

}  // namespace
