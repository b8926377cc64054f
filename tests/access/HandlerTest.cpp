/*
 * Checks how a Handler turns file notifications and watcher changes into Change records queued in
 * a PendingChanges. Each test makes the handler through HandlerScope, feeds it calls, and then
 * reads the queue under its lock through queued or withLocked. The tests cover which calls make
 * which kinds, the skipping of the program's own files, pausing, directory flags, sizes from a
 * scan, carried time and program, and the absence of a queue. They also cover rename pairs under
 * concurrent appends and the bounds of one log cycle on a large burst.
 */
#include "access/Handler.h"
#include "changelog/ChangeLog.h"
#include "changelog/ChangeLogTestSupport.h"
#include "changelog/OwnFiles.h"
#include "changelog/PendingChanges.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using K = fa::ChangeKind;

// A handler as the watch set-up makes it, released when the test ends.
struct HandlerScope {
    // The handler comes from the pool and is given back in the destructor, so each test leaves the
    // pool as it found it.
    explicit HandlerScope(fa::PendingChanges& pending) : handler(s::thread::take<fa::Handler>())
    {
        handler->setPending(&pending);
    }
    ~HandlerScope() { handler->recycle(); }
    fa::Handler* handler;
};

// A change as the watcher's walk gives it.
s::platform::ChangeValue changeOf(s::platform::ChangeAction action, std::string_view path,
                                  std::string_view newPath = {},
                                  s::platform::EntryKind entry = s::platform::EntryKind::Unknown, bool unseen = false)
{
    s::platform::ChangeValue change = stampedChange(action, path, newPath);
    change.facts.entryKind = entry;
    change.facts.contentUnseen = unseen;
    return change;
}

// A scan reports an entry as added with contentUnseen set, unlike a live notification.
s::platform::ChangeValue foundChange(std::string_view path, s::platform::EntryKind entry)
{
    return changeOf(s::platform::kChangeAdded, path, {}, entry, true);
}

// Copies kind and path while the queue is locked, so the comparison runs on a stable snapshot.
std::vector<std::pair<K, std::string>> queued(fa::PendingChanges& pending)
{
    std::vector<std::pair<K, std::string>> records;
    pending.withLocked([&](const std::vector<fa::Change*>& queue) {
        for (const fa::Change* change : queue)
            records.emplace_back(change->getKind(), change->getFullPath());
    });
    return records;
}

// A rename yields two records while a read error and a watch start or stop yield none, so seven
// calls make five records.
TEST(Handler, EveryNotificationBecomesRecordsOfItsKind)
{
    fa::PendingChanges pending;
    HandlerScope scope(pending);
    fa::Handler& handler = *scope.handler;
    handler.onCreated("/nowhere/a");
    handler.onModified("/nowhere/a");
    handler.onRenamed("/nowhere/a", "/nowhere/b");
    handler.onDeleted("/nowhere/b");
    handler.onReadError(1022, "/nowhere");
    handler.onWatchStarted(0, "/nowhere");
    handler.onWatchStopped("/nowhere");
    const std::vector<std::pair<K, std::string>> expected = {
        {K::Created, "/nowhere/a"},     {K::Written, "/nowhere/a"}, {K::RenamedFrom, "/nowhere/a"},
        {K::RenamedTo, "/nowhere/b"}, {K::Deleted, "/nowhere/b"},
    };
    EXPECT_EQ(queued(pending), expected);
}

// Storing a setting rewrites the settings file through a temporary file renamed over it; none of
// that is the user's change.
TEST(Handler, WritesOfTheProgramsOwnFilesMakeNoRecords)
{
    const std::string settings = "/nowhere/ostrel/settings.xml";
    const std::string temporary = "/nowhere/ostrel/.settings.xml.ostrel-tmp-Ab12Cd";
    fa::OwnFiles own;
    own.add(settings);
    fa::PendingChanges pending;
    HandlerScope scope(pending);
    fa::Handler& handler = *scope.handler;
    handler.setOwnFiles(&own);
    handler.onCreated(temporary);
    handler.onModified(temporary);
    handler.onRenamed(temporary, settings);
    handler.onModified(settings);
    handler.onChange(foundChange(settings, s::platform::EntryKind::NotDirectory));
    EXPECT_TRUE(queued(pending).empty());

    // The user renaming the file away, or a file of theirs over it, is theirs.
    handler.onRenamed(settings, "/nowhere/ostrel/settings.old");
    handler.onRenamed("/nowhere/mine.xml", settings);
    const std::vector<std::pair<K, std::string>> expected = {
        {K::RenamedFrom, settings},
        {K::RenamedTo, "/nowhere/ostrel/settings.old"},
        {K::RenamedFrom, "/nowhere/mine.xml"},
        {K::RenamedTo, settings},
    };
    EXPECT_EQ(queued(pending), expected);
}

// Paused changes are counted as discarded instead of queued: the creation is 1, the found file
// that does not exist is 1 and the rename halves are 2, for 4.
TEST(Handler, WhilePausedNothingIsMade)
{
    fa::PendingChanges pending;
    HandlerScope scope(pending);
    fa::Handler& handler = *scope.handler;
    pending.setPaused(true);
    handler.onCreated("/nowhere/a");
    handler.onChange(foundChange("/nowhere/b", s::platform::EntryKind::NotDirectory));
    handler.onRenamed("/nowhere/a", "/nowhere/c");
    EXPECT_TRUE(queued(pending).empty());
    fa::BatchCounts counts;
    std::vector<fa::Change*> taken;
    pending.take(taken, counts);
    EXPECT_EQ(counts.discarded, 4u);
}

// onCreated carries no entry kind, so its record is not a directory.
TEST(Handler, EntryKindOfACreationGivesTheDirectoryFlag)
{
    // Nothing is there: only the kind passed on can make a record a directory.
    using E = s::platform::EntryKind;
    fa::PendingChanges pending;
    HandlerScope scope(pending);
    fa::Handler& handler = *scope.handler;
    handler.onChange(changeOf(s::platform::kChangeAdded, "/nowhere/d", {}, E::Directory));
    handler.onChange(changeOf(s::platform::kChangeAdded, "/nowhere/f", {}, E::NotDirectory));
    handler.onCreated("/nowhere/g");
    handler.onChange(changeOf(s::platform::kChangeRenamedOldName, "/nowhere/d", "/nowhere/e", E::Directory));
    const struct {
        K kind;
        const char* path;
        bool directory;
    } expected[] = {
        {K::Created, "/nowhere/d", true},
        {K::Created, "/nowhere/f", false},
        {K::Created, "/nowhere/g", false},
        // Asked for its size, the renamed-to record finds nothing there.
        {K::RenamedFrom, "/nowhere/d", false},
        {K::RenamedTo, "/nowhere/e", false},
    };
    pending.withLocked([&](const std::vector<fa::Change*>& queue) {
        ASSERT_EQ(queue.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            EXPECT_EQ(queue[i]->getKind(), expected[i].kind) << i;
            EXPECT_EQ(queue[i]->getFullPath(), expected[i].path) << i;
            EXPECT_EQ(queue[i]->isDirectory(), expected[i].directory) << i;
        }
    });
}

// "full" holds 5 bytes and so gives a Created and a Written record of size 5. "empty" gives only
// Created, and "sub" gives a directory Created, for 4 records.
TEST(Handler, AnEntryFoundByAScanIsCreatedAndWrittenWhenItHoldsData)
{
    s::testing::TempFolder dir;
    dir.write("full", "hello");
    dir.write("empty", "");
    std::filesystem::create_directory(dir.path() / "sub");
    fa::PendingChanges pending;
    HandlerScope scope(pending);
    using E = s::platform::EntryKind;
    scope.handler->onChange(foundChange(dir.file("full"), E::NotDirectory));
    scope.handler->onChange(foundChange(dir.file("empty"), E::NotDirectory));
    scope.handler->onChange(foundChange(dir.file("sub"), E::Directory));
    pending.withLocked([&](const std::vector<fa::Change*>& queue) {
        ASSERT_EQ(queue.size(), 4u);
        EXPECT_EQ(queue[0]->getKind(), K::Created);
        EXPECT_EQ(queue[0]->getFullPath(), dir.file("full"));
        EXPECT_EQ(queue[1]->getKind(), K::Written);
        EXPECT_EQ(queue[1]->getSize(), 5);
        EXPECT_EQ(queue[2]->getKind(), K::Created);
        EXPECT_EQ(queue[2]->getFullPath(), dir.file("empty"));
        EXPECT_EQ(queue[3]->getKind(), K::Created);
        EXPECT_TRUE(queue[3]->isDirectory());
    });
}

// held keeps its reference for the whole test, so the pointer compared against each record's
// process stays valid.
TEST(Handler, RecordsKeepTheTimeAndTheProgramTheirChangeCameWith)
{
    auto* program = new s::platform::ProcessInfo();
    program->pid = 12;
    program->name = "mv";
    const s::platform::ProcessRef held = s::platform::ProcessRef::adopt(program);
    fa::PendingChanges pending;
    HandlerScope scope(pending);
    s::platform::ChangeValue change = changeOf(s::platform::kChangeRenamedOldName, "/nowhere/a", "/nowhere/b");
    change.facts.time = 1234567;
    change.facts.tie = 3;
    change.process = program;
    scope.handler->onChange(change);
    pending.withLocked([&](const std::vector<fa::Change*>& queue) {
        ASSERT_EQ(queue.size(), 2u);
        for (const fa::Change* record : queue) {
            EXPECT_EQ(record->getTime(), 1234567);
            EXPECT_EQ(record->getTie(), 3u);
            EXPECT_EQ(record->getProcess().get(), program);
        }
    });
}

// After reset the handler has no queue, and nothing reaches pending.
TEST(Handler, WithoutAQueueNothingIsRecorded)
{
    fa::PendingChanges pending;
    HandlerScope scope(pending);
    scope.handler->reset();
    scope.handler->onCreated("/nowhere/a");
    scope.handler->onRenamed("/nowhere/a", "/nowhere/b");
    EXPECT_TRUE(queued(pending).empty());
}

// Both threads spin on go so that their appends overlap the renames. The count is 3000 + 3000
// creations plus 1500 renames of two records each, giving 9000.
TEST(Handler, RenameHalvesStayAdjacentWhileOtherHandlersAppend)
{
    fa::PendingChanges pending;
    HandlerScope renamer(pending);
    HandlerScope first(pending);
    HandlerScope second(pending);
    std::atomic<bool> go{false};
    const auto create = [&go](fa::Handler* handler, const char* prefix) {
        while (!go) {
        }
        for (int i = 0; i < 3000; ++i)
            handler->onCreated(std::string(prefix) + std::to_string(i));
    };
    std::thread a(create, first.handler, "/x/a");
    std::thread b(create, second.handler, "/x/b");
    go = true;
    for (int i = 0; i < 1500; ++i)
        renamer.handler->onRenamed("/x/old" + std::to_string(i), "/x/new" + std::to_string(i));
    a.join();
    b.join();

    const auto records = queued(pending);
    ASSERT_EQ(records.size(), 9000u);
    int pairs = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].first != K::RenamedFrom)
            continue;
        ASSERT_LT(i + 1, records.size());
        EXPECT_EQ(records[i + 1].first, K::RenamedTo);
        // substr(6) strips "/x/old" to leave the index, so each renamed-to record must name
        // "/x/new" with the same index right after its renamed-from record.
        EXPECT_EQ(records[i + 1].second, "/x/new" + records[i].second.substr(6));
        ++pairs;
    }
    EXPECT_EQ(pairs, 1500);
}

// The handler lives in an inner block so that it is given back before the cycle runs. Distinct
// paths log 1999 and drop the other 98001 of the 100000, while one repeated path merges 99999
// notices into one record.
TEST(Handler, BurstOfAHundredThousandNoticesInOneCycleStaysBounded)
{
    struct Case {
        const char* what;
        bool samePath;
        std::uint64_t logged;
        // Older than the newest the log can keep: never looked at.
        std::uint64_t dropped;
        std::uint64_t merged;
        std::size_t kept;
    };
    const Case cases[] = {
        {"distinct paths", false, 1999, 98001, 0, 1999},
        {"one path again and again", true, 1, 0, 99999, 1},
    };
    for (const Case& c : cases) {
        fa::PendingChanges pending;
        fa::ChangeFilters filters({"/"});
        changelog_test::FakeList list;
        fa::ChangeLog log(filters, list);
        {
            HandlerScope scope(pending);
            for (int i = 0; i < 100000; ++i)
                scope.handler->onModified(c.samePath ? std::string("/nowhere/same") : "/nowhere/f" + std::to_string(i));
        }
        fa::BatchCounts batches;
        changelog_test::runCycle(pending, log, false, &batches);
        EXPECT_EQ(log.getCounts().logged, c.logged) << c.what;
        EXPECT_EQ(log.getCounts().dropped, c.dropped) << c.what;
        EXPECT_EQ(batches.merged, c.merged) << c.what;
        EXPECT_EQ(log.size(), c.kept) << c.what;
        EXPECT_EQ(list.listed.size(), c.kept) << c.what;
        // Rows made minus rows given back equals the rows kept, so the log holds no rows beyond
        // its limit after the cycle.
        EXPECT_EQ(static_cast<std::size_t>(list.rowsMade - list.rowsGivenBack), c.kept)
            << c.what << ": records beyond the limit are given back in the same cycle";
        EXPECT_EQ(log.at(0).getSize(), -1) << "a file gone before it was examined has no size that can be told";
    }
}

}  // namespace
