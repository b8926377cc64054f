// Feeds arbitrary bytes to the fanotify record parser, event after event as the reader does, and
// checks what must hold for any input: no read out of bounds (AddressSanitizer), every view it
// gives lies inside the bytes, and the walk always moves on or ends.

#include "platform/linux/FanotifyRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace s::platform::linux_impl;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void requireInside(std::string_view view, std::span<const std::byte> bytes)
{
    if (view.empty())
        return;
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    require(view.data() >= begin && view.data() + view.size() <= begin + bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    FanotifyEvent event;
    for (;;) {
        const FanotifyParseResult result = parseFanotifyEvent(bytes, event);
        if (result.status == FanotifyParseStatus::End || result.status == FanotifyParseStatus::Malformed)
            break;
        require(result.offset > 0 && result.offset <= bytes.size());
        for (const FanotifyHandle* handle : {&event.entry, &event.oldEntry, &event.newEntry, &event.child}) {
            requireInside(handle->key, bytes.first(result.offset));
            requireInside(handle->name, bytes.first(result.offset));
            require(handle->present || (handle->key.empty() && handle->name.empty()));
        }
        bytes = bytes.subspan(result.offset);
    }
    return 0;
}
