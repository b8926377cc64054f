#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace s::platform {

class EventPort;

// Something the watcher has to hear about besides the records: lost changes, a part of the
// tree that cannot be watched, the watched directory going away.
//
// The error says what: kErrorChangesLost, the kernel's queue overflowed (with rescan, the tree
// is looked at again and what was created or written meanwhile reported); kErrorWatchLimit,
// count directories of the tree cannot be watched now (0: all are watched again);
// kErrorDeletePending, a directory went before it could be read, so what was made in it is not
// known; kErrorNameTooLong, a name did not fit into a record; kErrorAccessDenied, a directory
// cannot be read; kErrorPathNotFound, the watched directory went away; kErrorProcessAborted,
// the helper that served the watch ended and the source goes on another way (backendName and
// backendNote say which and why); kErrorChangesDropped, the helper dropped count changes (and
// notices) because this process did not read them in time.
struct ChangeNotice {
    int error = 0;
    // True when changes were lost; the watcher counts these.
    bool lost = false;
    // Relative to the watched directory; empty for the watched directory itself.
    std::string name;
    std::uint64_t count = 0;
    bool rescan = false;
};

// Why a watch goes a lesser way than the best one (the helper could not serve it, the file system
// cannot be watched whole), as a reason and the value it names, so that each front-end says it in
// its own words and language. Empty while the watch goes the best way it can.
struct WatchNote {
    enum class Reason : std::uint8_t {
        None,
        // detail: the helper's path.
        HelperMissing,
        // This user may not run the helper (not a member of its group).
        NotAMember,
        // detail: the system's error text.
        HelperNotStarted,
        HelperEndedAtStart,
        HelperMalformed,
        HelperOtherVersion,
        // detail: the helper's path.
        HelperIncapable,
        HelperNoAnswer,
        // detail: the system error code.
        HelperCannotWatch,
        // The helper watches only folders this user can reach.
        HelperOnlyReachable,
        // The file system refuses a whole-disk watch.
        NotWhole,
        // detail: the system error code.
        FanotifyCannotWatch,
        HelperEnded,
        // detail: the system's error text.
        HelperChannelFailed,
    };
    Reason reason = Reason::None;
    std::string detail;
    // The helper served the watch until the reason came; inotify goes on from there.
    bool fellBack = false;

    bool empty() const { return reason == Reason::None; }
    bool operator==(const WatchNote&) const = default;
};

struct FillResult {
    // Bytes of records written at the start of the buffer (ChangeRecords.h layout).
    std::size_t bytes = 0;
    // More is ready now: fill again without waiting for the port.
    bool more = false;
    // Non-zero: the source can report nothing any more (a system error code).
    int failure = 0;
};

// The kernel's change reports for one watched directory tree, as change records.
// Every call but the factory's is made on the watcher's worker thread.
class IChangeSource {
public:
    virtual ~IChangeSource() = default;

    // "fanotify", "inotify", "ostrel-watcher" (fanotify through the helper). It changes only on
    // the worker, with a kErrorProcessAborted notice.
    virtual const char* backendName() const = 0;
    // For the user: why the watch goes this way and not a better one (the helper is missing, the
    // file system cannot be watched whole, ...); empty when nothing better could be had.
    const WatchNote& backendNote() const { return m_backendNote; }
    void setBackendNote(WatchNote note) { m_backendNote = std::move(note); }

    // Starts reporting readiness to the port under key. Returns 0 or an error code; on an
    // error nothing stays registered. Destroying the source unregisters it.
    virtual int attach(EventPort& port, void* key) = 0;

    // Writes the records that are ready into buffer (never more than capacity bytes). A fill
    // that produced a notice ends right after it, so that the records before it are seen first.
    virtual FillResult fill(std::byte* buffer, std::size_t capacity) = 0;

    // The notices of the last fill, oldest first; false when there are no more.
    virtual bool takeNotice(ChangeNotice& notice) = 0;

    // The watch is ending: what the source holds back for what may still follow (an old name
    // waiting for its new name) is given by the next fills, once they have read the kernel's
    // queue empty.
    virtual void finish() {}
    // Reads what the kernel still has queued without making records of it; how many changes
    // that was.
    virtual std::uint64_t discard() { return 0; }

private:
    WatchNote m_backendNote;
};

class IChangeSourceFactory {
public:
    // Opens a source for directory (an existing directory, or one that mayAppear: it is watched
    // from the moment it appears). On failure returns the system error code and leaves `source`
    // empty.
    virtual int openSource(const std::string& directory, std::unique_ptr<IChangeSource>& source) = 0;

protected:
    ~IChangeSourceFactory() = default;
};

enum class ChangeBackend {
    // fanotify in this process when it holds the capabilities; else fanotify through the watcher
    // helper when that runs; else inotify. fanotify is used where the file system accepts its mark.
    Automatic,
    // The helper even when this process could read fanotify itself, else inotify.
    Helper,
    Inotify,
};

struct ChangeSourceOptions {
    ChangeBackend backend = ChangeBackend::Automatic;
    // fanotify features used when the kernel accepts them; switched off, the reader takes the
    // way it takes on kernels without them.
    bool fanotifyRenameEvents = true;
    bool fanotifyTargetIds = true;
    bool fanotifyUnlimitedQueue = true;
    // fanotify names the program of each change; with the table of programs seen starting, also
    // those that ended before their changes were read (off: /proc at the time of reading alone).
    // The helper always does both.
    bool fanotifyProcesses = true;
    bool fanotifyProcessStarts = true;
    // The watcher helper's executable; empty: ostrel-watcher among the program's own files.
    std::string helperPath;
};

// The kernel's change reports.
class SystemChangeSources final : public IChangeSourceFactory {
public:
    explicit SystemChangeSources(ChangeSourceOptions options = {}) : m_options(options) {}
    int openSource(const std::string& directory, std::unique_ptr<IChangeSource>& source) override;

private:
    ChangeSourceOptions m_options;
};

// True when the process holds what a filesystem-wide fanotify watch needs (CAP_SYS_ADMIN and
// CAP_DAC_READ_SEARCH in the effective set). Asked once; the answer is kept.
bool hasChangeReportPrivileges();

// How many directories one user may have watched at once where watches go one per directory
// (fs.inotify.max_user_watches), or 0 when that cannot be read.
std::uint64_t directoryWatchLimit();

// The directory's attributes: false when they cannot be read or it is not a directory.
bool isDirectory(const std::string& path);

// Nothing is at path yet, and the nearest existing folder on its way is a directory: a source can
// wait for it to appear.
bool mayAppear(const std::string& path);

}  // namespace s::platform
