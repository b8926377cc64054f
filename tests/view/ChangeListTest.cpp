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
        view = std::make_unique<fa::ListChangeView>(*list, fa::KindCaptions("Create +", "Delete -", "Rename"));
        log = std::make_unique<fa::ChangeLog>(pending, filters, *view);
        pump();
    }
    void TearDown() override
    {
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
    void cycle()
    {
        log->runCycle();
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
    std::map<std::string, lb::Record*> rows;
    for (int i = 0; i < list->getRowCount(); ++i)
        rows[std::string(fa::rowFullPath(*list->getRow(i)))] = list->getRow(i);

    filters.setDriveEnabled(0, false, nullptr);
    cycle();
    EXPECT_EQ(shownPaths(), (std::vector<std::string>{"/b/four", "/b/two"}));

    queue(K::Created, "/a/five", 5000);
    cycle();
    EXPECT_EQ(shownPaths(), (std::vector<std::string>{"/b/four", "/b/two"})) << "a hidden drive's new change";

    filters.setDriveEnabled(0, true, nullptr);
    cycle();
    EXPECT_EQ(shownPaths(), (std::vector<std::string>{"/a/five", "/b/four", "/a/three", "/b/two", "/a/one"}));
    for (int i = 0; i < list->getRowCount(); ++i) {
        const std::string path(fa::rowFullPath(*list->getRow(i)));
        if (rows.count(path) != 0) {
            EXPECT_EQ(list->getRow(i), rows[path]) << path << " came back with another row";
        }
    }
}

TEST_F(ChangeList, TheSavedPageHoldsTheShownRowsInTheListsOrder)
{
    queue(K::Created, "/a/<b>&\".txt", 1000);
    queue(K::Written, "/a/hidden", 3000);
    queue(K::Created, "/b/last", 2000);
    cycle();
    filters.setKindFlags({true, true, false, true}, nullptr);
    cycle();
    ASSERT_EQ(list->getRowCount(), 2);

    const fa::LogCells headers = {"Time", "Change", "File Name", "Size", "Folder", "Extension"};
    const std::string page = fa::listPage(*list, "log", headers);
    EXPECT_EQ(page.find("hidden"), std::string::npos) << "the hidden row is not in the page";
    EXPECT_NE(page.find("Create +</td><td dir=\"ltr\">&lt;b&gt;&amp;&quot;.txt</td>"), std::string::npos) << page;

    // A click on File Name: that column first, its direction turned (names from Z to A).
    filters.setKindFlags({true, true, true, true}, nullptr);
    cycle();
    list->sortBy(2);
    list->sort();
    pump();
    const std::string byName = fa::listPage(*list, "log", headers);
    const std::size_t first = byName.find("&lt;b&gt;");
    const std::size_t second = byName.find("hidden");
    const std::size_t third = byName.find("last");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(third, second);
    EXPECT_LT(second, first);

    log->requestClear();
    cycle();
    const std::string empty = fa::listPage(*list, "log", headers);
    EXPECT_EQ(empty.find("<tr>", empty.find("Extension")), std::string::npos) << "only the header row";
}

}  // namespace
