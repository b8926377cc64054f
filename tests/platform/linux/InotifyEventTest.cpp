/*
 * Checks parseInotifyEvent, which returns the size of the first whole record in the bytes and
 * fills in the event, or returns 0 when the header or the name length it claims runs past the
 * bytes. record writes a header with a fixed mask and cookie and a chosen length, followed by the
 * given name bytes, so the claimed length and the real bytes can disagree.
 */
#include "platform/linux/InotifyEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/inotify.h>
#include <vector>

namespace {

using s::platform::linux_impl::InotifyEvent;
using s::platform::linux_impl::parseInotifyEvent;

std::vector<std::byte> record(int wd, std::uint32_t len, const std::string& nameBytes)
{
    inotify_event header{};
    header.wd = wd;
    header.mask = IN_CREATE;
    header.cookie = 9;
    header.len = len;
    // The buffer is sized from the name bytes actually given, not from len, so a record can claim
    // more than it holds.
    std::vector<std::byte> bytes(sizeof header + nameBytes.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, nameBytes.data(), nameBytes.size());
    return bytes;
}

TEST(InotifyEvent, TakesWholeEventsOnlyAndNeverReadsPastTheirRecord)
{
    struct Case {
        const char* what;
        std::vector<std::byte> bytes;
        std::size_t size;
        const char* name;
    };
    const std::size_t header = sizeof(inotify_event);
    std::vector<std::byte> cut = record(3, 0, "");
    // One byte less than a bare header.
    cut.pop_back();
    const Case cases[] = {
        {"a name padded with NULs", record(3, 8, std::string("abc\0\0\0\0\0", 8)), header + 8, "abc"},
        {"a name that fills its record without a NUL", record(3, 4, "abcd"), header + 4, "abcd"},
        {"no name (an event of the watched directory itself)", record(3, 0, ""), header, ""},
        {"a record longer than the bytes", record(3, 16, "abc"), 0, ""},
        {"a header cut short", cut, 0, ""},
    };
    for (const Case& c : cases) {
        InotifyEvent event;
        EXPECT_EQ(parseInotifyEvent(c.bytes, event), c.size) << c.what;
        // When the result is 0 the event's contents are not checked.
        if (c.size == 0)
            continue;
        EXPECT_EQ(event.wd, 3) << c.what;
        EXPECT_EQ(event.mask, static_cast<std::uint32_t>(IN_CREATE)) << c.what;
        EXPECT_EQ(event.cookie, 9u) << c.what;
        EXPECT_EQ(event.name, c.name) << c.what;
    }
}

}  // namespace
