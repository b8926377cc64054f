#pragma once

#include "platform/ChangeProcess.h"
#include "platform/linux/ProgramLinks.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
// A process is named as the kernel names it (comm, what ps shows): the name of the path it was
// started by. A start names the file opened, which is that name unless a link of another name
// led to it (ProgramLinks: sh to dash); then the name stays unknown (empty) until the process is
// read running, and its executable's path tells what ran.
//
// The table is bounded (oldest out). What cannot be known is said (state Exited, or an empty
// name), never guessed.
class ProcessTable {
public:
    static constexpr std::size_t kCapacity = 4096;

    // Running processes that made changes, held by a pidfd each, so that their next events need
    // no look at /proc: while the pidfd says the process runs, no other process can have its pid.
    static constexpr std::size_t kHeldLimit = 256;

    // execTable: whether programs seen starting are kept (the /proc lookup alone when false).
    // programFolders: where the links that start programs under other names are looked for.
    explicit ProcessTable(bool execTable = true,
                          std::vector<std::string> programFolders = ProgramLinks::systemFolders());
    ~ProcessTable();
    ProcessTable(const ProcessTable&) = delete;
    ProcessTable& operator=(const ProcessTable&) = delete;

    // A new read of the queue: running processes are looked at again once.
    void nextBatch();
    // A program file opened for execution by the thread tid (the program's own file, or its
    // loader, which is not a program of its own and is passed over), in folder (its path, or
    // empty when it could not be named).
    void noteExec(int tid, std::string_view fileName, std::string_view folder = {});
    // The process of an event of the thread tid. The view lasts until the next call.
    const ProcessView& resolve(int tid);

    std::size_t size() const { return m_entries.size(); }

    // What /proc says of a running process; false when it has ended (a zombie too) or cannot be
    // read.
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
        // The file the program was started from (a link's target: "dash" for sh), when seen.
        std::string file;
        // A pidfd of the process while it is known to run (main threads only), else -1.
        int pidfd = -1;
        // The events of the batch it was last looked at in may be another process's.
        bool ambiguous = false;
    };

    const ProcessView& viewOf(const Entry& entry);
    const ProcessView& ended(int pid);
    Entry& store(int pid, Live live, bool fromExec);
    // Whether the running process live is the program of entry, as far as names tell.
    static bool sameProgram(const Entry& entry, const Live& live);
    bool isRecent(const Entry& entry) const;
    // Holds the process of a live entry by a pidfd, within the limit; the entry's start time must
    // still be the process's once the pidfd is open.
    void hold(Entry& entry);
    void release(Entry& entry);
    // pidfd still names a running process.
    static bool stillRuns(int pidfd);

    bool m_execTable;
    ProgramLinks m_links;
    std::uint64_t m_batch = 1;
    std::uint64_t m_serial = 0;
    std::unordered_map<int, Entry> m_entries;
    // Insertion order, for taking the oldest out: pid and the serial of the entry then.
    std::deque<std::pair<int, std::uint64_t>> m_order;
    std::size_t m_held = 0;
    Live m_scratch;
    ProcessView m_view;
};

}  // namespace s::platform::linux_impl
