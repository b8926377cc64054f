/*
 * Checks that watchRoots gives one outcome per root and that changes under the watched roots reach
 * the pending queue. Four roots are set up: two existing folders, a folder path that does not
 * exist yet, and a plain file. The first three are watched and the file is refused with its
 * reason. Files are then made, renamed and created under each root, and the queue is polled until
 * the expected records show up.
 */
#include "access/WatchSetup.h"
#include "changelog/Change.h"
#include "changelog/PendingChanges.h"
#include "monitor/CDirectoryChangeWatcher.h"
#include "platform/ErrorCodes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using K = fa::ChangeKind;
using Record = std::pair<K, std::string>;

// Waits (up to ten seconds) until every expected record is queued; the queue's records then.
std::vector<Record> waitForRecords(fa::PendingChanges& pending, const std::vector<Record>& expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::vector<Record> records;
        // Each pass copies kind and path out under the queue's lock, so the comparison runs on a
        // snapshot and not on a queue the watcher thread may still be adding to.
        pending.withLocked([&](const std::vector<fa::Change*>& queue) {
            for (const fa::Change* change : queue)
                records.emplace_back(change->getKind(), change->getFullPath());
        });
        // Only presence is checked here, so extra records such as writes do not delay the return.
        const bool all = std::all_of(expected.begin(), expected.end(), [&](const Record& record) {
            return std::find(records.begin(), records.end(), record) != records.end();
        });
        // On a timeout the partial records are still returned, so the checks below fail showing
        // what did arrive.
        if (all || std::chrono::steady_clock::now() > deadline)
            return records;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(WatchRoots, EachRootGetsItsHandlerAndFailuresTheirReason)
{
    s::testing::TempFolder first;
    s::testing::TempFolder second;
    s::testing::TempFolder third;
    s::testing::writeWhole(first.file("plain-file"), "x");
    fa::PendingChanges pending;
    CDirectoryChangeWatcher watcher;
    const std::vector<std::string> roots = {first.path().string(), second.path().string(), third.file("later/w"),
                                            first.file("plain-file")};
    // Outcomes come back one per root and in the roots' order, which the index checks below depend
    // on.
    const std::vector<fa::WatchOutcome> outcomes = fa::watchRoots(watcher, roots, pending);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[0].error, 0);
    EXPECT_EQ(outcomes[1].error, 0);
    EXPECT_FALSE(outcomes[0].backend.empty());
    EXPECT_FALSE(outcomes[0].notThereYet);
    // Not there yet: watched from when it comes.
    EXPECT_EQ(outcomes[2].error, 0);
    EXPECT_TRUE(outcomes[2].notThereYet);
    // A regular file given as a root is refused with a readable reason, keeps its root text and
    // gets no backend.
    EXPECT_EQ(fa::watchErrorText(outcomes[3].error), "not a directory");
    EXPECT_EQ(outcomes[3].root, roots[3]);
    EXPECT_TRUE(outcomes[3].backend.empty());

    s::testing::writeWhole(first.file("made.txt"), "12345");
    s::testing::writeWhole(second.file("old.txt"), "1");
    // The rename inside a watched folder must appear as a RenamedFrom record directly followed by
    // its RenamedTo, as checked below.
    std::filesystem::rename(second.file("old.txt"), second.file("new.txt"));
    // create_directories makes both later and later/w, but only the appearance of later/w, the
    // pending root, is expected as a Created record.
    std::filesystem::create_directories(third.file("later/w"));
    s::testing::writeWhole(third.file("later/w/came.txt"), "1");
    const std::vector<Record> records = waitForRecords(
        pending, {{K::Created, first.file("made.txt")}, {K::RenamedFrom, second.file("old.txt")},
                  {K::RenamedTo, second.file("new.txt")}, {K::Created, third.file("later/w")},
                  {K::Created, third.file("later/w/came.txt")}});
    EXPECT_NE(std::find(records.begin(), records.end(), Record{K::Created, third.file("later/w/came.txt")}),
              records.end());
    const auto from = std::find(records.begin(), records.end(), Record{K::RenamedFrom, second.file("old.txt")});
    ASSERT_NE(from, records.end());
    // Guards the from[1] read below against a RenamedFrom that is the last record.
    ASSERT_NE(from + 1, records.end());
    EXPECT_EQ(from[1], (Record{K::RenamedTo, second.file("new.txt")}));
    EXPECT_NE(std::find(records.begin(), records.end(), Record{K::Created, first.file("made.txt")}), records.end());
    // Ends all watches while the temp folders still exist, since they were declared earlier and
    // are destroyed later.
    watcher.removeAllWatches();
}

}  // namespace
