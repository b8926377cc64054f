/*
 * Encodes and checks the framed messages exchanged with the watcher helper. Writers append an
 * 8-byte header (32-bit payload length, 16-bit type, 16 zero bits) and then raw fields, copied
 * byte for byte in host order. A receiver calls peekFrame on its buffered bytes and drops size
 * bytes on Complete. It then hands frame.payload to the reader that matches frame.type, and each
 * reader pulls the same fields back through FieldReader, which never reads past the end. Malformed
 * from peekFrame, or false from a reader, means the bytes break the protocol.
 */
#include "platform/linux/WatcherFrames.h"

#include "platform/ChangeProcess.h"
#include "platform/ChangeRecords.h"

#include <cstring>

namespace s::platform::linux_impl::watcher_frames {

namespace {

// Copies the value's bytes exactly as they sit in memory, with no swapping, so the other end must
// memcpy the same type to get it back.
template <typename T>
void put(std::string& out, T value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

// Reads fixed fields from the front of a payload, never past its end.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : m_bytes(bytes) {}

    // On false nothing is consumed and value keeps its old contents, so a short payload never
    // yields a half-read field.
    template <typename T>
    bool get(T& value)
    {
        if (m_bytes.size() < sizeof value)
            return false;
        std::memcpy(&value, m_bytes.data(), sizeof value);
        m_bytes.remove_prefix(sizeof value);
        return true;
    }
    std::string_view rest() const { return m_bytes; }

private:
    std::string_view m_bytes;
};

// Writes the header in the order peekFrame reads it: length first, so 8 bytes tell how much more
// to wait for, then the type, then a reserved zero that peekFrame insists on.
void putHeader(std::string& out, Type type, std::size_t payloadSize)
{
    put(out, static_cast<std::uint32_t>(payloadSize));
    put(out, static_cast<std::uint16_t>(type));
    put(out, std::uint16_t{0});
}

// Any value not named in a case falls through to false, so 0, 5 to 15 and 18 and up are refused
// even though the cast itself accepts them.
bool knownType(std::uint16_t type)
{
    switch (static_cast<Type>(type)) {
    case Type::Hello:
    case Type::WatchStarted:
    case Type::Records:
    case Type::Notice:
    case Type::Open:
    case Type::Watch:
        return true;
    }
    return false;
}

bool hasNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

// The header is judged before its payload has arrived, so a bad length, type or reserved field is
// Malformed at once instead of waiting for bytes that may never come. Example: a header saying
// length 12, type 3, with 10 bytes in total gives Incomplete; with 20 bytes it gives Complete and
// size 20.
Status peekFrame(std::string_view bytes, Frame& frame, std::size_t& size)
{
    if (bytes.size() < kHeaderSize)
        return Status::Incomplete;
    FieldReader header(bytes);
    std::uint32_t length = 0;
    std::uint16_t type = 0;
    std::uint16_t reserved = 0;
    // These three reads cannot fail, because the check above guarantees 8 bytes and the fields
    // take 4 + 2 + 2.
    header.get(length);
    header.get(type);
    header.get(reserved);
    if (length > kPayloadLimit || !knownType(type) || reserved != 0)
        return Status::Malformed;
    // The subtraction cannot wrap, since bytes holds at least the header here.
    if (bytes.size() - kHeaderSize < length)
        return Status::Incomplete;
    frame.type = static_cast<Type>(type);
    // The payload is a view into bytes, valid only while the caller keeps that buffer unchanged.
    frame.payload = bytes.substr(kHeaderSize, length);
    size = kHeaderSize + length;
    return Status::Complete;
}

void appendHello(std::string& out, const Hello& hello)
{
    // 8 is the 4-byte version plus the state widened to 32 bits.
    putHeader(out, Type::Hello, 8);
    put(out, hello.version);
    put(out, static_cast<std::uint32_t>(hello.state));
}

void appendWatchStarted(std::string& out, std::uint32_t watch, std::int32_t error)
{
    putHeader(out, Type::WatchStarted, 8);
    put(out, watch);
    put(out, error);
}

void appendRecords(std::string& out, std::uint32_t watch, std::string_view records)
{
    putHeader(out, Type::Records, 4 + records.size());
    put(out, watch);
    out.append(records);
}

void appendNotice(std::string& out, std::uint32_t watch, const ChangeNotice& notice)
{
    // The name is cut to kNoticeNameLimit, the same limit readNotice enforces, so what is written
    // here is always readable there.
    const std::string_view name = std::string_view(notice.name).substr(0, kNoticeNameLimit);
    // The 20 fixed bytes are the fields written below before the name.
    putHeader(out, Type::Notice, 20 + name.size());
    put(out, watch);
    put(out, static_cast<std::int32_t>(notice.error));
    put(out, static_cast<std::uint8_t>(notice.lost ? 1 : 0));
    put(out, static_cast<std::uint8_t>(notice.rescan ? 1 : 0));
    put(out, std::uint16_t{0});
    put(out, notice.count);
    out.append(name);
}

void appendOpen(std::string& out)
{
    putHeader(out, Type::Open, 4);
    put(out, kProtocolVersion);
}

void appendWatch(std::string& out, std::uint32_t watch, std::string_view path)
{
    putHeader(out, Type::Watch, 4 + path.size());
    put(out, watch);
    out.append(path);
}

bool readHello(std::string_view payload, Hello& hello)
{
    FieldReader fields(payload);
    std::uint32_t state = 0;
    // The state must be one of the three named states, and no bytes may follow the two fields.
    if (!fields.get(hello.version) || !fields.get(state) || !fields.rest().empty() ||
        state > static_cast<std::uint32_t>(HelperState::NotForThisUser))
        return false;
    hello.state = static_cast<HelperState>(state);
    return true;
}

bool readWatchStarted(std::string_view payload, std::uint32_t& watch, std::int32_t& error)
{
    FieldReader fields(payload);
    // A negative error is refused, while zero passes; readNotice by contrast demands a positive
    // error.
    return fields.get(watch) && fields.get(error) && fields.rest().empty() && error >= 0;
}

// Walks the chain from position 0, copying each header out with memcpy since the payload need not
// be aligned. Example: if changeRecordSize gives 12 and then 16 for a 28-byte chain, the first
// record needs nextEntryOffset 12 (a multiple of 4, at least 12, below 28). The second has 0 and
// must end exactly at byte 28.
bool readRecords(std::string_view payload, std::uint32_t& watch, std::string_view& records, std::size_t& count)
{
    FieldReader fields(payload);
    if (!fields.get(watch))
        return false;
    records = fields.rest();
    count = 0;
    // An empty chain is refused, so every accepted Records frame carries at least one record.
    if (records.empty() || records.size() > kRecordBytesLimit)
        return false;
    std::size_t position = 0;
    std::uint16_t previous = 0;
    for (;;) {
        const std::size_t left = records.size() - position;
        if (left < kChangeRecordHeaderSize)
            return false;
        ChangeRecordHeader header{};
        std::memcpy(&header, records.data() + position, sizeof header);
        if (header.action < kChangeAdded || header.action > kChangeProcess)
            return false;
        // The comparison is made against what is left after the header, so position plus
        // nameLength is never summed and cannot overflow.
        if (header.nameLength > left - kChangeRecordHeaderSize)
            return false;
        const std::string_view text = records.substr(position + kChangeRecordHeaderSize, header.nameLength);
        if (header.action == kChangeProcess) {
            // Its fields must add up, and nothing may come between an old name and its new one.
            ProcessView process;
            if (!readProcessPayload(text, process) || previous == kChangeRenamedOldName)
                return false;
        } else {
            if (hasNul(text))
                return false;
            ++count;
        }
        previous = header.action;
        const std::size_t size = changeRecordSize(header.nameLength);
        // A zero link marks the last record, which must fill the rest of the payload exactly, with
        // no trailing bytes.
        if (header.nextEntryOffset == 0)
            return size == left;
        // The link must be 4-byte aligned, reach past this record's own bytes and land strictly
        // inside the payload. Since every step is at least size bytes, position keeps growing and
        // the loop always ends.
        if (header.nextEntryOffset % 4 != 0 || header.nextEntryOffset < size || header.nextEntryOffset >= left)
            return false;
        position += header.nextEntryOffset;
    }
}

bool readNotice(std::string_view payload, std::uint32_t& watch, ChangeNotice& notice)
{
    FieldReader fields(payload);
    std::int32_t error = 0;
    std::uint8_t lost = 0;
    std::uint8_t rescan = 0;
    std::uint16_t reserved = 0;
    if (!fields.get(watch) || !fields.get(error) || !fields.get(lost) || !fields.get(rescan) ||
        !fields.get(reserved) || !fields.get(notice.count))
        return false;
    const std::string_view name = fields.rest();
    // The error must be positive, each flag exactly 0 or 1 and the reserved field 0. Any other
    // value is refused rather than read loosely.
    if (error <= 0 || lost > 1 || rescan > 1 || reserved != 0 || name.size() > kNoticeNameLimit || hasNul(name))
        return false;
    notice.error = error;
    notice.lost = lost == 1;
    notice.rescan = rescan == 1;
    notice.name.assign(name);
    return true;
}

bool readOpen(std::string_view payload, std::uint32_t& version)
{
    FieldReader fields(payload);
    // Only the shape is checked here: the version comes back as sent, whatever its value.
    return fields.get(version) && fields.rest().empty();
}

bool readWatch(std::string_view payload, std::uint32_t& watch, std::string_view& path)
{
    FieldReader fields(payload);
    if (!fields.get(watch))
        return false;
    path = fields.rest();
    // Only the path's length is limited, to kPathLimit; it may be empty, and its bytes are not
    // examined here.
    return path.size() <= kPathLimit;
}

}  // namespace s::platform::linux_impl::watcher_frames
