#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace s::file::gui::dialogs::fileaccess {

class Change;

// What takes the changes of a change session: the window's log, the console's, a recorder. Every
// call comes on the session's cycle thread, in this order each cycle: takeChanges, then
// cycleEnded; cleared after a cycle when the session was asked to clear; sessionEnded once, after
// the last cycle.
class IChangeSubscriber {
public:
    // How many of a cycle's newest records it can use at most; 0: every one. The session's queue
    // keeps no more than the most any subscriber can use, so records nobody could keep are given
    // back before they are looked at.
    virtual std::size_t recordsUsed() const = 0;
    // Records a second from which real-time cycles flood it (0: none): cycles then come a second
    // apart, as at the 1-second period, until arrivals are slower again.
    virtual std::uint64_t floodRate() const { return 0; }
    // A cycle's new records, oldest first, the two halves of a rename next to each other. They
    // are the session's: one kept beyond the call is retained (Change::retain) and let go with
    // recycle(). A record's row and shown mark belong to the one log that shows it.
    virtual void takeChanges(std::span<Change* const> changes) = 0;
    // After every subscriber took the cycle's records; also after a cycle asked for with nothing new.
    virtual void cycleEnded() {}
    // The user cleared the log: what was pending went to takeChanges first; a log lets go of
    // what it kept.
    virtual void cleared() {}
    // No cycle follows: let go of every record kept.
    virtual void sessionEnded() {}

protected:
    ~IChangeSubscriber() = default;
};

}  // namespace s::file::gui::dialogs::fileaccess
