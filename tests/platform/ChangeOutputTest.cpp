#include "platform/linux/ChangeOutput.h"

#include "platform/ErrorCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace s::platform;
using s::platform::linux_impl::ChangeOutput;

// Action, entry kind and name of each record.
using Records = std::vector<std::tuple<std::uint32_t, EntryKind, std::string>>;

Records recordsOf(const std::byte* buffer, std::size_t bytes)
{
    Records records;
    std::size_t at = 0;
    while (bytes > 0 && at + kChangeRecordHeaderSize <= bytes) {
        ChangeRecordHeader header{};
        std::memcpy(&header, buffer + at, sizeof header);
        records.emplace_back(header.action, entryKindFromByte(header.entryKind),
                             std::string(reinterpret_cast<const char*>(buffer) + at + kChangeRecordHeaderSize,
                                         header.nameLength));
        if (header.nextEntryOffset == 0)
            break;
        at += header.nextEntryOffset;
    }
    return records;
}

TEST(ChangeOutputTest, RenameWithAHalfThatCanNeverFitBecomesARemovalOrAnAddition)
{
    // A 64-byte fill holds a record of at most a 52-byte name.
    const std::string fits = "dir/short";
    const std::string tooLong(60, 'x');
    struct Case {
        std::string oldName;
        std::string newName;
        Records records;
        std::vector<std::string> tooLongNotices;
    };
    // Both halves and the addition say what the entry is; a removal names what is gone.
    const EntryKind directory = EntryKind::Directory;
    const Case cases[] = {
        {fits, "other", {{kChangeRenamedOldName, directory, fits}, {kChangeRenamedNewName, directory, "other"}}, {}},
        {tooLong, fits, {{kChangeAdded, directory, fits}}, {tooLong}},
        {fits, tooLong, {{kChangeRemoved, EntryKind::Unknown, fits}}, {tooLong}},
        {tooLong, tooLong + "y", {}, {tooLong, tooLong + "y"}},
    };
    for (const Case& c : cases) {
        alignas(4) std::byte buffer[64];
        ChangeOutput output;
        output.begin(buffer, sizeof buffer);
        output.emitRename({}, c.oldName, {}, c.newName, directory);
        EXPECT_EQ(recordsOf(buffer, output.bytes()), c.records) << c.oldName << " -> " << c.newName;
        std::vector<std::string> notices;
        ChangeNotice notice;
        while (output.takeNotice(notice)) {
            EXPECT_EQ(notice.error, kErrorNameTooLong);
            EXPECT_TRUE(notice.lost);
            notices.push_back(notice.name);
        }
        EXPECT_EQ(notices, c.tooLongNotices) << c.oldName << " -> " << c.newName;
        // Nothing is left over for the next fill to pair with something else.
        output.begin(buffer, sizeof buffer);
        EXPECT_EQ(output.bytes(), 0U);
    }
}

TEST(ChangeOutputTest, RecordsKeptForTheNextFillKeepTheirEntryKind)
{
    alignas(4) std::byte buffer[64];
    const std::string first = std::string(40, 'a');
    ChangeOutput output;
    output.begin(buffer, sizeof buffer);
    output.emit(kChangeAdded, "dir", first, EntryKind::Directory);
    output.emit(kChangeAdded, "dir", "b", EntryKind::NotDirectory);
    output.emit(kChangeModified, "dir", "c");
    EXPECT_EQ(recordsOf(buffer, output.bytes()), (Records{{kChangeAdded, EntryKind::Directory, "dir/" + first}}));
    EXPECT_TRUE(output.stopped());
    output.begin(buffer, sizeof buffer);
    EXPECT_EQ(recordsOf(buffer, output.bytes()), (Records{{kChangeAdded, EntryKind::NotDirectory, "dir/b"},
                                                          {kChangeModified, EntryKind::Unknown, "dir/c"}}));
}

}  // namespace

namespace {

// The records of a fill as text: "P:name" for a process record, the name for a change.
std::vector<std::string> withProcesses(const std::byte* buffer, std::size_t bytes)
{
    std::vector<std::string> texts;
    for (const auto& [action, kind, name] : recordsOf(buffer, bytes)) {
        if (action != kChangeProcess) {
            texts.push_back(name);
            continue;
        }
        ProcessView process;
        EXPECT_TRUE(readProcessPayload(name, process));
        texts.push_back("P:" + (process.state == ProcessState::None ? std::string("none") : std::string(process.name)));
    }
    return texts;
}

TEST(ChangeOutputTest, EveryFillNamesTheProcessesOfItsRecordsButNeverSplitsARename)
{
    const ProcessView touch{ProcessState::Known, 10, 0, "touch", "/usr/bin/touch"};
    const ProcessView cp{ProcessState::Known, 11, 0, "cp", ""};
    ChangeOutput output;
    alignas(4) std::byte buffer[256];
    output.begin(buffer, sizeof buffer);
    output.setProcess(touch);
    output.emit(kChangeAdded, "d", "a");
    output.emit(kChangeModified, "d", "a");
    output.setProcess(cp);
    output.emit(kChangeAdded, "d", "b");
    output.setProcess({});
    output.emit(kChangeAdded, "d", "found");
    EXPECT_EQ(withProcesses(buffer, output.bytes()),
              (std::vector<std::string>{"P:touch", "d/a", "d/a", "P:cp", "d/b", "P:none", "d/found"}));

    // A fill starts with the process of its first record again.
    output.setProcess(cp);
    output.begin(buffer, sizeof buffer);
    output.emit(kChangeRemoved, "d", "b");
    EXPECT_EQ(withProcesses(buffer, output.bytes()), (std::vector<std::string>{"P:cp", "d/b"}));

    // The old name ends a fill: the new name opens the next one on its own, and the process of
    // what follows it is named again after it.
    // (160 bytes: the process record of touch takes 48, the names below 16, 20 and 96.)
    const std::string longName(80, 'n');
    output.begin(buffer, 160);
    output.setProcess(touch);
    output.emit(kChangeAdded, "d", "x");
    output.emitRename("d", "old", "d", longName, EntryKind::NotDirectory);
    output.emit(kChangeModified, "d", "y");
    EXPECT_EQ(withProcesses(buffer, output.bytes()), (std::vector<std::string>{"P:touch", "d/x", "d/old"}));
    output.begin(buffer, 160);
    EXPECT_EQ(withProcesses(buffer, output.bytes()), (std::vector<std::string>{"d/" + longName, "P:touch", "d/y"}));
}

}  // namespace
