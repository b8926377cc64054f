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
