#pragma once

#include <cstdint>
#include <string>

namespace s::history {

// What the recorder is doing, for the status line, the lost-changes label and the console's
// summary.
struct HistoryStatus {
    enum class State {
        // The file is being opened (or has not been yet).
        Starting,
        Recording,
        // Changes are counted as not recorded until the file can be written again: reason says why.
        Paused,
        // Another process records into the file (otherPid); this one does not.
        HeldByOther,
        // Stopped; nothing more is recorded.
        Stopped,
    };
    enum class Reason { None, DiskFull, ReadOnly, CannotOpen, Failed, FellBehind };

    State state = State::Starting;
    Reason reason = Reason::None;
    // The system's or SQLite's words for the last failure.
    std::string detail;
    int otherPid = 0;
    std::string path;
    // Changes (a rename counts once) written to the file, and those that were not: the file could
    // not be written, or the recorder fell behind a burst by more than its queue holds.
    std::uint64_t recorded = 0;
    std::uint64_t notRecorded = 0;
    // Deleted by expiry.
    std::uint64_t expired = 0;
    // The file with its log, in bytes.
    std::int64_t fileBytes = 0;
    // The id of the last change written, 0 before the first.
    std::int64_t lastId = 0;
};

}  // namespace s::history
