#pragma once

#include "foundation/RefCounted.h"
#include "platform/ChangeRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace s::platform {

// The program that made the changes of the records after it: a process record (action
// kChangeProcess) in a record buffer. Its payload (the header's nameLength bytes) is
// ProcessRecordFields, then the name's bytes, then the executable's path; raw bytes, no
// terminators. A buffer's records before its first process record have no known process; a
// record kChangeProcess with state None ends the run of the one before.
enum class ProcessState : std::uint8_t {
    // The backend named no process (a record found by reading a directory, for example).
    None = 0,
    // pid, and name, executable and user as far as they could be learnt.
    Known = 1,
    // Only the pid: the process had ended before anything else could be learnt of it.
    Exited = 2,
};

inline constexpr std::uint32_t kChangeProcess = 6;
inline constexpr std::uint32_t kUnknownUser = 0xFFFFFFFFu;
// comm holds at most 15 bytes; names from elsewhere are cut to the same length, a path to the
// system's limit.
inline constexpr std::size_t kProcessNameLimit = 15;
inline constexpr std::size_t kProcessExeLimit = 4096;

// The file name of an executable's path as /proc shows it (" (deleted)" after a removed one):
// "dash" of "/usr/bin/dash".
inline std::string_view executableFileName(std::string_view path)
{
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.substr(path.size() - kDeleted.size()) == kDeleted)
        path.remove_suffix(kDeleted.size());
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

struct ProcessRecordFields {
    std::int32_t pid;
    std::uint32_t uid;
    std::uint8_t state;
    std::uint8_t reserved;
    std::uint16_t nameLength;
    std::uint16_t exeLength;
    std::uint16_t reserved2;
};
static_assert(sizeof(ProcessRecordFields) == 16);

// A process as the records carry it; the views point at whoever holds the bytes.
struct ProcessView {
    ProcessState state = ProcessState::None;
    int pid = 0;
    std::uint32_t uid = kUnknownUser;
    std::string_view name;
    std::string_view exe;

    bool operator==(const ProcessView&) const = default;
};

// A process held apart from the bytes it was read from.
struct OwnedProcess {
    ProcessState state = ProcessState::None;
    int pid = 0;
    std::uint32_t uid = kUnknownUser;
    std::string name;
    std::string exe;

    void assign(const ProcessView& process)
    {
        state = process.state;
        pid = process.pid;
        uid = process.uid;
        name.assign(process.name);
        exe.assign(process.exe);
    }
    ProcessView view() const { return {state, pid, uid, name, exe}; }
};

inline std::size_t processPayloadLength(const ProcessView& process)
{
    return sizeof(ProcessRecordFields) + process.name.size() + process.exe.size();
}

// Writes the payload of a process record (processPayloadLength bytes) to out. Name and executable
// are cut to their limits by the caller.
inline void writeProcessPayload(const ProcessView& process, std::byte* out)
{
    const ProcessRecordFields fields{process.pid,
                                     process.uid,
                                     static_cast<std::uint8_t>(process.state),
                                     0,
                                     static_cast<std::uint16_t>(process.name.size()),
                                     static_cast<std::uint16_t>(process.exe.size()),
                                     0};
    std::memcpy(out, &fields, sizeof fields);
    out += sizeof fields;
    if (!process.name.empty())
        std::memcpy(out, process.name.data(), process.name.size());
    out += process.name.size();
    if (!process.exe.empty())
        std::memcpy(out, process.exe.data(), process.exe.size());
}

// Reads a process record's payload; false when its fields do not add up to its length, exceed
// their limits, hold NUL bytes or name an unknown state. The views point into payload.
inline bool readProcessPayload(std::string_view payload, ProcessView& process)
{
    ProcessRecordFields fields{};
    if (payload.size() < sizeof fields)
        return false;
    std::memcpy(&fields, payload.data(), sizeof fields);
    if (fields.state > static_cast<std::uint8_t>(ProcessState::Exited) || fields.reserved != 0 ||
        fields.reserved2 != 0 || fields.nameLength > kProcessNameLimit || fields.exeLength > kProcessExeLimit ||
        payload.size() - sizeof fields != std::size_t{fields.nameLength} + fields.exeLength)
        return false;
    const std::string_view text = payload.substr(sizeof fields);
    if (text.find('\0') != std::string_view::npos)
        return false;
    process.state = static_cast<ProcessState>(fields.state);
    process.pid = fields.pid;
    process.uid = fields.uid;
    process.name = text.substr(0, fields.nameLength);
    process.exe = text.substr(fields.nameLength);
    if (process.state == ProcessState::None)
        return process.pid == 0 && text.empty();
    return process.pid > 0;
}

}  // namespace s::platform

namespace s::platform {

// A process as the change log keeps it: shared by every record of that process (a reference is one
// pointer), and not changed once made.
struct ProcessInfo final : base::RefCounted<ProcessInfo> {
    ProcessState state = ProcessState::None;
    int pid = 0;
    // comm: what the program calls itself (raw bytes, at most kProcessNameLimit).
    std::string name;
    // The executable's path where it could be known (" (deleted)" at the end when it was removed
    // after the program started), else empty.
    std::string exe;
    // The user it runs as: the account's name, else the number; empty when not known.
    std::string user;
};

using ProcessRef = base::Ref<const ProcessInfo>;

}  // namespace s::platform
