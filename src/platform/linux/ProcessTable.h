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

// Names the process of each fanotify event from its thread id, the events read in queue order.
//
// A process that is still running when its event is read is looked up in /proc (once per read of
// the queue; its start time tells a reused pid apart). Most writers on a busy machine have ended
// by then (touch, cp, a shell's redirection), so the table also keeps the programs it saw start:
// every exec on the marked file systems is an event (FAN_OPEN_EXEC) that comes before anything
// the new program writes, and names its file. An event of a process that has ended takes what
// the table knew of that pid, if it was learnt a short while ago; else only the pid is known.
// Where the process running with the pid now is not the one the table knew, either may have made
// the change: it is named only when both have one name.
//
// The table is bounded (oldest out). What cannot be known is said (state Exited), never guessed.
class ProcessTable {
public:
    static constexpr std::size_t kCapacity = 4096;

    // execTable: whether programs seen starting are kept (the /proc lookup alone when false).
    explicit ProcessTable(bool execTable = true);

    // A new read of the queue: running processes are looked at again once.
    void nextBatch();
    // A program file opened for execution by the thread tid (the program's own file, or its
    // loader, which is not a program of its own and is passed over).
    void noteExec(int tid, std::string_view fileName);
    // The process of an event of the thread tid. The view lasts until the next call.
    const ProcessView& resolve(int tid);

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
    bool isRecent(const Entry& entry) const;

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
