/*
 * Exercises ChangeBuffer, which walks the records a read placed in its fill area and turns each
 * into a call on a change handler, with full paths under a directory. Records are written either
 * by ChangeRecordWriter or byte by byte with putHeader, which lays out the 12-byte header that the
 * name follows. The fixture's walk clears the handler, runs one walk and zeroes each call's
 * thread. A rename's old-name record left last in a buffer is carried over in front of the next
 * fill and paired with the next walk's first record, so tests that walk twice depend on call
 * order. Further tests check bounds on offsets and lengths, path joining, entry kinds, and the
 * process records that tag changes.
 */
#include "monitor/ChangeBuffer.h"

#include "MonitorTestSupport.h"
#include "monitor/TimeStamp.h"
#include "platform/ChangeProcess.h"
#include "platform/ChangeRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using monitor_test::Call;
using monitor_test::HandlerRef;
using s::monitor::ChangeBuffer;
using namespace s::platform;
using testing::ElementsAre;

// Writes records into the fill area and returns how many bytes they took.
std::size_t fill(ChangeBuffer& buffer, std::initializer_list<std::pair<std::uint32_t, std::string>> records)
{
    // Writes from the start of the fill area with the whole capacity as the limit, so each fill
    // replaces what the previous one wrote, while a carried record sits in front of this area and
    // is untouched.
    ChangeRecordWriter writer(buffer.fillArea(), buffer.capacity());
    for (const auto& [action, name] : records)
        EXPECT_TRUE(writer.put(action, {}, name));
    // The byte count that the tests pass to walk as the filled size.
    return writer.size();
}

// Header bytes in order: offset of the next record from this one, action, entry kind, a zero byte,
// then name length; callers copy the name to at + 12.
void putHeader(std::byte* at, std::uint32_t next, std::uint16_t action, std::uint32_t nameLength,
               std::uint8_t entryKind = 0)
{
    const ChangeRecordHeader header{next, action, entryKind, 0, nameLength};
    std::memcpy(at, &header, sizeof header);
}

class ChangeBufferTest : public testing::Test {
protected:
    // Zeroing thread lets the calls compare equal to Call values built without one.
    std::vector<Call> walk(std::size_t filled, const std::string& directory = "/w")
    {
        m_handler->clear();
        m_buffer.walk(filled, directory, *m_handler.get());
        std::vector<Call> calls = m_handler->calls();
        for (Call& call : calls)
            call.thread = 0;
        return calls;
    }

    // Capacity of 1024 bytes for every fixture test; only the byte-for-byte test builds a larger
    // buffer.
    ChangeBuffer m_buffer{1024};
    HandlerRef<> m_handler;
};

TEST_F(ChangeBufferTest, EachActionBecomesItsCall)
{
    // Eight records but five calls: the second new name has no old name waiting and action 99 is
    // not known, so both are skipped, while d and e pair into one rename.
    const std::size_t filled = fill(m_buffer, {{kChangeAdded, "a"},
                                               {kChangeRemoved, "sub/b"},
                                               {kChangeModified, "c"},
                                               {kChangeRenamedOldName, "d"},
                                               {kChangeRenamedNewName, "e"},
                                               {kChangeRenamedNewName, "orphan"},
                                               {99, "unknown"},
                                               {kChangeAdded, "last"}});
    EXPECT_THAT(walk(filled), ElementsAre(Call{"added", "/w/a"}, Call{"removed", "/w/sub/b"}, Call{"modified", "/w/c"},
                                          Call{"renamed", "/w/d", "/w/e"}, Call{"added", "/w/last"}));
    // Zero because the last record is not an old name, so nothing waits for the next walk.
    EXPECT_EQ(m_buffer.carryOver(), 0U);
}

TEST_F(ChangeBufferTest, OldNameLastInABufferIsPairedWithTheFirstRecordOfTheNext)
{
    std::size_t filled = fill(m_buffer, {{kChangeAdded, "a"}, {kChangeRenamedOldName, "old name"}});
    EXPECT_THAT(walk(filled), ElementsAre(Call{"added", "/w/a"}));
    // The waiting old-name record keeps its full size, header plus 8 name bytes.
    EXPECT_EQ(m_buffer.carryOver(), changeRecordSize(8));
    // A read that brought nothing keeps the old name waiting.
    EXPECT_THAT(walk(0), ElementsAre());
    EXPECT_EQ(m_buffer.carryOver(), changeRecordSize(8));
    // The new name is the first record of this fill and pairs with the carried old name before b
    // is read.
    filled = fill(m_buffer, {{kChangeRenamedNewName, "new name"}, {kChangeModified, "b"}});
    EXPECT_THAT(walk(filled), ElementsAre(Call{"renamed", "/w/old name", "/w/new name"}, Call{"modified", "/w/b"}));
    EXPECT_EQ(m_buffer.carryOver(), 0U);
}

TEST_F(ChangeBufferTest, CarriedRecordOfTheLargestSizeStillPairs)
{
    // A record as large as a fill may be: it is carried whole in front of the fill area.
    const std::string longest(m_buffer.capacity() - kChangeRecordHeaderSize, 'x');
    // The name is capacity minus header size, so this one record fills the whole capacity and
    // yields no call until a new name arrives.
    std::size_t filled = fill(m_buffer, {{kChangeRenamedOldName, longest}});
    EXPECT_THAT(walk(filled), ElementsAre());
    filled = fill(m_buffer, {{kChangeRenamedNewName, "y"}});
    EXPECT_THAT(walk(filled), ElementsAre(Call{"renamed", "/w/" + longest, "/w/y"}));
}

TEST_F(ChangeBufferTest, AdditionsAndRenamesPassOnTheEntryKindOfTheirRecord)
{
    struct Case {
        const char* what;
        std::uint16_t action;
        std::uint8_t storedKind;
        // For a rename: the kind stored in its new-name record.
        std::uint8_t newNameKind;
        const char* call;
        EntryKind passed;
    };
    // Converts a kind to the byte stored in a header.
    const auto byte = [](EntryKind kind) { return static_cast<std::uint8_t>(kind); };
    // Byte 7 and 0xFF are not stored kinds and come out as Unknown; for a rename the new-name
    // record's kind wins over the old name's.
    const Case cases[] = {
        {"directory made", kChangeAdded, byte(EntryKind::Directory), 0, "added", EntryKind::Directory},
        {"file made", kChangeAdded, byte(EntryKind::NotDirectory), 0, "added", EntryKind::NotDirectory},
        {"kind not told", kChangeAdded, byte(EntryKind::Unknown), 0, "added", EntryKind::Unknown},
        {"no kind at all", kChangeAdded, 7, 0, "added", EntryKind::Unknown},
        {"directory renamed", kChangeRenamedOldName, byte(EntryKind::Directory), byte(EntryKind::Directory), "renamed",
         EntryKind::Directory},
        {"the new name tells", kChangeRenamedOldName, byte(EntryKind::Directory), byte(EntryKind::NotDirectory),
         "renamed", EntryKind::NotDirectory},
        {"new name with no kind", kChangeRenamedOldName, byte(EntryKind::Directory), 0xFF, "renamed",
         EntryKind::Unknown},
    };
    for (const Case& c : cases) {
        std::byte* area = m_buffer.fillArea();
        // Two records: the first at 0 with next offset 16 and its name at 12, the second, a new
        // name, at 16 with its name at 28.
        putHeader(area, 16, c.action, 1, c.storedKind);
        std::memcpy(area + 12, "a", 1);
        putHeader(area + 16, 0, kChangeRenamedNewName, 1, c.newNameKind);
        std::memcpy(area + 28, "b", 1);
        // Passing 16 filled bytes for additions leaves the new-name record out of reach, so only
        // the first record is walked; renames need all 32 to pair.
        const std::vector<Call> calls = walk(c.action == kChangeAdded ? 16 : 32);
        ASSERT_EQ(calls.size(), 1U) << c.what;
        EXPECT_EQ(calls[0].kind, c.call) << c.what;
        EXPECT_EQ(calls[0].entry, c.passed) << c.what;
    }
}

TEST_F(ChangeBufferTest, CarriedOldNameIsPairedWithItsNewNameAndItsKind)
{
    std::size_t filled = 0;
    {
        ChangeRecordWriter writer(m_buffer.fillArea(), m_buffer.capacity());
        // The addition is called at once; the old name after it is carried to the next walk.
        ASSERT_TRUE(writer.put(kChangeAdded, {}, "d", EntryKind::Directory));
        ASSERT_TRUE(writer.put(kChangeRenamedOldName, {}, "d", EntryKind::Directory));
        filled = writer.size();
    }
    std::vector<Call> calls = walk(filled);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].entry, EntryKind::Directory);
    {
        ChangeRecordWriter writer(m_buffer.fillArea(), m_buffer.capacity());
        ASSERT_TRUE(writer.put(kChangeRenamedNewName, {}, "e", EntryKind::Directory));
        ASSERT_TRUE(writer.put(kChangeAdded, {}, "f", EntryKind::NotDirectory));
        filled = writer.size();
    }
    calls = walk(filled);
    ASSERT_THAT(calls, ElementsAre(Call{"renamed", "/w/d", "/w/e"}, Call{"added", "/w/f"}));
    // The rename's kind comes from the new-name record read in the second walk.
    EXPECT_EQ(calls[0].entry, EntryKind::Directory);
    EXPECT_EQ(calls[1].entry, EntryKind::NotDirectory);
}

TEST_F(ChangeBufferTest, ZeroNextOffsetEndsTheWalk)
{
    std::byte* area = m_buffer.fillArea();
    // Next offset 0 marks the last record, so the second one at 16 is ignored though all 32 bytes
    // count as filled.
    putHeader(area, 0, kChangeAdded, 1);
    std::memcpy(area + 12, "a", 1);
    putHeader(area + 16, 0, kChangeAdded, 1);
    std::memcpy(area + 28, "b", 1);
    EXPECT_THAT(walk(32), ElementsAre(Call{"added", "/w/a"}));
}

TEST_F(ChangeBufferTest, RecordsOutsideTheFilledBytesAreNeverRead)
{
    struct Case {
        const char* what;
        std::uint32_t next;
        std::uint32_t secondNameLength;
        std::size_t filled;
    };
    // The first record is 16 bytes; a second one, when reachable, starts at `next`.
    const Case cases[] = {
        {"next offset past the filled bytes", 64, 1, 32},
        {"next offset past the capacity", 0x7FFFFFF0, 1, 32},
        {"name longer than what is left", 16, 200, 32},
        {"header cut by the end", 16, 1, 20},
        {"filled beyond the capacity", 16, 1, 1U << 30},
    };
    // The first record stays readable while the second is out of reach: next offset 64 past 32
    // filled, past the capacity, a 200-byte name with 16 bytes left, or a 12-byte header at 16
    // with only 20 filled. Filling 2^30 bytes, more than the 1024 capacity, still expects both
    // records read.
    for (const Case& c : cases) {
        std::byte* area = m_buffer.fillArea();
        // Clears the previous case's bytes so nothing past the two records looks like data.
        std::memset(area, 0, m_buffer.capacity());
        putHeader(area, c.next, kChangeAdded, 1);
        std::memcpy(area + 12, "a", 1);
        putHeader(area + 16, 0, kChangeAdded, c.secondNameLength);
        std::memcpy(area + 28, "b", 1);
        const std::vector<Call> calls = walk(c.filled);
        ASSERT_FALSE(calls.empty()) << c.what;
        EXPECT_EQ(calls[0], (Call{"added", "/w/a"})) << c.what;
        if (c.filled == (1U << 30))
            EXPECT_EQ(calls.size(), 2U) << c.what;
        else
            EXPECT_EQ(calls.size(), 1U) << c.what;
    }
}

TEST_F(ChangeBufferTest, FirstRecordCutShortGivesNothing)
{
    std::byte* area = m_buffer.fillArea();
    // A 100-byte name cannot fit in 40 filled bytes, and 8 bytes do not hold even the header, so
    // both walks give nothing.
    putHeader(area, 0, kChangeAdded, 100);
    EXPECT_THAT(walk(40), ElementsAre());
    EXPECT_THAT(walk(8), ElementsAre());
}

TEST_F(ChangeBufferTest, OldNameWhoseNextIsCutOffWaitsForTheNextRead)
{
    std::byte* area = m_buffer.fillArea();
    putHeader(area, 16, kChangeRenamedOldName, 3);
    std::memcpy(area + 12, "old", 3);
    // This header claims 500 name bytes, far past the 40 filled, so it is not read; the old name,
    // 12 header bytes plus 3, is carried as a 16-byte record.
    putHeader(area + 16, 0, kChangeRenamedNewName, 500);
    EXPECT_THAT(walk(40), ElementsAre());
    EXPECT_EQ(m_buffer.carryOver(), 16U);
    const std::size_t filled = fill(m_buffer, {{kChangeRenamedNewName, "new"}});
    EXPECT_THAT(walk(filled), ElementsAre(Call{"renamed", "/w/old", "/w/new"}));
}

TEST_F(ChangeBufferTest, FullPathsJoinTheDirectoryWithOneSlash)
{
    struct Case {
        const char* directory;
        const char* expected;
    };
    // A trailing slash on the directory is not doubled, and the root keeps its single slash.
    const Case cases[] = {{"/w", "/w/n"}, {"/w/", "/w/n"}, {"/", "/n"}};
    for (const Case& c : cases) {
        const std::size_t filled = fill(m_buffer, {{kChangeAdded, "n"}});
        EXPECT_THAT(walk(filled, c.directory), ElementsAre(Call{"added", c.expected})) << c.directory;
    }
}

TEST_F(ChangeBufferTest, EachPathIsWholeWhateverNameCameBeforeIt)
{
    // Longer and shorter names in turn, and empty names, which stand for the directory itself.
    const std::size_t filled = fill(m_buffer, {{kChangeAdded, "a much longer name"},
                                               {kChangeModified, "b"},
                                               {kChangeModified, ""},
                                               {kChangeRemoved, "c/d"},
                                               {kChangeRenamedOldName, "a much longer name"},
                                               {kChangeRenamedNewName, ""},
                                               {kChangeRenamedOldName, ""},
                                               {kChangeRenamedNewName, "e"},
                                               {kChangeAdded, "f"}});
    // Empty names give the directory itself with no trailing slash, and a short name after a
    // longer one shows no leftover bytes of it.
    EXPECT_THAT(walk(filled), ElementsAre(Call{"added", "/w/a much longer name"}, Call{"modified", "/w/b"},
                                          Call{"modified", "/w"}, Call{"removed", "/w/c/d"},
                                          Call{"renamed", "/w/a much longer name", "/w"}, Call{"renamed", "/w", "/w/e"},
                                          Call{"added", "/w/f"}));
}

TEST_F(ChangeBufferTest, NamesArePassedByteForByteAndWhole)
{
    // 64 KiB so the name of more than 4000 bytes fits; the fixture's 1024 could not hold it.
    ChangeBuffer large(64 * 1024);
    // A newline, a slash and bytes that are not valid UTF-8 must all arrive unchanged.
    const std::string awkward = std::string("new\nline/\xff\xfe/") + std::string(4000, 'z');
    ChangeRecordWriter writer(large.fillArea(), large.capacity());
    ASSERT_TRUE(writer.put(kChangeAdded, {}, awkward));
    m_handler->clear();
    // Walked directly rather than through the fixture's walk, since only the path is compared.
    large.walk(writer.size(), "/w", *m_handler.get());
    const std::vector<Call> calls = m_handler->calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].path, "/w/" + awkward);
}

TEST(ChangeRecordWriterTest, LinksRecordsAndRefusesWhatDoesNotFit)
{
    // Aligned to 4 because headers are copied in and out; 64 bytes take the first two records but
    // not a third whose 40-byte name needs 52 bytes with its header.
    alignas(4) std::byte buffer[64];
    ChangeRecordWriter writer(buffer, sizeof buffer);
    // A non-empty prefix is joined to the name with a slash, giving the 8-byte name dir/name.
    EXPECT_TRUE(writer.put(kChangeAdded, "dir", "name", EntryKind::Directory));
    EXPECT_TRUE(writer.put(kChangeRemoved, {}, "x"));
    EXPECT_FALSE(writer.put(kChangeModified, {}, std::string(40, 'y')));
    // The refused put leaves the size as the two records made it.
    EXPECT_EQ(writer.size(), changeRecordSize(8) + changeRecordSize(1));
    ChangeRecordHeader first{};
    std::memcpy(&first, buffer, sizeof first);
    EXPECT_EQ(first.nextEntryOffset, changeRecordSize(8));
    EXPECT_EQ(first.nameLength, 8U);
    EXPECT_EQ(first.action, kChangeAdded);
    EXPECT_EQ(first.entryKind, static_cast<std::uint8_t>(EntryKind::Directory));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer) + 12, 8), "dir/name");
    ChangeRecordHeader second{};
    std::memcpy(&second, buffer + first.nextEntryOffset, sizeof second);
    // The last record written has next offset 0, so a walk stops there.
    EXPECT_EQ(second.nextEntryOffset, 0U);
    EXPECT_EQ(second.action, kChangeRemoved);
    // Unknown is the kind stored when put is given none.
    EXPECT_EQ(second.entryKind, static_cast<std::uint8_t>(EntryKind::Unknown));
}

}  // namespace

namespace {

// Notes the process each change came with: "name path", "- path" without one; and their stamps.
class ProcessNotingHandler final : public CDirectoryChangeHandler {
public:
    void onChange(const ChangeValue& change) override
    {
        std::string path(change.path);
        // Old-name changes carry the new path too, so a rename is noted as old>new.
        if (change.facts.action == kChangeRenamedOldName)
            path += ">" + std::string(change.newPath);
        const ProcessInfo* process = change.process;
        // A null process is noted as a dash.
        calls.push_back((process != nullptr ? process->name + "[" + std::to_string(process->pid) + "]" : std::string("-")) +
                        " " + path);
        // Pairs compare time first, then tie, so sorted order follows the stamps.
        stamps.push_back({change.facts.time, change.facts.tie});
    }

    std::vector<std::string> calls;
    std::vector<std::pair<std::int64_t, std::uint32_t>> stamps;
};

std::string processRecord(const char* name, int pid)
{
    // A known process with no user and the given name and pid; its payload is sized by
    // processPayloadLength before being written into.
    const ProcessView view{ProcessState::Known, pid, kUnknownUser, name, {}};
    std::string payload(processPayloadLength(view), '\0');
    writeProcessPayload(view, reinterpret_cast<std::byte*>(payload.data()));
    return payload;
}

TEST(ChangeBufferProcesses, EachChangeGetsTheProcessOfTheRecordsBeforeItAndEachBufferStartsWithNone)
{
    ChangeBuffer buffer(1024);
    // Reference counted: the last release destroys it.
    auto* noting = new ProcessNotingHandler();
    ProcessNotingHandler& handler = *noting;
    // A process record applies to the changes after it until the next process record; the one
    // whose bytes are not a process payload leaves the change after it with none.
    std::size_t filled = fill(buffer, {{kChangeModified, "before"},
                                       {kChangeProcess, processRecord("touch", 7)},
                                       {kChangeAdded, "a"},
                                       {kChangeModified, "a"},
                                       {kChangeProcess, processRecord("cp", 8)},
                                       {kChangeAdded, "b"},
                                       {kChangeProcess, "lies about its length"},
                                       {kChangeModified, "c"},
                                       {kChangeProcess, processRecord("mv", 9)},
                                       {kChangeRenamedOldName, "old"}});
    buffer.walk(filled, "/w", handler);
    // The old name waits for its new name, with its process and the time it was read; the next
    // buffer's own records start without a process.
    const s::monitor::TimeStamp between = s::monitor::takeTimeStamp();
    filled = fill(buffer, {{kChangeRenamedNewName, "new"}, {kChangeModified, "d"}});
    buffer.walk(filled, "/w", handler);
    EXPECT_THAT(handler.calls, ElementsAre("- /w/before", "touch[7] /w/a", "touch[7] /w/a", "cp[8] /w/b", "- /w/c",
                                           "mv[9] /w/old>/w/new", "- /w/d"));
    // Every change is stamped as it is read, in order; the rename with its old name's reading.
    ASSERT_EQ(handler.stamps.size(), 7U);
    // Sorted with no equal neighbours means the stamps strictly increase.
    EXPECT_TRUE(std::is_sorted(handler.stamps.begin(), handler.stamps.end()));
    EXPECT_EQ(std::adjacent_find(handler.stamps.begin(), handler.stamps.end()), handler.stamps.end());
    EXPECT_LT(handler.stamps[5], std::make_pair(between.milliseconds, between.tie));
    EXPECT_GT(handler.stamps[6], std::make_pair(between.milliseconds, between.tie));
    // Drops the reference taken at creation, which destroys the handler.
    noting->release();
}

}  // namespace
