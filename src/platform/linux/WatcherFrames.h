#pragma once

#include "platform/ChangeSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace s::platform::linux_impl {

// The messages between the program and its watcher helper (ostrel-watcher) over their socket
// pair. A frame is an 8-byte header (payload length, type, two reserved bytes; host byte order,
// since both ends run on one machine) and its payload. Each side takes the other's bytes as
// untrusted: every length and count is checked before it is used, and a frame that breaks a rule
// ends the connection.
//
// The program sends Open once, then Watch requests. The helper answers Hello at once, then
// WatchStarted for each request, and streams Records and Notices of the watches it serves.
namespace watcher_frames {

// 2: records frames carry process records (ChangeProcess.h).
inline constexpr std::uint32_t kProtocolVersion = 2;
inline constexpr std::size_t kHeaderSize = 8;
// The records of one fill (the watcher's 64 KiB buffer) and the fields before them.
inline constexpr std::size_t kRecordBytesLimit = 64 * 1024;
inline constexpr std::size_t kPayloadLimit = kRecordBytesLimit + 64;
// A requested path, and the watches one helper serves (the program asks for one per helper;
// each is a fanotify group whose queue the kernel bounds).
inline constexpr std::size_t kPathLimit = 4096;
inline constexpr std::size_t kWatchLimit = 8;
// A notice names a directory of the tree: at most a path's length.
inline constexpr std::size_t kNoticeNameLimit = kRecordBytesLimit;

enum class Type : std::uint16_t {
    // helper to program
    Hello = 1,
    WatchStarted = 2,
    Records = 3,
    Notice = 4,
    // program to helper
    Open = 16,
    Watch = 17,
};

struct Frame {
    Type type = Type::Hello;
    std::string_view payload;
};

enum class Status {
    // A whole frame is at the front; `size` bytes belong to it.
    Complete,
    // Not all of the frame has arrived yet.
    Incomplete,
    // The header can never begin a sound frame (unknown type, a payload over the limit).
    Malformed,
};

// Looks at the frame at the front of bytes.
Status peekFrame(std::string_view bytes, Frame& frame, std::size_t& size);

// What the helper can do for the user that started it.
enum class HelperState : std::uint32_t {
    // It lacks the capabilities (never set, or dropped by the file system it lies on).
    Incapable = 0,
    Capable = 1,
    // The user is not of the group the helper is for: it serves nothing.
    NotForThisUser = 2,
};

struct Hello {
    std::uint32_t version = 0;
    HelperState state = HelperState::Incapable;
};

// Frame writers: each appends one whole frame to out.
void appendHello(std::string& out, const Hello& hello);
void appendWatchStarted(std::string& out, std::uint32_t watch, std::int32_t error);
// records: whole change records (ChangeRecords.h layout), at most kRecordBytesLimit bytes.
void appendRecords(std::string& out, std::uint32_t watch, std::string_view records);
void appendNotice(std::string& out, std::uint32_t watch, const ChangeNotice& notice);
void appendOpen(std::string& out);
void appendWatch(std::string& out, std::uint32_t watch, std::string_view path);

// Payload readers: false when the payload is not what its type allows.
bool readHello(std::string_view payload, Hello& hello);
bool readWatchStarted(std::string_view payload, std::uint32_t& watch, std::int32_t& error);
// The records must be a sound chain: each header and name inside the payload, actions 1 to 6,
// names without NUL bytes, process records whose fields add up to their length and that never
// come right after an old name, links to the next record 4-byte aligned and behind the name, the
// last record ending the payload. count is how many changes there are (process records aside).
bool readRecords(std::string_view payload, std::uint32_t& watch, std::string_view& records, std::size_t& count);
bool readNotice(std::string_view payload, std::uint32_t& watch, ChangeNotice& notice);
bool readOpen(std::string_view payload, std::uint32_t& version);
bool readWatch(std::string_view payload, std::uint32_t& watch, std::string_view& path);

}  // namespace watcher_frames

}  // namespace s::platform::linux_impl
