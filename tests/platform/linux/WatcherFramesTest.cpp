// The frames between the program and ostrel-watcher: what each side writes is read back, and
// whatever breaks a rule is refused before anything in it is used.
#include "platform/ChangeProcess.h"
#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/linux/WatcherFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace s::platform;
using namespace s::platform::linux_impl;
namespace frames = watcher_frames;

// Records laid out by the writer the readers of the program use.
std::string recordsOf(const std::vector<std::pair<std::uint32_t, std::string>>& records)
{
    // A buffer of the largest record size that frames allow; put must succeed for every record,
    // and the string is then cut to the bytes the writer used.
    std::string bytes(frames::kRecordBytesLimit, '\0');
    ChangeRecordWriter writer(reinterpret_cast<std::byte*>(bytes.data()), bytes.size());
    for (const auto& [action, name] : records)
        EXPECT_TRUE(writer.put(action, {}, name, EntryKind::Directory));
    bytes.resize(writer.size());
    return bytes;
}

// Reads one frame and checks that it was complete and took every byte, so each test's output holds
// exactly one frame.
frames::Frame onlyFrame(const std::string& bytes)
{
    frames::Frame frame;
    std::size_t size = 0;
    EXPECT_EQ(frames::peekFrame(bytes, frame, size), frames::Status::Complete);
    EXPECT_EQ(size, bytes.size());
    return frame;
}

// Overwrites four bytes at an offset with a value in host byte order, which is how the tests
// corrupt headers and record fields.
void patch32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(WatcherFramesTest, EveryFrameReadsBackAsWritten)
{
    std::string out;
    // Each append and read pair round-trips one kind of frame; out is cleared between pairs so
    // that onlyFrame sees a single frame.
    frames::appendHello(out, {frames::kProtocolVersion, frames::HelperState::NotForThisUser});
    frames::Hello hello;
    ASSERT_TRUE(frames::readHello(onlyFrame(out).payload, hello));
    EXPECT_EQ(hello.version, frames::kProtocolVersion);
    EXPECT_EQ(hello.state, frames::HelperState::NotForThisUser);

    out.clear();
    frames::appendWatchStarted(out, 7, kErrorNotSupported);
    std::uint32_t watch = 0;
    std::int32_t error = 0;
    ASSERT_TRUE(frames::readWatchStarted(onlyFrame(out).payload, watch, error));
    EXPECT_EQ(watch, 7U);
    EXPECT_EQ(error, kErrorNotSupported);

    out.clear();
    // The names include a newline and a 300-byte name, so neither an embedded separator nor a long
    // length may break the chain.
    const std::string records = recordsOf({{kChangeAdded, "a"}, {kChangeRenamedOldName, "dir/b\nc"},
                                           {kChangeRenamedNewName, std::string(300, 'x')}});
    frames::appendRecords(out, 3, records);
    std::string_view taken;
    std::size_t count = 0;
    // count is the number of change records, 3 here, and taken is exactly the record bytes that
    // were appended.
    ASSERT_TRUE(frames::readRecords(onlyFrame(out).payload, watch, taken, count));
    EXPECT_EQ(watch, 3U);
    EXPECT_EQ(count, 3U);
    EXPECT_EQ(taken, records);

    out.clear();
    // lost is false and rescan true here, so flags written in each other's place would fail the
    // checks below.
    frames::appendNotice(out, 3, ChangeNotice{kErrorWatchLimit, false, "deep/dir", 12, true});
    ChangeNotice notice;
    ASSERT_TRUE(frames::readNotice(onlyFrame(out).payload, watch, notice));
    EXPECT_EQ(notice.error, kErrorWatchLimit);
    EXPECT_EQ(notice.name, "deep/dir");
    EXPECT_EQ(notice.count, 12U);
    EXPECT_TRUE(notice.rescan);
    EXPECT_FALSE(notice.lost);

    out.clear();
    frames::appendWatch(out, 9, "/home");
    std::string_view path;
    ASSERT_TRUE(frames::readWatch(onlyFrame(out).payload, watch, path));
    EXPECT_EQ(path, "/home");
}

TEST(WatcherFramesTest, HeadersThatCanNeverBeSoundAreMalformedAndPartsAreIncomplete)
{
    std::string good;
    frames::appendOpen(good);
    frames::Frame frame;
    std::size_t size = 0;
    // Every strict prefix of a valid frame, the empty one included, is Incomplete and never
    // Malformed: the reader has to wait for more bytes.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(frames::peekFrame(std::string_view(good).substr(0, cut), frame, size), frames::Status::Incomplete)
            << cut;

    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Offset 0 is the 32-bit payload length and offset 4 the 32-bit type word; each of these
    // values is refused from the header alone.
    const Case cases[] = {
        {"a payload over the limit", 0, static_cast<std::uint32_t>(frames::kPayloadLimit + 1)},
        {"the largest length", 0, 0xffffffffU},
        {"an unknown type", 4, 99},
        {"type zero", 4, 0},
        {"reserved bits set", 4, 16 | (1U << 16)},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        patch32(bad, c.at, c.value);
        EXPECT_EQ(frames::peekFrame(bad, frame, size), frames::Status::Malformed) << c.what;
    }
}

TEST(WatcherFramesTest, RecordChainsThatBreakARuleAreRefused)
{
    const std::string two = recordsOf({{kChangeAdded, "ab"}, {kChangeModified, "cd"}});
    // first is the size of a record with a two-byte name, so first + 8 reaches the name length of
    // the second record.
    const std::size_t first = changeRecordSize(2);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // As the cases lay the record out: a 32-bit link to the next record at 0, a 16-bit action at 4
    // and a 32-bit name length at 8.
    const Case cases[] = {
        {"a link past the end", 0, 4096},
        {"a link into the first record", 0, 8},
        {"a link off the 4-byte grid", 0, static_cast<std::uint32_t>(first + 2)},
        {"the last record says there is no next but bytes follow", 0, 0},
        {"an action of 0", 4, 0},
        {"an action past 6", 4, 7},
        {"a name longer than the frame", 8, 1000},
        {"a name length that wraps", first + 8, 0xfffffff8U},
    };
    for (const Case& c : cases) {
        std::string bad = two;
        // The action is 16 bits wide, so only two bytes are written; a 32-bit patch would also
        // change the two bytes after it.
        if (c.at == 4) {
            const std::uint16_t action = static_cast<std::uint16_t>(c.value);
            std::memcpy(bad.data() + 4, &action, sizeof action);
        } else {
            patch32(bad, c.at, c.value);
        }
        std::string frame;
        frames::appendRecords(frame, 1, bad);
        std::uint32_t watch = 0;
        std::string_view records;
        std::size_t count = 0;
        EXPECT_FALSE(frames::readRecords(onlyFrame(frame).payload, watch, records, count)) << c.what;
    }

    std::string withNul = recordsOf({{kChangeAdded, "a"}});
    // Makes the first byte of the name a NUL.
    withNul[kChangeRecordHeaderSize] = '\0';
    // Also refused: a NUL in a name, no records at all, a chain cut short by 4 bytes, and 4 zero
    // bytes after the last record.
    for (const std::string& bad : {withNul, std::string(), two.substr(0, two.size() - 4), two + std::string(4, '\0')}) {
        std::string frame;
        frames::appendRecords(frame, 1, bad);
        std::uint32_t watch = 0;
        std::string_view records;
        std::size_t count = 0;
        EXPECT_FALSE(frames::readRecords(onlyFrame(frame).payload, watch, records, count)) << bad.size();
    }
}

// The payload of a process record, with its fields as given (they may lie).
std::string processPayload(ProcessRecordFields fields, const std::string& text)
{
    // Copies the raw bytes of the fields, padding included, and appends the text, so the lengths
    // in the fields need not match the text.
    std::string payload(sizeof fields, '\0');
    std::memcpy(payload.data(), &fields, sizeof fields);
    return payload + text;
}

TEST(WatcherFramesTest, ProcessRecordsAreReadOnlyWhenTheirFieldsAddUp)
{
    // A live process with pid 4242 and user 1000, with name and executable lengths chosen per
    // case; "touch/usr/bin/touch" splits into a 5-byte name and a 14-byte path.
    const auto known = [](std::uint16_t nameLength, std::uint16_t exeLength) {
        return ProcessRecordFields{4242, 1000, static_cast<std::uint8_t>(ProcessState::Known), 0, nameLength, exeLength, 0};
    };
    const std::string sound = processPayload(known(5, 14), "touch/usr/bin/touch");
    struct Case {
        const char* what;
        std::string payload;
        bool accepted;
    };
    ProcessRecordFields badState = known(5, 14);
    badState.state = 7;
    ProcessRecordFields reserved = known(5, 14);
    reserved.reserved2 = 1;
    // State 0 with pid 12; the cases below accept state 0 only with pid 0.
    ProcessRecordFields nonePid = ProcessRecordFields{12, kUnknownUser, 0, 0, 0, 0, 0};
    ProcessRecordFields noPid = known(5, 14);
    noPid.pid = 0;
    const Case cases[] = {
        {"sound", processPayload(known(5, 14), "touch/usr/bin/touch"), true},
        {"no process", processPayload(ProcessRecordFields{0, kUnknownUser, 0, 0, 0, 0, 0}, ""), true},
        {"ended", processPayload(ProcessRecordFields{9, kUnknownUser, 2, 0, 0, 0, 0}, ""), true},
        {"name longer than the payload", processPayload(known(40, 14), "touch/usr/bin/touch"), false},
        {"lengths short of the payload", processPayload(known(2, 2), "touch/usr/bin/touch"), false},
        {"a name past comm's 15 bytes", processPayload(known(16, 0), std::string(16, 'n')), false},
        {"an executable past the path limit", processPayload(known(0, 4097), std::string(4097, 'e')), false},
        {"a NUL in the name", processPayload(known(5, 0), std::string("to\0ch", 5)), false},
        {"an unknown state", processPayload(badState, "touch/usr/bin/touch"), false},
        {"reserved bits set", processPayload(reserved, "touch/usr/bin/touch"), false},
        {"no process with a pid", processPayload(nonePid, ""), false},
        {"a process without a pid", processPayload(noPid, "touch/usr/bin/touch"), false},
        {"cut inside the fields", sound.substr(0, 10), false},
    };
    for (const Case& c : cases) {
        ProcessView view;
        EXPECT_EQ(readProcessPayload(c.payload, view), c.accepted) << c.what;
        std::string frame;
        // Each payload is also sent as a process record ahead of a change, so the frame reader
        // must keep the same rules as readProcessPayload.
        frames::appendRecords(frame, 1, recordsOf({{kChangeProcess, c.payload}, {kChangeAdded, "a"}}));
        std::uint32_t watch = 0;
        std::string_view records;
        std::size_t count = 0;
        EXPECT_EQ(frames::readRecords(onlyFrame(frame).payload, watch, records, count), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(count, 1U) << c.what << ": process records are not changes";
        }
    }
    // Nothing may come between an old name and its new name.
    std::string frame;
    frames::appendRecords(frame, 1,
                          recordsOf({{kChangeRenamedOldName, "a"}, {kChangeProcess, processPayload(known(5, 14), "touch/usr/bin/touch")},
                                     {kChangeRenamedNewName, "b"}}));
    std::uint32_t watch = 0;
    std::string_view records;
    std::size_t count = 0;
    EXPECT_FALSE(frames::readRecords(onlyFrame(frame).payload, watch, records, count));
}

TEST(WatcherFramesTest, PayloadsOfTheWrongSizeOrValuesAreRefused)
{
    std::string frame;
    frames::appendNotice(frame, 1, ChangeNotice{kErrorChangesLost, true, "x", 1, false});
    // A copy of a sound notice payload; each bad variant below changes one part of it.
    std::string payload(onlyFrame(frame).payload);
    ChangeNotice notice;
    std::uint32_t watch = 0;
    // As the variants show, the payload holds the watch id in bytes 0 to 3, the error in 4 to 7
    // and the lost flag at 8; a zero error, a flag of 2 or a NUL in the name is refused.
    for (const auto& [what, bad] : std::vector<std::pair<const char*, std::string>>{
             {"cut", payload.substr(0, 10)},
             {"error 0", std::string(4, '\1') + std::string(4, '\0') + payload.substr(8)},
             {"lost of 2", payload.substr(0, 8) + '\2' + payload.substr(9)},
             {"a NUL in the name", payload.substr(0, payload.size() - 1) + '\0'},
         })
        EXPECT_FALSE(frames::readNotice(bad, watch, notice)) << what;

    frames::Hello hello;
    // A 7-byte payload is refused as a hello.
    EXPECT_FALSE(frames::readHello(std::string(7, '\0'), hello));
    EXPECT_FALSE(frames::readHello(std::string(4, '\1') + std::string("\3\0\0\0", 4), hello));
    std::int32_t error = 0;
    EXPECT_FALSE(frames::readWatchStarted(std::string(4, '\1') + std::string("\xff\xff\xff\xff", 4), watch, error));
    std::string_view path;
    // A watch path one byte over kPathLimit is refused.
    EXPECT_FALSE(frames::readWatch(std::string(4, '\1') + std::string(frames::kPathLimit + 1, 'a'), watch, path));
}

}  // namespace
