/*
 * Tests parseFanotifyEvent against byte buffers that Events builds in the kernel's layout for
 * fanotify events. Events appends an event's metadata and then its info records, and end() writes
 * the event length last, so set and setRecordLength can corrupt single fields to make unsound
 * input. The parser reads one event from the front of a span and returns a status with the offset
 * of the next event, filling a FanotifyEvent whose four handle slots described() turns into
 * strings. Malformed input is reported at offset 0, while an event with a bad record is stepped
 * over whole.
 */
#include "platform/linux/FanotifyRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/fanotify.h>
#include <vector>

namespace {

using namespace s::platform::linux_impl;

// Builds the bytes of fanotify events as the kernel lays them out.
class Events {
public:
    // Starts a new event: m_start marks its first byte, and event_len stays zero until end() fills
    // it in.
    Events& event(std::uint64_t mask, int thread, int descriptor = FAN_NOFD)
    {
        m_start = m_bytes.size();
        fanotify_event_metadata metadata{};
        metadata.vers = FANOTIFY_METADATA_VERSION;
        metadata.metadata_len = sizeof metadata;
        metadata.mask = mask;
        metadata.pid = thread;
        metadata.fd = descriptor;
        append(&metadata, sizeof metadata);
        return *this;
    }
    // A file-handle record: the handle bytes, and a name unless it is an object's own handle.
    Events& handle(std::uint8_t type, const std::string& handleBytes, int handleType, const char* name,
                   bool terminated = true)
    {
        // The record's length is known only after padding, so its header len is patched at the end
        // through this start offset.
        const std::size_t at = m_bytes.size();
        fanotify_event_info_header header{};
        header.info_type = type;
        append(&header, sizeof header);
        // A zero fsid; these tests check keys and names, not which file system an event came from.
        const __kernel_fsid_t fsid{};
        append(&fsid, sizeof fsid);
        // Then come the handle's byte count, its type and its bytes, as struct file_handle lays
        // them out.
        const auto bytes = static_cast<unsigned int>(handleBytes.size());
        append(&bytes, sizeof bytes);
        append(&handleType, sizeof handleType);
        append(handleBytes.data(), handleBytes.size());
        if (name != nullptr)
            append(name, std::strlen(name) + (terminated ? 1 : 0));
        // Records are padded to a multiple of 4: with handle8 and "file", header 4, fsid 8, count
        // 4, type 4, handle 8 and name 5 come to 33 bytes, padded to 36.
        while (m_bytes.size() % 4 != 0)
            m_bytes.push_back(std::byte{0});
        const auto length = static_cast<std::uint16_t>(m_bytes.size() - at);
        std::memcpy(m_bytes.data() + at + offsetof(fanotify_event_info_header, len), &length, sizeof length);
        return *this;
    }
    // Ends the event: its length covers what was appended.
    Events& end(std::uint32_t extra = 0)
    {
        // extra lets an event claim more bytes than were appended, as the case of an event longer
        // than the bytes needs.
        const auto length = static_cast<std::uint32_t>(m_bytes.size() - m_start) + extra;
        std::memcpy(m_bytes.data() + m_start + offsetof(fanotify_event_metadata, event_len), &length, sizeof length);
        return *this;
    }
    // The value's type decides how many bytes change, so callers pass std::uint8_t for vers,
    // std::uint16_t for metadata_len and unsigned for a handle's byte count.
    template <class Field>
    Events& set(std::size_t offset, Field value)
    {
        std::memcpy(m_bytes.data() + m_start + offset, &value, sizeof value);
        return *this;
    }
    // Changes the record that begins at offset within the event.
    Events& setRecordLength(std::size_t recordOffset, std::uint16_t length)
    {
        std::memcpy(m_bytes.data() + m_start + recordOffset + offsetof(fanotify_event_info_header, len), &length,
                    sizeof length);
        return *this;
    }
    std::span<const std::byte> bytes() const { return m_bytes; }

private:
    void append(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::byte*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }

    std::vector<std::byte> m_bytes;
    std::size_t m_start = 0;
};

// The key a handle record gives: the handle type's bytes, then the handle bytes.
std::string keyOf(int handleType, const std::string& handleBytes)
{
    // With type 1 and "12345678" the key is 4 + 8 = 12 bytes, which described() reports as "12
    // bytes".
    std::string key(reinterpret_cast<const char*>(&handleType), sizeof handleType);
    return key + handleBytes;
}

std::string described(const FanotifyHandle& handle)
{
    // An absent handle reads "-", so slots the parser left empty show in the expected lists.
    if (!handle.present)
        return "-";
    return std::to_string(handle.key.size()) + " bytes, name '" + std::string(handle.name) + "'";
}

constexpr std::size_t kMetadata = sizeof(fanotify_event_metadata);

TEST(FanotifyRecords, EventsAndTheirRecordsAreReadAsTheKernelLaysThemOut)
{
    struct Case {
        const char* what;
        Events events;
        FanotifyParseStatus status;
        std::uint64_t mask;
        int thread;
        // Entry, old entry, new entry, child, as described().
        std::vector<std::string> handles;
    };
    // Once the 4 bytes of the handle type are put in front, handle8 gives 12-byte keys and
    // handle12 16-byte keys.
    const std::string handle8 = "12345678";
    const std::string handle12 = "abcdefghijkl";
    // BadRecord cases expect a zero mask and thread and no handles. kMetadata plus the header and
    // fsid is the handle's byte count, so 200 there claims a handle past its record; a record
    // length of 12 covers only the header and fsid, leaving no room for the count and type.
    const Case cases[] = {
        {"a creation with its directory and name",
         Events().event(FAN_CREATE, 41).handle(FAN_EVENT_INFO_TYPE_DFID_NAME, handle8, 1, "file").end(),
         FanotifyParseStatus::Event, FAN_CREATE, 41, {"12 bytes, name 'file'", "-", "-", "-"}},
        {"a rename with both sides and the object's own handle",
         Events()
             .event(FAN_RENAME | FAN_ONDIR, 7)
             .handle(FAN_EVENT_INFO_TYPE_OLD_DFID_NAME, handle8, 1, "old")
             .handle(FAN_EVENT_INFO_TYPE_NEW_DFID_NAME, handle12, 2, "new")
             .handle(FAN_EVENT_INFO_TYPE_FID, handle8, 1, nullptr)
             .end(),
         FanotifyParseStatus::Event, FAN_RENAME | FAN_ONDIR, 7,
         {"-", "12 bytes, name 'old'", "16 bytes, name 'new'", "12 bytes, name ''"}},
        {"a record of a type not asked for is passed over",
         Events()
             .event(FAN_MODIFY, 3)
             .handle(FAN_EVENT_INFO_TYPE_PIDFD, handle8, 1, nullptr)
             .handle(FAN_EVENT_INFO_TYPE_DFID_NAME, handle8, 1, "x")
             .end(),
         FanotifyParseStatus::Event, FAN_MODIFY, 3, {"12 bytes, name 'x'", "-", "-", "-"}},
        {"a name without its terminator ends with its record",
         Events().event(FAN_CREATE, 1).handle(FAN_EVENT_INFO_TYPE_DFID_NAME, handle8, 1, "abc", false).end(),
         FanotifyParseStatus::Event, FAN_CREATE, 1, {"12 bytes, name 'abc'", "-", "-", "-"}},
        {"an overflow has no records", Events().event(FAN_Q_OVERFLOW, 0).end(), FanotifyParseStatus::Event,
         FAN_Q_OVERFLOW, 0, {"-", "-", "-", "-"}},
        {"a record shorter than its own header",
         Events().event(FAN_CREATE, 1).handle(FAN_EVENT_INFO_TYPE_DFID_NAME, handle8, 1, "f").setRecordLength(kMetadata, 2).end(),
         FanotifyParseStatus::BadRecord, 0, 0, {"-", "-", "-", "-"}},
        {"a record longer than its event",
         Events()
             .event(FAN_CREATE, 1)
             .handle(FAN_EVENT_INFO_TYPE_DFID_NAME, handle8, 1, "f")
             .setRecordLength(kMetadata, 4000)
             .end(),
         FanotifyParseStatus::BadRecord, 0, 0, {"-", "-", "-", "-"}},
        {"a handle longer than its record",
         Events()
             .event(FAN_CREATE, 1)
             .handle(FAN_EVENT_INFO_TYPE_DFID_NAME, handle8, 1, nullptr)
             .set(kMetadata + sizeof(fanotify_event_info_header) + sizeof(__kernel_fsid_t), 200u)
             .end(),
         FanotifyParseStatus::BadRecord, 0, 0, {"-", "-", "-", "-"}},
        {"a handle record too short for a handle",
         Events().event(FAN_CREATE, 1).handle(FAN_EVENT_INFO_TYPE_DFID_NAME, "", 1, nullptr).setRecordLength(kMetadata, 12).end(),
         FanotifyParseStatus::BadRecord, 0, 0, {"-", "-", "-", "-"}},
        {"an event longer than the bytes", Events().event(FAN_CREATE, 1).end(100), FanotifyParseStatus::Malformed, 0, 0,
         {"-", "-", "-", "-"}},
        {"an event shorter than its metadata",
         Events().event(FAN_CREATE, 1).end().set(offsetof(fanotify_event_metadata, event_len), 8u),
         FanotifyParseStatus::Malformed, 0, 0, {"-", "-", "-", "-"}},
        {"another version of the layout",
         Events().event(FAN_CREATE, 1).end().set(offsetof(fanotify_event_metadata, vers), std::uint8_t{2}),
         FanotifyParseStatus::Malformed, 0, 0, {"-", "-", "-", "-"}},
        {"metadata longer than the event",
         Events().event(FAN_CREATE, 1).end().set(offsetof(fanotify_event_metadata, metadata_len), std::uint16_t{200}),
         FanotifyParseStatus::Malformed, 0, 0, {"-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        // A fresh event for each case, so any field the parser leaves unset shows its default.
        FanotifyEvent event;
        const FanotifyParseResult result = parseFanotifyEvent(c.events.bytes(), event);
        EXPECT_EQ(result.status, c.status) << c.what;
        // A malformed buffer is not consumed: offset 0 is its only further check.
        if (c.status == FanotifyParseStatus::Malformed) {
            EXPECT_EQ(result.offset, 0u) << c.what;
            continue;
        }
        // Event and BadRecord both consume the whole single event, so a next parse would start
        // after it.
        EXPECT_EQ(result.offset, c.events.bytes().size()) << c.what;
        EXPECT_EQ(event.mask, c.mask) << c.what;
        EXPECT_EQ(event.thread, c.thread) << c.what;
        EXPECT_EQ((std::vector<std::string>{described(event.entry), described(event.oldEntry), described(event.newEntry),
                                            described(event.child)}),
                  c.handles)
            << c.what;
    }
}

TEST(FanotifyRecords, EventsFollowOneAnotherAndAnOpenFileIsHandedOn)
{
    // The first event carries descriptor 9 and a record of length 0, so it parses as BadRecord;
    // the second is sound.
    const Events events = Events()
                              .event(FAN_CREATE, 1, 9)
                              .handle(FAN_EVENT_INFO_TYPE_DFID_NAME, "1234", 1, "a")
                              .setRecordLength(kMetadata, 0)
                              .end()
                              .event(FAN_DELETE, 2)
                              .handle(FAN_EVENT_INFO_TYPE_DFID_NAME, "1234", 1, "b")
                              .end();
    std::span<const std::byte> bytes = events.bytes();
    FanotifyEvent event;
    FanotifyParseResult result = parseFanotifyEvent(bytes, event);
    EXPECT_EQ(result.status, FanotifyParseStatus::BadRecord);
    // Whoever parses closes it, also for an event whose records are unsound.
    EXPECT_EQ(event.descriptor, 9);
    // A BadRecord result still gives the offset past its event, so parsing resumes at the next
    // one.
    bytes = bytes.subspan(result.offset);
    result = parseFanotifyEvent(bytes, event);
    EXPECT_EQ(result.status, FanotifyParseStatus::Event);
    EXPECT_EQ(event.entry.name, "b");
    EXPECT_EQ(event.entry.key, keyOf(1, "1234"));
    // The reused event's descriptor is reset to FAN_NOFD, not left at 9 from the first event.
    EXPECT_EQ(event.descriptor, FAN_NOFD);
    bytes = bytes.subspan(result.offset);
    // No bytes left gives End, and so does an explicitly empty span.
    EXPECT_EQ(parseFanotifyEvent(bytes, event).status, FanotifyParseStatus::End);
    EXPECT_EQ(parseFanotifyEvent(bytes.first(0), event).status, FanotifyParseStatus::End);
}

}  // namespace
