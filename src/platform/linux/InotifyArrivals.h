#pragma once

#include "platform/linux/InotifyEvent.h"
#include "platform/linux/InotifyScanner.h"
#include "platform/linux/InotifyWatches.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace s::platform::linux_impl {

// The directories whose creation or arrival was read, on their way to being watched. One is
// watched only when the events not handled yet (those read, and those the kernel queued by the
// time its watch is in place) leave its name alone: when they move or remove the name, the
// directory there now is another one, and the arrival is deferred until those events are
// handled; a move takes it along to its new name, a removal means it went before it could be
// read. One whose parent cannot be reached yet is tried again each time the events read are
// handled, a few times, then given up. A new directory given up unread is a counted loss; one
// moved in brought nothing new. The kernel's part (opening, watching, reading the queue, placing
// the node) is done through Kernel, so that the decisions can be followed without one.
class InotifyArrivals {
public:
    using Mode = InotifyScanner::Mode;
    // How often a directory whose parent cannot be reached yet is tried again.
    static constexpr int kRetries = 3;

    enum class Opened {
        // Opened and watched: watch says by which key.
        Watched,
        // The parent holds no directory of that name (gone, or replaced, since the events were read).
        Gone,
        // The parent itself cannot be reached now (a rename not read yet moved it).
        Unreachable,
        // It cannot be watched (not readable, another mount, an error); the kernel side said so.
        Refused,
    };
    // What came of opening and watching an arrival (refused unless said otherwise).
    struct Attempt {
        Opened opened = Opened::Refused;
        InotifyWatches::Watch watch;
        // Opened by its path from the top (else through its parent's own directory).
        bool byPath = false;
    };

    // What the arrivals ask of the side that holds the inotify instance, its event buffer and the
    // tree of watches (the source; a fake in tests).
    class Kernel {
    public:
        // Opens the directory name in parent, by its path when byPath says so (else, or when the
        // path leads nowhere, through the parent), and watches it.
        virtual Attempt watchArrival(int parent, const std::string& name, bool byPath) = 0;
        // Gives back a watch added for an arrival that turned out to be another directory.
        virtual void unwatchArrival(int key) = 0;
        // Reads what the kernel has queued (each event read goes to noteRead); false when the queue
        // could not be read empty.
        virtual bool readQueue() = 0;
        // The events read and not handled yet, and where the first of them lies in the stream.
        virtual std::span<const std::byte> unreadEvents() const = 0;
        virtual std::uint64_t streamPosition() const = 0;
        // The directory of that watch is (still) in the watched tree.
        virtual bool inTree(int parent) const = 0;
        // The arrival is watched: its node goes below parent as name, and it is read as mode says.
        virtual void placeArrival(int parent, std::string_view name, Mode mode, const InotifyWatches::Watch& watch) = 0;
        // A new directory went before it could be read: what was in it is lost.
        virtual void lostUnread(int parent, std::string_view name) = 0;

    protected:
        ~Kernel() = default;
    };

    explicit InotifyArrivals(Kernel& kernel) : m_kernel(kernel) {}
    InotifyArrivals(const InotifyArrivals&) = delete;
    InotifyArrivals& operator=(const InotifyArrivals&) = delete;

    // An event read from the kernel, at that place in the stream: directories it moves or removes
    // are noted for the look ahead.
    void noteRead(const InotifyEvent& event, std::uint64_t position);
    // The directory that is now name in parent arrived (made: ReportAll; moved in: Silent).
    void arrive(int parent, std::string_view name, Mode mode);
    // The name holds something new: a deferral still kept for it is over.
    void nameReplaced(int parent, std::string_view name);
    // The name went (removed, or moved out of the tree): a directory deferred under it went unread.
    void nameGone(int parent, std::string_view name);
    // A directory renamed within the tree: one deferred under its old name arrives under the new
    // one. False when none was deferred.
    bool followRename(int fromParent, std::string_view oldName, int toParent, std::string_view newName);
    // Every event read is handled: nothing noted about them lies ahead any more, and arrivals
    // waiting for their parent are tried again.
    void eventsHandled();
    // The directory of that watch is forgotten: deferrals in it are dropped.
    void forgetParent(int key);
    // The whole tree is gone.
    void clear();

private:
    struct Waiting {
        int parent;
        std::string name;
        Mode mode;
        int tries;
    };
    struct Ahead {
        // An event ahead moves or removes name in parent.
        bool nameChanges = false;
        // An event ahead moves or removes some directory.
        bool directoriesChange = false;
    };

    void attach(int parent, const std::string& name, Mode mode, int tries);
    // The watch is in place: every event the kernel queued by now is read, and the arrival is
    // placed only when none of them says that the watch may be on another directory.
    void confirm(int parent, const std::string& name, Mode mode, int tries, const Attempt& attempt);
    // What the events not handled yet, from the from'th unread byte on, do.
    Ahead lookAhead(int parent, std::string_view name, std::size_t from) const;
    void defer(int parent, std::string_view name, Mode mode);
    bool takeDeferred(int parent, std::string_view name, Mode& mode);

    Kernel& m_kernel;
    // The directories moved or removed by the events read and not handled yet: their directory
    // and name (hashed, NamesSeen::keyOf) with the place of the latest such event in the stream;
    // and the place of the latest event that moved or removed any directory.
    static constexpr std::uint64_t kNowhere = ~std::uint64_t{0};
    std::unordered_map<std::uint64_t, std::uint64_t> m_vacated;
    std::uint64_t m_lastDirectoryChange = kNowhere;
    // Deferred, by parent watch and name, with how to read them.
    std::unordered_map<int, std::unordered_map<std::string, Mode>> m_deferred;
    std::vector<Waiting> m_waiting;
};

}  // namespace s::platform::linux_impl
