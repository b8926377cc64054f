#pragma once

#include "platform/ChangeSource.h"
#include "platform/linux/ChangeOutput.h"
#include "platform/linux/ExecutableFolders.h"
#include "platform/linux/FanotifyRecords.h"
#include "platform/linux/HandlePathCache.h"
#include "platform/linux/KernelEventReader.h"
#include "platform/linux/ProcessTable.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace s::platform::linux_impl {

// Reads a fanotify group with a mark on the whole file system of one watched directory and
// turns its events into change records for that directory's tree: what each event means, with
// the kernel's records parsed by parseFanotifyEvent and directory handles named by a
// HandlePathCache. It holds nothing of the watcher: records and notices are all that come out,
// so it can run in a process of its own.
class FanotifyReader {
public:
    struct Options {
        bool renameEvents = true;
        bool targetIds = true;
        bool unlimitedQueue = true;
        // Name the process of each change (process records before the records).
        bool processes = true;
        // Keep the programs seen starting, for the changes of those that ended before their
        // events were read; off, only /proc is asked.
        bool execTable = true;
    };

    // kErrorNotSupported when the file system refuses the mark or handles cannot be resolved
    // here; the caller then watches another way. A directory that does not exist yet is watched
    // from the moment it appears (the file system of its nearest existing ancestor is marked).
    static int open(const std::string& directory, const Options& options, std::unique_ptr<FanotifyReader>& reader);
    // The same for a directory already open (read-only); the reader takes the descriptor, which is
    // closed when the reader cannot be made. missing: the names below it that lead to the watched
    // directory, which is not there yet (empty: the directory itself is watched).
    static int open(int directory, const Options& options, std::unique_ptr<FanotifyReader>& reader,
                    std::string_view missing = {});
    ~FanotifyReader();
    FanotifyReader(const FanotifyReader&) = delete;
    FanotifyReader& operator=(const FanotifyReader&) = delete;

    // The group's descriptor, readable when events wait.
    int descriptor() const { return m_fanotify; }
    FillResult fill(std::byte* buffer, std::size_t capacity);
    bool takeNotice(ChangeNotice& notice) { return m_output.takeNotice(notice); }
    // Reads what is still queued without making records of it; how many events that was.
    std::uint64_t discard();

private:
    using Place = HandlePathCache::Place;

    // An event whose directory was already gone when it was read; kept until the removal of
    // that directory tells where it was.
    struct StaleEvent {
        std::string directoryKey;
        std::uint64_t mask;
        std::string name;
        std::string childKey;
        std::chrono::steady_clock::time_point when;
        std::string directoryPath;
        bool resolved = false;
        OwnedProcess process;
    };

    // A directory made and removed again before its events were read, whose removal waits
    // until the events of what was made inside it were read.
    struct GoneDirectory {
        std::string key;
        std::string path;
        std::string parentPath;
        std::string name;
        OwnedProcess process;
    };

    // A move's first half, waiting for its second from the same thread.
    struct PendingMove {
        bool known = false;
        std::string path;
        std::string name;
        std::string childKey;
        bool isDirectory = false;
        int thread = 0;
        // Merged into an earlier event of the same name, whose place in the queue it took.
        bool merged = false;
        OwnedProcess process;
    };

    // Records emitted while it lives belong to process; the event's own process after it.
    class HeldProcess {
    public:
        HeldProcess(ChangeOutput& output, const OwnedProcess& process);
        ~HeldProcess();
        HeldProcess(const HeldProcess&) = delete;
        HeldProcess& operator=(const HeldProcess&) = delete;

    private:
        ChangeOutput& m_output;
        OwnedProcess m_current;
    };

    FanotifyReader(int fanotify, int root, std::string rootPath, const Options& options);
    // The process of the event being read, for records that wait.
    OwnedProcess currentProcess() const;

    // The next event read, closing any descriptor it carries; sound is false for one whose
    // records could not be read. False when no event is left in the buffer.
    bool takeEvent(FanotifyEvent& event, bool& sound);
    void processEvents();
    void handleEvent(const FanotifyEvent& event);

    void handleDirectoryEvent(std::uint64_t mask, const FanotifyHandle& entry, const FanotifyHandle& child);
    void emitDirectoryEvent(std::uint64_t mask, std::string_view directoryPath, int relativeStart,
                            std::string_view name);
    void handleRename(const FanotifyHandle& oldEntry, const FanotifyHandle& newEntry, bool isDirectory);
    void renamed(bool fromKnown, std::string_view fromPath, std::string_view oldName, bool toKnown,
                 std::string_view toPath, std::string_view newName, bool isDirectory);
    void startMove(const FanotifyHandle& entry, const FanotifyHandle& child, bool isDirectory, int thread, bool merged);
    void flushMove(std::vector<PendingMove>::iterator move);
    void flushMoves();
    // Now: the cache forgets the directory at once. Later: once the queue has been read empty.
    enum class Forget { Now, Later };
    void directoryGone(std::string_view key, std::string_view path, Forget forget);
    // Gives notice 3 when directoryPath/name is the watched directory or an ancestor of it and
    // went (and notes that it is back otherwise).
    void checkTop(std::string_view directoryPath, std::string_view name, bool gone);
    // Gives the removals of the directories waiting for it that directoryPath is not in.
    void giveGoneRemovalsOutside(std::string_view directoryPath);
    // Gives every removal still waiting and lets the cache forget those directories.
    void flushGoneDirectories();
    void directoryRemoved(const GoneDirectory& gone);
    void dropOldStaleEvents();

    int m_fanotify;
    int m_root;
    HandlePathCache m_paths;
    std::string m_rootPath;
    bool m_targetIds = true;
    bool m_topGone = false;
    bool m_processes = true;
    KernelEventReader m_events;
    ProcessTable m_processTable;
    // The folders of the programs seen starting, on the file systems their starts are marked on.
    ExecutableFolders m_programFolders;

    std::deque<StaleEvent> m_stale;
    std::vector<PendingMove> m_moves;
    std::vector<GoneDirectory> m_goneLater;
    std::vector<std::string> m_forgetLater;
    ChangeOutput m_output;
    std::string m_joined;
    std::string m_otherJoined;
    std::string m_topCheck;
    std::string m_path;
};

}  // namespace s::platform::linux_impl
