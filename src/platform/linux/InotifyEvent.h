#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace s::platform::linux_impl {

// An inotify event as the kernel queued it. The name views the bytes parsed.
struct InotifyEvent {
    int wd = -1;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    std::string_view name;
};

// Parses the event at the start of bytes into event and returns its size, or 0 when bytes do not
// begin with a whole event. Never reads outside bytes; the name ends at its first NUL or at the
// end of its record.
std::size_t parseInotifyEvent(std::span<const std::byte> bytes, InotifyEvent& event);

}  // namespace s::platform::linux_impl
