#pragma once

#include "platform/ChangeProcess.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace s::platform::linux_impl {

// Names the process of each fanotify event, read in queue order.
//
// A process that is still running when its event is read is looked up in /proc (once per read of
// the queue; its start time tells a reused pid apart). Most writers on a busy machine have ended
// by then (touch, cp, a shell's redirection), so the table also keeps the programs it saw start:
// every exec on the marked file systems is an event (FAN_OPEN_EXEC) that comes before anything
// the new program writes, and names its file. An event of a process that has ended takes what
// the table knew of that pid, if it was learnt a short while ago; else only the pid is known.
//
// The table is bounded (oldest out). What cannot be known is said (state Exited), never guessed.
class ProcessTable {
public:
    // The event carried no pidfd (a group that reports thread ids instead).
    static constexpr int kNoPidfd = -3;
    // The kernel's answer for a process that had ended before the event was read.
    static constexpr int kProcessEnded = -1;
    static constexpr std::size_t kCapacity = 4096;

    // execTable: whether programs seen starting are kept (the /proc lookup alone when false).
    explicit ProcessTable(bool execTable = true);

    // A new read of the queue: running processes are looked at again once.
    void nextBatch();
    // A program file opened for execution by pid (the program's own file, or its loader, which
    // is not a program of its own and is passed over). pidfd as for resolve.
    void noteExec(int pid, int pidfd, std::string_view fileName);
    // The process of an event of pid: pidfd is the event's pidfd (>= 0, the process runs),
    // kProcessEnded, or kNoPidfd. The view lasts until the next call.
    const ProcessView& resolve(int pid, int pidfd);

    std::size_t size() const { return m_entries.size(); }

    // What /proc says of a running process; false when it has ended or cannot be read.
    struct Live {
        int pid = 0;
        std::uint64_t start = 0;
        std::uint32_t uid = kUnknownUser;
        std::string name;
        std::string exe;
    };
    static bool readLive(int pid, Live& live);
    // Whether a file opened for execution is a program's loader (a shared object), not a program.
    static bool isLoader(std::string_view fileName);

private:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        Live live;
        std::uint64_t serial = 0;
        std::uint64_t batch = 0;
        Clock::time_point learnt;
        bool fromExec = false;
    };

    const ProcessView& viewOf(const Entry& entry);
    const ProcessView& ended(int pid);
    Entry& store(int pid, Live live, bool fromExec);
    // pidfd still names a running process.
    static bool stillRuns(int pidfd);

    bool m_execTable;
    std::uint64_t m_batch = 1;
    std::uint64_t m_serial = 0;
    std::unordered_map<int, Entry> m_entries;
    // Insertion order, for taking the oldest out: pid and the serial of the entry then.
    std::deque<std::pair<int, std::uint64_t>> m_order;
    Live m_scratch;
    ProcessView m_view;
};

}  // namespace s::platform::linux_impl
