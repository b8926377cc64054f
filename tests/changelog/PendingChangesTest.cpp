/*
 * Drives PendingChanges, the queue that notices are appended to and a reader takes in batches,
 * through merging, bounding, pausing and its arrival signal, and checks how OwnFiles matches a
 * settings file and its temporaries. The helpers append one record, or both halves of a rename in
 * a single append. take drains the queue into "kind path" strings and recycles each record as it
 * goes. The BatchCounts from each take report what the queue merged, dropped, discarded or
 * returned for directories. One test runs two ChangeLogs, one behind an unbounded queue and one
 * behind a bounded queue, and requires the same kept log and the same total accounting from both.
 */
#include "ChangeLogTestSupport.h"
#include "changelog/ChangeLog.h"
#include "changelog/OwnFiles.h"
#include "changelog/PendingChanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace changelog_test;
using K = fa::ChangeKind;
using Paths = std::vector<std::string>;

void append(fa::PendingChanges& pending, K kind, const std::string& path, bool directory = false)
{
    // The 1 is the number of records the callback will add. While paused, the callback is not run,
    // and this number is what gets counted as discarded.
    pending.append(1, [&](std::vector<fa::Change*>& queue) { queue.push_back(recordOf(kind, path, directory)); });
}

void appendRename(fa::PendingChanges& pending, const std::string& from, const std::string& to)
{
    // Both halves go in one append of count 2, so the bound can keep or drop them together.
    pending.append(2, [&](std::vector<fa::Change*>& queue) {
        queue.push_back(recordOf(K::RenamedFrom, from));
        queue.push_back(recordOf(K::RenamedTo, to));
    });
}

// Takes the queue and gives its records back; their kinds and paths as "kind path".
Paths take(fa::PendingChanges& pending, fa::BatchCounts& counts)
{
    std::vector<fa::Change*> taken;
    pending.take(taken, counts);
    Paths paths;
    // Each record is read before recycle() hands it back, so its kind and path are copied into the
    // string first.
    for (fa::Change* change : taken) {
        paths.push_back(std::to_string(static_cast<int>(change->getKind())) + " " + std::string(change->getFullPath()));
        change->recycle();
    }
    return paths;
}

std::string numbered(int i)
{
    // Every index gives a distinct path, so no two records built from different indexes merge.
    return "/d/f" + std::to_string(i);
}

TEST(PendingChanges, QueueIsSettledAsTheBatchWouldTakeIt)
{
    fa::PendingChanges pending;
    append(pending, K::Written, "/d/a");
    append(pending, K::Written, "/d/a");
    append(pending, K::Written, "/d", true);
    append(pending, K::Written, "/d/a");
    append(pending, K::Created, "/d/b");
    append(pending, K::Written, "/d/a");
    fa::BatchCounts counts;
    // The first three writes to /d/a merge into one (merged 2). The directory write between them
    // is counted and not queued, so it does not break the run. The create of /d/b does break it,
    // which leaves the last write alone.
    EXPECT_EQ(take(pending, counts), (Paths{"2 /d/a", "0 /d/b", "2 /d/a"}));
    EXPECT_EQ(counts.merged, 2u);
    EXPECT_EQ(counts.directoryWrites, 1u);
    EXPECT_EQ(counts.dropped, 0u);

    // A take starts a new run: the same notice after it is kept.
    append(pending, K::Written, "/d/a");
    fa::BatchCounts next;
    EXPECT_EQ(take(pending, next), (Paths{"2 /d/a"}));
    EXPECT_EQ(next.merged, 0u) << "counts are handed over once";
}

TEST(PendingChanges, BoundKeepsTheNewestAndCountsTheRest)
{
    fa::PendingChanges unbounded;
    fa::PendingChanges bounded;
    // A bound of 100 against 10000 distinct creates: only the newest 100 (f9900 to f9999) survive,
    // and the other 9900 are counted as dropped.
    bounded.setBound(100);
    for (int i = 0; i < 10000; ++i) {
        append(unbounded, K::Created, numbered(i));
        append(bounded, K::Created, numbered(i));
    }
    std::size_t held = 0;
    // withLocked hands over the live queue under the lock, so its size can be read between
    // appends.
    bounded.withLocked([&](const std::vector<fa::Change*>& queue) { held = queue.size(); });
    EXPECT_LT(held, 200u) << "trimmed while it grows, not only when taken";

    fa::BatchCounts counts;
    const Paths kept = take(bounded, counts);
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), "0 " + numbered(9900));
    EXPECT_EQ(kept.back(), "0 " + numbered(9999));
    EXPECT_EQ(counts.dropped, 9900u);

    fa::BatchCounts all;
    EXPECT_EQ(take(unbounded, all).size(), 10000u) << "no bound unless one is set";
    EXPECT_EQ(all.dropped, 0u);
}

TEST(PendingChanges, BoundNeverSeparatesTheHalvesOfARename)
{
    fa::PendingChanges pending;
    // The rename counts as two records and comes before two creates, four records in all against a
    // bound of three.
    pending.setBound(3);
    appendRename(pending, "/d/old", "/d/new");
    append(pending, K::Created, "/d/x");
    append(pending, K::Created, "/d/y");
    fa::BatchCounts counts;
    // Keeping three would keep the second half alone: both go.
    EXPECT_EQ(take(pending, counts), (Paths{"0 /d/x", "0 /d/y"}));
    EXPECT_EQ(counts.dropped, 2u);
}

TEST(PendingChanges, PausingDiscardsWhatIsQueuedAndWhatArrives)
{
    fa::PendingChanges pending;
    append(pending, K::Created, "/d/before");
    pending.setPaused(true);
    bool made = false;
    // The count of 2 comes with a callback that only flags itself; the 2 still reaches the
    // discarded tally.
    pending.append(2, [&](std::vector<fa::Change*>&) { made = true; });
    EXPECT_FALSE(made) << "nothing is made while paused";
    fa::BatchCounts counts;
    EXPECT_TRUE(take(pending, counts).empty());
    // Discarded is 3: the one record queued before the pause plus the two refused while paused.
    EXPECT_EQ(counts.discarded, 3u);

    // After resuming, appends queue again. counts is reused, so only the returned paths are
    // checked.
    pending.setPaused(false);
    append(pending, K::Created, "/d/after");
    EXPECT_EQ(take(pending, counts), (Paths{"0 /d/after"}));
}

// A log of limit L keeps the newest L - 1 records; a queue bound to L gives the same log.
TEST(PendingChanges, LogBehindABoundedQueueKeepsWhatItWouldHaveKept)
{
    fa::ChangeFilters filters({"/"});
    FakeList unboundedList;
    FakeList boundedList;
    fa::PendingChanges unbounded;
    fa::PendingChanges bounded;
    // The queue bound equals the log limit of 100, and the log then holds 99 records.
    bounded.setBound(100);
    {
        fa::ChangeLog plain(filters, unboundedList);
        fa::ChangeLog trimmed(filters, boundedList);
        plain.setLimit(100);
        trimmed.setLimit(100);
        for (int i = 0; i < 5000; ++i) {
            // Every third notice is a write and the rest are creates. Paths repeat every 2000, and
            // every seventh step also appends a rename, so merging, renames and dropping all
            // occur.
            const K kind = i % 3 == 0 ? K::Written : K::Created;
            append(unbounded, kind, numbered(i % 2000));
            append(bounded, kind, numbered(i % 2000));
            if (i % 7 == 0) {
                appendRename(unbounded, numbered(i), numbered(i + 1));
                appendRename(bounded, numbered(i), numbered(i + 1));
            }
        }
        fa::BatchCounts plainBatches;
        fa::BatchCounts trimmedBatches;
        // runCycle moves each queue into its log and fills the BatchCounts used in the accounting
        // below.
        runCycle(unbounded, plain, false, &plainBatches);
        runCycle(bounded, trimmed, false, &trimmedBatches);
        ASSERT_EQ(trimmed.size(), 99u);
        ASSERT_EQ(plain.size(), 99u);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(trimmed.at(i).getFullPath(), plain.at(i).getFullPath()) << i;
            EXPECT_EQ(trimmed.at(i).getKind(), plain.at(i).getKind()) << i;
        }
        EXPECT_EQ(boundedList.listedPaths(), unboundedList.listedPaths());
        EXPECT_EQ(boundedList.rowsMade, 99) << "rows are made only for what can be kept";
        EXPECT_EQ(unboundedList.rowsMade, 99) << "the log looks only at what it can keep";
        // Every notice ends up logged or dropped by the log, or merged or dropped by the queue.
        // Equal sums mean that bounding the queue early loses no notice from the tally.
        const auto accounted = [](const fa::ChangeLog& log, const fa::BatchCounts& batches) {
            return log.getCounts().logged + log.getCounts().dropped + batches.merged + batches.dropped;
        };
        EXPECT_EQ(accounted(trimmed, trimmedBatches), accounted(plain, plainBatches))
            << "every notice is accounted for";
    }
}

TEST(OwnFiles, TheFileItsWriteTemporariesAndNothingElse)
{
    fa::OwnFiles own;
    // The settings file and its lock file are registered by full path; the hidden temporaries are
    // matched from the registered name.
    own.add("/home/u/.config/ostrel/settings.xml");
    own.add("/home/u/.config/ostrel/settings.xml.lock");
    const struct {
        const char* path;
        bool own;
    } cases[] = {
        {"/home/u/.config/ostrel/settings.xml", true},
        {"/home/u/.config/ostrel/settings.xml.lock", true},
        {"/home/u/.config/ostrel/.settings.xml.ostrel-tmp-a1B2c3", true},
        {"/home/u/.config/ostrel/.settings.xml.ostrel-tmp-a1B2c", false},
        {"/home/u/.config/ostrel/.settings.xml.ostrel-tmp-a1B2c3d", false},
        {"/home/u/.config/ostrel/.settings.xml.ostrel-tmp-a1B2c.", false},
        {"/home/u/.config/ostrel/.settings.xml.backup", false},
        {"/home/u/.config/ostrel/settings.xml.broken", false},
        {"/home/u/.config/other/.settings.xml.ostrel-tmp-a1B2c3", false},
        {"/home/u/.config/ostrel/notes.txt", false},
    };
    // A temporary matches only with a leading dot, the registered name, the temporary marker and
    // exactly six more characters, in the same directory. Five characters, seven, or a dot as the
    // sixth all fail, as do other suffixes and other directories.
    for (const auto& c : cases)
        EXPECT_EQ(own.contains(c.path), c.own) << c.path;
}

TEST(PendingChanges, ArrivalSignalIsGivenOncePerArming)
{
    fa::PendingChanges pending;
    int signals = 0;
    pending.setArrivalSignal([&] { ++signals; });
    append(pending, K::Created, "/d/a");
    EXPECT_EQ(signals, 0) << "not armed";

    EXPECT_FALSE(pending.armArrivalSignal()) << "records are queued already";
    fa::BatchCounts counts;
    take(pending, counts);
    // The take emptied the queue, so arming now succeeds.
    EXPECT_TRUE(pending.armArrivalSignal());
    // A directory's write is given back at once: nothing arrived for the reader.
    append(pending, K::Written, "/d", true);
    EXPECT_EQ(signals, 0);
    for (int i = 0; i < 1000; ++i)
        append(pending, K::Created, numbered(i));
    EXPECT_EQ(signals, 1) << "a burst gives one signal";

    take(pending, counts);
    // The queue is armed again after the take; the pause below must not use up this arming.
    EXPECT_TRUE(pending.armArrivalSignal());
    pending.setPaused(true);
    append(pending, K::Created, "/d/paused");
    EXPECT_EQ(signals, 1) << "nothing is queued while paused";
    pending.setPaused(false);
    appendRename(pending, "/d/old", "/d/new");
    // The arming outlived the pause, so the rename, the first records queued after it, gives the
    // second signal.
    EXPECT_EQ(signals, 2);
}

TEST(PendingChanges, ArrivalSignalMayTakeTheQueue)
{
    // The signal is given without the lock: a reader may take the records from inside it.
    fa::PendingChanges pending;
    Paths taken;
    pending.setArrivalSignal([&] {
        fa::BatchCounts counts;
        taken = take(pending, counts);
    });
    ASSERT_TRUE(pending.armArrivalSignal());
    // This append fires the signal, and the handler has taken the record by the time append
    // returns.
    append(pending, K::Created, "/d/a");
    EXPECT_EQ(taken, (Paths{"0 /d/a"}));
}

}  // namespace
