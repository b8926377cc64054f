#pragma once

#include "foundation/IPoolable.h"

#include <span>

namespace s::file::gui::dialogs::fileaccess {

class Change;

// What the change log asks of the list that shows its records. Called on the refresh cycle's
// thread.
class IChangeListView {
public:
    // Held while a cycle changes rows, released at its end.
    virtual void setRedrawSuspended(bool suspended) = 0;
    // The row of a record shown for the first time. The record keeps it and gives it back when it
    // leaves the log, which takes it out of the list. Null when the view keeps no rows.
    virtual thread::IPoolable* makeRow(Change& change) = 0;
    // Appends the records' rows to the list, in this order (a cycle's rows go in one call).
    virtual void addRows(std::span<Change* const> changes) = 0;
    // A filter hides the records: their rows leave the list and stay the records', keeping their
    // selected state for when they are added again.
    virtual void hideRows(std::span<Change* const> changes) = 0;
    // Orders the rows again after a cycle added some.
    virtual void sort() = 0;

protected:
    ~IChangeListView() = default;
};

}  // namespace s::file::gui::dialogs::fileaccess
