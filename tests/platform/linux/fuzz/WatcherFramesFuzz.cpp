// Feeds arbitrary bytes to the frame checks of the watcher helper's channel, frame after frame
// as the program reads them, and checks what must hold for any input: no read out of bounds
// (AddressSanitizer), every view lies inside the bytes, and the records of an accepted Records
// frame can be walked and copied as the program does without leaving the frame.

#include "platform/ChangeRecords.h"
#include "platform/linux/WatcherFrames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using namespace s::platform;
namespace frames = s::platform::linux_impl::watcher_frames;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void requireInside(std::string_view view, std::string_view bytes)
{
    if (view.empty())
        return;
    require(view.data() >= bytes.data() && view.data() + view.size() <= bytes.data() + bytes.size());
}

void walkRecords(std::string_view records, std::size_t count)
{
    alignas(4) static std::byte copy[frames::kRecordBytesLimit];
    ChangeRecordWriter writer(copy, sizeof copy);
    std::size_t walked = 0;
    while (!records.empty()) {
        require(records.size() >= kChangeRecordHeaderSize);
        ChangeRecordHeader header{};
        std::memcpy(&header, records.data(), sizeof header);
        require(header.nameLength <= records.size() - kChangeRecordHeaderSize);
        require(writer.put(header.action, {}, records.substr(kChangeRecordHeaderSize, header.nameLength),
                           static_cast<EntryKind>(header.entryKind), header.flags));
        ++walked;
        if (header.nextEntryOffset == 0)
            break;
        require(header.nextEntryOffset < records.size());
        records.remove_prefix(header.nextEntryOffset);
    }
    require(walked == count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view rest = bytes;
    for (;;) {
        frames::Frame frame;
        std::size_t length = 0;
        if (frames::peekFrame(rest, frame, length) != frames::Status::Complete)
            break;
        require(length >= frames::kHeaderSize && length <= rest.size());
        requireInside(frame.payload, bytes);
        std::uint32_t watch = 0;
        std::int32_t error = 0;
        std::string_view view;
        std::size_t count = 0;
        frames::Hello hello;
        s::platform::ChangeNotice notice;
        std::uint32_t version = 0;
        switch (frame.type) {
        case frames::Type::Records:
            if (frames::readRecords(frame.payload, watch, view, count)) {
                requireInside(view, frame.payload);
                walkRecords(view, count);
            }
            break;
        case frames::Type::Notice:
            if (frames::readNotice(frame.payload, watch, notice))
                require(notice.name.size() <= frames::kNoticeNameLimit && notice.error > 0);
            break;
        case frames::Type::Watch:
            if (frames::readWatch(frame.payload, watch, view))
                requireInside(view, frame.payload);
            break;
        default:
            frames::readHello(frame.payload, hello);
            frames::readWatchStarted(frame.payload, watch, error);
            frames::readOpen(frame.payload, version);
            break;
        }
        rest.remove_prefix(length);
    }
    return 0;
}
