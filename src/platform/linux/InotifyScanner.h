#pragma once

#include "platform/EntryKind.h"
#include "platform/linux/LossWindow.h"
#include "platform/linux/InotifyWatches.h"

#include <cstdint>
#include <deque>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace s::platform::linux_impl {

class ChangeOutput;

// Reads the directories of an inotify tree, a bounded number of entries at a time, watching the
// directories it finds and reporting entries as the reason for reading says.
class InotifyScanner {
public:
    enum class Mode {
        // An existing tree (the first look, a directory moved in): watched, nothing reported.
        Silent,
        // A new directory: every entry is reported as added, a file with content also as written.
        ReportAll,
        // After a loss: what was created or written within the window is reported.
        Recover,
    };
    struct Task {
        int key = -1;
        Mode mode = Mode::Silent;
        std::shared_ptr<const LossWindow> window;
        int retries = 0;
        // The directory's events went unread for a while (it was out of the tree, or blind): the
        // nodes below it may stand for directories that have gone since, and what its listing
        // finds takes their place.
        bool childrenStale = false;
    };

    InotifyScanner(InotifyWatches& watches, ChangeOutput& output);
    ~InotifyScanner();
    InotifyScanner(const InotifyScanner&) = delete;
    InotifyScanner& operator=(const InotifyScanner&) = delete;

    // New directories are read before the next event, so that their contents come right after
    // them; the rest is read in slices between reads of the kernel's queue. eventsPending: events
    // read are still to be handled, so a directory whose path does not lead to it yet waits
    // without losing a try.
    void queue(Task task);
    // A directory found by a scan that reports nothing turned out to be new: it is read again,
    // every entry reported (those below it found the same way in turn).
    void readAgain(InotifyWatches::Node& node);
    void runNewDirectories(int budget, bool eventsPending);
    void runRest(int budget, bool eventsPending);
    bool busy() const;
    bool newDirectoriesPending() const;
    // Stops every scan (the watched directory went away).
    void clear();
    // Scans that only watch are dropped (the watch ends).
    void dropSilent();

    // The names a new directory's scan reported are kept, by directory, until the kernel's queue
    // has been read empty after the scan, so that their own create events do not report them
    // twice, and so that a removal of a name never reported is told apart.
    enum class Known { No, Reported, CreatePending };
    Known knownName(int key, std::string_view name) const;
    // A create event of name in directory key: true when the scan reported it already (then the
    // event is not reported).
    bool takeCreate(int key, std::string_view name);
    void forgetName(int key, std::string_view name);
    // A read left the queue empty: scans finished before it can no longer meet their events.
    void queueRead();
    // The events of that read are handled: their names are forgotten.
    void eventsHandled();
    void forgetDirectory(int key);

    // A look at the whole tree after a loss whose generation (the window's) is over: called
    // with each node it did not find.
    unsigned currentGeneration() const { return m_generation; }
    unsigned newGeneration() { return ++m_generation; }
    // A look at the whole tree is under way: nodes moved meanwhile count as found.
    bool lookRunning() const { return m_lookRunning != 0; }
    void markSubtree(InotifyWatches::Node& node, unsigned generation);
    // True once, when the last scan of the newest generation's look has finished.
    bool takeFinishedLook(unsigned& generation);

private:
    struct Scan {
        std::deque<Task> queue;
        DIR* directory = nullptr;
        Task task;
        std::string relative;
        // The open directory is known to be the task's.
        bool verified = false;
    };

    void run(Scan& scan, int budget, bool eventsPending);
    bool start(Scan& scan, bool eventsPending);
    bool verify(Scan& scan, const InotifyWatches::Node& node, const dirent* first);
    // A task whose directory the path does not lead to: it waits in waiting, or is given up.
    void wait(Task task, const InotifyWatches::Node& node, bool eventsPending, std::vector<Task>& waiting);
    void close(Scan& scan);
    void entry(Scan& scan, InotifyWatches::Node& node, const dirent& entry);
    void directoryEntry(Scan& scan, InotifyWatches::Node& node, std::string_view name, int directory);
    // maybeFile: the entry may be a regular file, whose content nobody has looked at.
    void report(Scan& scan, InotifyWatches::Node& node, std::string_view name, EntryKind kind, bool maybeFile);
    void recover(Scan& scan, InotifyWatches::Node& node, std::string_view name, int directory, EntryKind kind);
    void finish(Scan& scan);

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    // Name to whether its create event is still to come.
    using NameMap = std::unordered_map<std::string, bool, NameHash, std::equal_to<>>;

    InotifyWatches& m_watches;
    ChangeOutput& m_output;
    Scan m_new;
    Scan m_rest;
    std::unordered_map<int, NameMap> m_reported;
    std::vector<int> m_reportedDone;
    std::vector<int> m_reportedBeforeRead;
    unsigned m_generation = 0;
    unsigned m_lookRunning = 0;
    std::vector<int> m_forgotten;
    std::vector<Task> m_waiting;
};

}  // namespace s::platform::linux_impl
