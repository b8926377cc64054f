/*
 * Tests for the change log, each driving it through runCycle while a FakeList records every call
 * the log makes on the list. The fixture queues records into the pending queue, runs one cycle at
 * a time and reads back both the log's records and the list's rows. The tests check that a cycle
 * holds redraw, makes rows, adds them in one call, sorts once and releases. They also cover
 * trimming to the limit, clearing, pausing, drive, kind and text filters applied to records
 * already logged, and batches larger than the log can keep.
 */
#include "ChangeLogTestSupport.h"
#include "changelog/ChangeLog.h"
#include "changelog/PendingChanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace changelog_test;
using K = fa::ChangeKind;
using Calls = std::vector<std::string>;
using Paths = std::vector<std::string>;

// Roots become drives by index, so with the default roots drive 0 is "/" and drive 1 is "/home".
class ChangeLogCycle : public ::testing::Test {
protected:
    explicit ChangeLogCycle(std::vector<std::string> roots = {"/", "/home"}) : m_filters(std::move(roots)) {}

    // The log is built here rather than in the constructor, so a derived fixture's roots are
    // already in m_filters when it is made.
    void SetUp() override { m_log = std::make_unique<fa::ChangeLog>(m_filters, m_list); }

    void queue(K kind, const std::string& path)
    {
        m_pending.withLocked([&](std::vector<fa::Change*>& queue) { queue.push_back(recordOf(kind, path)); });
    }
    void queueCreated(const Paths& paths)
    {
        for (const std::string& path : paths)
            queue(K::Created, path);
    }

    Calls cycle()
    {
        // Calls made between cycles are dropped, so the returned list holds only what this cycle
        // did.
        m_list.calls.clear();
        // std::exchange reads the flag and resets it, so one request clears exactly one cycle.
        runCycle(m_pending, *m_log, std::exchange(m_clearNext, false), &m_batches);
        return m_list.takeCalls();
    }

    Paths logged() const
    {
        Paths paths;
        // Index 0 is the oldest record kept, so this returns paths oldest first.
        for (std::size_t i = 0; i < m_log->size(); ++i)
            paths.emplace_back(m_log->at(i).getFullPath());
        return paths;
    }

    // Declared in this order so that the log goes first and its rows still find their list.
    fa::PendingChanges m_pending;
    // Tests change these filters between cycles, and the next cycle applies the change to rows
    // already listed.
    fa::ChangeFilters m_filters;
    FakeList m_list;
    std::unique_ptr<fa::ChangeLog> m_log;
    // The next cycle clears, as after the session's clear.
    bool m_clearNext = false;
    fa::BatchCounts m_batches;
};

TEST_F(ChangeLogCycle, VisibleRecordsAreShownUnderOneHoldAndSortedOnce)
{
    queue(K::Created, "/etc/a");
    queue(K::Written, "/home/u/b");
    // Rows are made before anything is added, all rows go in one addRows call, and the sort runs
    // once inside the hold.
    EXPECT_EQ(cycle(), (Calls{"hold", "make /etc/a", "make /home/u/b", "add /etc/a", "add /home/u/b", "sort", "release"}));
    EXPECT_EQ(m_list.addCalls, 1) << "the cycle's rows go in one call";
    EXPECT_EQ(logged(), (Paths{"/etc/a", "/home/u/b"}));
    EXPECT_TRUE(m_log->at(0).isShown());
    EXPECT_EQ(cycle(), Calls{}) << "a cycle without records touches no row";
    EXPECT_EQ(m_log->getCounts().logged, 2u);
    EXPECT_EQ(m_log->getCounts().shown, 2u);
}

TEST_F(ChangeLogCycle, HiddenRecordsAreLoggedWithoutRowsAndCountTowardsTheLimit)
{
    // The third flag off hides Written records; the log is rebuilt so it starts out under these
    // filters.
    m_filters.setKindFlags({true, true, false, true}, nullptr);
    m_log = std::make_unique<fa::ChangeLog>(m_filters, m_list);
    m_log->setLimit(100);
    for (int i = 0; i < 150; ++i)
        queue(K::Written, "/w/" + std::to_string(i));
    EXPECT_EQ(cycle(), Calls{});
    // A limit of 100 keeps 99 records: of 150, the newest 99 remain, /w/51 to /w/149, and none of
    // them has a row.
    EXPECT_EQ(m_log->size(), 99u);
    EXPECT_EQ(m_log->at(0).getFullPath(), "/w/51");
    EXPECT_EQ(m_list.rowsMade, 0);
}

TEST_F(ChangeLogCycle, LimitKeepsOneFewerRecordThanItsValueAfterEveryCycle)
{
    m_log->setLimit(100);
    int made = 0;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 7; ++i)
            queue(K::Created, "/l/" + std::to_string(made++));
        cycle();
        // For example, in round 14 made is 105, 99 are kept and the oldest is /l/6.
        const std::size_t expected = std::min(made, 99);
        ASSERT_EQ(m_log->size(), expected) << "after round " << round;
        EXPECT_EQ(m_log->at(0).getFullPath(), "/l/" + std::to_string(made - static_cast<int>(expected)));
        EXPECT_EQ(m_list.listed.size(), expected) << "the rows of trimmed records leave the list";
    }
    // After 40 rounds of 7, made is 280, so 181 trimmed rows went back to the list.
    EXPECT_EQ(m_list.rowsGivenBack, made - 99);

    m_log->setLimit(10);
    EXPECT_EQ(m_log->size(), 99u) << "a lower limit waits for the next cycle";
    cycle();
    // A limit of 10 keeps 9 records, the last being the newest, /l/279.
    EXPECT_EQ(m_log->size(), 9u);
    EXPECT_EQ(m_log->at(8).getFullPath(), "/l/" + std::to_string(made - 1));
}

TEST_F(ChangeLogCycle, LimitsBelowOneKeepNothing)
{
    // Since the log keeps one fewer than its limit, a limit of 1 already keeps nothing.
    for (int limit : {1, 0, -5}) {
        m_log->setLimit(limit);
        queueCreated({"/x/a", "/x/b"});
        cycle();
        EXPECT_EQ(m_log->size(), 0u) << "limit " << limit;
        EXPECT_TRUE(m_list.listed.empty());
    }
}

TEST_F(ChangeLogCycle, ClearGivesBackTheLogAndWhatWasPendingAtThatMoment)
{
    queueCreated({"/c/1", "/c/2", "/c/3"});
    cycle();
    queueCreated({"/c/4", "/c/5"});
    m_clearNext = true;
    cycle();
    EXPECT_EQ(m_log->size(), 0u);
    EXPECT_TRUE(m_list.listed.empty());
    // The two pending records get rows during the cycle, and the clear then gives all five back.
    EXPECT_EQ(m_list.rowsGivenBack, 5);

    queueCreated({"/c/6"});
    cycle();
    EXPECT_EQ(logged(), Paths{"/c/6"});
    EXPECT_EQ(m_list.listedPaths(), Paths{"/c/6"});
}

TEST_F(ChangeLogCycle, PausedDiscardsWhatArrivesAndResumingLogsAgain)
{
    queueCreated({"/p/1"});
    cycle();
    m_pending.setPaused(true);
    queueCreated({"/p/2", "/p/3"});
    // Paused, the records are taken from the queue and counted as discarded, and no row is made.
    EXPECT_EQ(cycle(), Calls{});
    EXPECT_EQ(logged(), Paths{"/p/1"});
    EXPECT_EQ(m_batches.discarded, 2u);
    EXPECT_TRUE(m_pending.withLocked([](const std::vector<fa::Change*>& queue) { return queue.empty(); }));

    m_pending.setPaused(false);
    queueCreated({"/p/4"});
    cycle();
    EXPECT_EQ(logged(), (Paths{"/p/1", "/p/4"}));
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/p/1", "/p/4"}));
}

TEST_F(ChangeLogCycle, DriveSwitchedOffAndOnRestoresExactlyItsRecordsStillInTheLog)
{
    // A limit of 6 keeps 5 records.
    m_log->setLimit(6);
    queueCreated({"/etc/a", "/home/u/b", "/homework/c", "/home/u/d"});
    cycle();
    ASSERT_EQ(m_list.listed.size(), 4u);

    m_filters.setDriveEnabled(1, false, nullptr);
    EXPECT_TRUE(m_filters.hasChanges());
    // /homework/c stays on drive 0: "/home" only claims paths under it as a whole component.
    EXPECT_EQ(cycle(), (Calls{"hold", "remove /home/u/b", "remove /home/u/d", "release"}))
        << "rows taken out travel together and sort nothing";
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/etc/a", "/homework/c"}));

    queueCreated({"/home/u/e"});
    EXPECT_EQ(cycle(), Calls{}) << "a record of a drive that is off is collected, not shown";
    queueCreated({"/etc/f", "/etc/g"});
    cycle();
    // Seven records with five kept: /etc/a and /home/u/b are trimmed, and /home/u/e is logged
    // without a row.
    EXPECT_EQ(logged(), (Paths{"/homework/c", "/home/u/d", "/home/u/e", "/etc/f", "/etc/g"}));

    m_filters.setDriveEnabled(1, true, nullptr);
    // Only /home/u/e needs a new row; /home/u/d kept its row while hidden, and both are added in
    // one call.
    EXPECT_EQ(cycle(), (Calls{"hold", "make /home/u/e", "add /home/u/d", "add /home/u/e", "sort", "release"}));
    // FakeList keeps rows in the order added, since its sort only records the call.
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/homework/c", "/etc/f", "/etc/g", "/home/u/d", "/home/u/e"}));
}

TEST_F(ChangeLogCycle, KindSwitchedOffAndOnFollowsTheKindAndTheDrives)
{
    queue(K::Created, "/a/1");
    queue(K::Written, "/a/2");
    queue(K::RenamedFrom, "/a/3");
    queue(K::RenamedTo, "/a/4");
    queue(K::Deleted, "/a/5");
    queue(K::Written, "/home/6");
    cycle();

    m_filters.setKindFlags({true, true, true, false}, nullptr);
    // The fourth flag governs both RenamedFrom and RenamedTo.
    EXPECT_EQ(cycle(), (Calls{"hold", "remove /a/3", "remove /a/4", "release"})) << "renamed governs both halves";

    m_filters.setDriveEnabled(1, false, nullptr);
    cycle();
    m_filters.setKindFlags({true, true, false, true}, nullptr);
    // /home/6 left at the previous cycle with drive 1, so only the Written /a/2 goes here.
    EXPECT_EQ(cycle(), (Calls{"hold", "remove /a/2", "add /a/3", "add /a/4", "sort", "release"}));

    m_filters.setKindFlags({true, true, true, true}, nullptr);
    EXPECT_EQ(cycle(), (Calls{"hold", "add /a/2", "sort", "release"})) << "/home/6 stays hidden: its drive is off";
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/a/1", "/a/5", "/a/3", "/a/4", "/a/2"}));
}

TEST_F(ChangeLogCycle, FilterTextNarrowsTheWholeLogAndRowsComeBackWhenItGoes)
{
    queueCreated({"/a/Report.pdf", "/a/notes.txt", "/home/u/report-2.PDF", "/home/u/x.tmp"});
    cycle();
    EXPECT_EQ(m_log->getCounts().inList, 4u);

    m_filters.setText("report");
    EXPECT_TRUE(m_filters.hasChanges());
    // The text matches without regard to case, so Report.pdf and report-2.PDF stay.
    EXPECT_EQ(cycle(), (Calls{"hold", "remove /a/notes.txt", "remove /home/u/x.tmp", "release"}));
    EXPECT_EQ(m_log->getCounts().inList, 2u);
    EXPECT_EQ(m_log->getCounts().inLog, 4u);

    queueCreated({"/a/report.txt", "/a/other"});
    cycle();
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/a/Report.pdf", "/home/u/report-2.PDF", "/a/report.txt"}))
        << "what arrives is filtered too";

    // The "-" pattern excludes matches, again ignoring case: report-2.PDF goes as well.
    m_filters.setText("report -*.pdf");
    cycle();
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/a/report.txt"}));
    // With drive 0 off, every /a/ record is hidden whatever the text says.
    m_filters.setDriveEnabled(0, false, nullptr);
    cycle();
    m_filters.setText("");
    cycle();
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/home/u/report-2.PDF", "/home/u/x.tmp"}))
        << "a drive that is off stays off when the text goes";
    EXPECT_EQ(m_log->getCounts().inList, 2u);

    m_filters.setText("  ");
    // Text of spaces only counts as no text, so no rule changes.
    EXPECT_FALSE(m_filters.hasChanges()) << "spaces alone change no rule";
    m_clearNext = true;
    cycle();
    EXPECT_EQ(m_log->getCounts().inList, 0u);
    EXPECT_EQ(m_log->getCounts().inLog, 0u);
}

TEST_F(ChangeLogCycle, FilterTextMatchesTheProgramThatMadeTheChange)
{
    // adopt takes ownership of this raw object for the shared reference.
    auto* process = new s::platform::ProcessInfo();
    process->state = s::platform::ProcessState::Known;
    process->pid = 42;
    process->name = "Evince";
    const s::platform::ProcessRef evince = s::platform::ProcessRef::adopt(process);
    m_pending.withLocked([&](std::vector<fa::Change*>& queue) {
        fa::Change* change = recordOf(K::Written, "/a/paper.pdf");
        change->setProcess(evince);
        queue.push_back(change);
        queue.push_back(recordOf(K::Written, "/a/evince-notes.txt"));
        queue.push_back(recordOf(K::Written, "/a/other.txt"));
    });
    cycle();
    m_filters.setText("evince");
    cycle();
    // paper.pdf matches through its process name, evince-notes.txt through its path.
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/a/paper.pdf", "/a/evince-notes.txt"}));
    m_filters.setText("evince -*.txt");
    cycle();
    EXPECT_EQ(m_list.listedPaths(), (Paths{"/a/paper.pdf"}));
}

TEST_F(ChangeLogCycle, AFilterHidesRowsInOneCallAndLeavesTheRestInPlace)
{
    Paths paths;
    for (int i = 0; i < 300; ++i)
        paths.push_back("/a/" + std::string(i % 30 == 0 ? "keep-" : "other-") + std::to_string(i));
    queueCreated(paths);
    cycle();
    // The counter is reset so the checks below count only the filter's cycle.
    m_list.addCalls = 0;
    m_filters.setText("keep");
    const Calls calls = cycle();
    EXPECT_EQ(m_list.hideCalls, 1) << "not 290 calls";
    EXPECT_EQ(m_list.addCalls, 0) << "the rows that stay are not added again";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "sort"), 0) << "what stays keeps its order";
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "hold");
    EXPECT_EQ(calls.back(), "release");
    EXPECT_EQ(m_list.listed.size(), 10u);
    EXPECT_EQ(m_log->getCounts().inList, 10u);
    for (const std::string& path : m_list.listed)
        EXPECT_NE(path.find("keep-"), std::string::npos) << path;

    // The rows that come back are the records' own rows: no new ones are made.
    EXPECT_EQ(m_list.rowsMade, 300);
    m_filters.setText("");
    const Calls back = cycle();
    EXPECT_EQ(std::count(back.begin(), back.end(), "sort"), 1);
    EXPECT_EQ(m_list.listed.size(), 300u);
    EXPECT_EQ(m_list.addCalls, 1);
    EXPECT_EQ(m_list.rowsMade, 300);
}

TEST_F(ChangeLogCycle, EndingTheLogTakesEveryRowOutOfTheList)
{
    queueCreated({"/e/1", "/e/2", "/home/3"});
    cycle();
    m_list.calls.clear();
    // Destroying the log gives back the rows of all its records.
    m_log.reset();
    EXPECT_TRUE(m_list.listed.empty());
    EXPECT_EQ(m_list.rowsGivenBack, 3);
    EXPECT_EQ(m_list.calls.front(), "hold") << "the rows go back in one delivery";
    EXPECT_EQ(m_list.calls.back(), "release");
}

class NestedDriveCycle : public ChangeLogCycle {
protected:
    // Drives are 0 "/", 1 "/home", 2 "/home/u/data" and 3 "/mnt/a b", the last with a space in it.
    NestedDriveCycle() : ChangeLogCycle({"/", "/home", "/home/u/data", "/mnt/a b"}) {}
};

TEST_F(NestedDriveCycle, ARecordBelongsToTheLongestMountPointAboveIt)
{
    queueCreated({"/etc/x", "/home/u/f", "/home/u/data/f", "/home/u/database", "/mnt/a b/c", "/mnt/a bc/d"});
    cycle();
    m_filters.setDriveEnabled(2, false, nullptr);
    // /home/u/data/f belongs to drive 2, the longest root above it, not to drive 1.
    EXPECT_EQ(cycle(), (Calls{"hold", "remove /home/u/data/f", "release"}));
    m_filters.setDriveEnabled(1, false, nullptr);
    // /home/u/database is not under /home/u/data, since "database" is a different component.
    EXPECT_EQ(cycle(), (Calls{"hold", "remove /home/u/f", "remove /home/u/database", "release"}));
    m_filters.setDriveEnabled(0, false, nullptr);
    // "/mnt/a bc/d" falls to "/", because "/mnt/a b" is not a whole-component prefix of it.
    EXPECT_EQ(cycle(), (Calls{"hold", "remove /etc/x", "remove /mnt/a bc/d", "release"}));
    EXPECT_EQ(m_list.listedPaths(), Paths{"/mnt/a b/c"});
}

}  // namespace

namespace {

// A queue kept for another subscriber that uses every record (a recorder) brings more than the
// log can keep: the log looks at the newest it can keep, never splits a rename, and counts the rest.
TEST(ChangeLogBatch, OfALargerBatchOnlyTheNewestTheLogCanKeepAreLookedAt)
{
    fa::PendingChanges pending;
    fa::ChangeFilters filters{{"/"}};
    FakeList list;
    fa::ChangeLog log(filters, list);
    log.setLimit(5);
    // A log with a limit of 5 asks for the newest 5 records of a batch.
    EXPECT_EQ(log.recordsUsed(), 5u);
    for (int i = 0; i < 10; ++i)
        pending.withLocked([&](std::vector<fa::Change*>& queue) { queue.push_back(recordOf(K::Created, "/n/" + std::to_string(i))); });
    // The fourth newest is the new name of a rename: it goes with its old name, never alone.
    pending.withLocked([&](std::vector<fa::Change*>& queue) {
        queue.push_back(recordOf(K::RenamedFrom, "/n/old"));
        queue.push_back(recordOf(K::RenamedTo, "/n/new"));
        for (int i = 0; i < 3; ++i)
            queue.push_back(recordOf(K::Written, "/n/w" + std::to_string(i)));
    });
    // Fifteen are queued and 4 fit; the fourth newest, /n/new, cannot come without /n/old, so only
    // w0 to w2 are logged and the other 12 are dropped.
    runCycle(pending, log);
    EXPECT_EQ(list.listedPaths(), (Paths{"/n/w0", "/n/w1", "/n/w2"}));
    EXPECT_EQ(list.rowsMade, 3) << "no row for a record the log could not keep";
    EXPECT_EQ(log.getCounts().dropped, 12u);
    EXPECT_EQ(log.getCounts().logged, 3u);

    // A log that takes every record (the console's) looks at all of them, whatever its limit.
    fa::ChangeLog every(filters, list);
    every.setLimit(5);
    every.setTakesEveryRecord(true);
    // Zero here means the log uses every record of a batch.
    EXPECT_EQ(every.recordsUsed(), 0u);
    EXPECT_EQ(every.floodRate(), 0u);
    for (int i = 0; i < 10; ++i)
        pending.withLocked([&](std::vector<fa::Change*>& queue) { queue.push_back(recordOf(K::Deleted, "/e/" + std::to_string(i))); });
    list.calls.clear();
    runCycle(pending, every);
    EXPECT_EQ(std::count_if(list.calls.begin(), list.calls.end(), [](const std::string& call) { return call.rfind("add ", 0) == 0; }), 10);
    EXPECT_EQ(every.getCounts().logged, 10u);
    // All 10 are added during the cycle, yet the limit still trims the log to 4 when the cycle
    // ends.
    EXPECT_EQ(every.size(), 4u);
}

}  // namespace
