/*
 * Parses one kernel inotify record from raw bytes and returns its whole size, so callers can step
 * through a buffer of events; 0 means the record is incomplete.
 */
#include "platform/linux/InotifyEvent.h"

#include <cstring>
#include <sys/inotify.h>

namespace s::platform::linux_impl {

std::size_t parseInotifyEvent(std::span<const std::byte> bytes, InotifyEvent& event)
{
    inotify_event header{};
    if (bytes.size() < sizeof header)
        return 0;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.len > bytes.size() - sizeof header)
        return 0;
    const char* text = reinterpret_cast<const char*>(bytes.data() + sizeof header);
    // strnlen stops at the first NUL of the kernel's name padding, or at len when there is none.
    event = InotifyEvent{header.wd, header.mask, header.cookie, std::string_view(text, ::strnlen(text, header.len))};
    return sizeof header + header.len;
}

}  // namespace s::platform::linux_impl
