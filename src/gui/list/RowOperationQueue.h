#pragma once

#include "gui/list/RowOperation.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace s::gui::listbox2 {

// Carries a list control's row operations to the list's thread. An operation made on the list's
// thread runs at once. One made on another thread is carried at once (the caller waits, as for a
// window send) unless redraw is suspended: then it is queued, and the queue goes over in one
// delivery when redraw resumes, or when it reaches the batch limit. So a refresh cycle that adds,
// removes and sorts thousands of rows costs one or a few sends instead of one per row.
//
// Reading the model while a batch is queued shows the rows as they were before it.
class RowOperationQueue {
public:
    // Runs the operations on the list's thread (directly when called there) and returns after;
    // false when the list went away before it could run them.
    using Deliver = std::function<bool(std::span<const RowOp> ops)>;
    // Whether the calling thread is the list's (or the list has no thread yet).
    using OnListThread = std::function<bool()>;

    static constexpr std::size_t kDefaultBatchLimit = 8192;

    RowOperationQueue(Deliver deliver, OnListThread onListThread, std::size_t batchLimit = kDefaultBatchLimit);
    RowOperationQueue(const RowOperationQueue&) = delete;
    RowOperationQueue& operator=(const RowOperationQueue&) = delete;

    void submit(const RowOp& op);
    // One operation of the kind per row, as submit would carry them one after the other, under
    // one lock; while redraw is held from another thread they are queued together even past the
    // batch limit, which is checked before them. A Hide is given no serial (the rows are the
    // caller's): its row is not read here, on a thread where it is not in the cache. Queued
    // hidden rows travel as one HideRows operation over the queue's copy of their addresses.
    void submitRows(RowOpKind kind, std::span<Record* const> rows);
    // Redraw off: from another thread, later operations are queued behind this one.
    void suspendRedraw();
    // Redraw on: the queue goes over with this operation last.
    void resumeRedraw();
    // Gives the row back: it leaves the list first when it is there. Record::recycle calls it.
    void release(Record& row);
    // Carries whatever is queued now.
    void flush();
    // The list control has gone (its model was cleared first): nothing is carried any more,
    // and rows released now or still queued for release go straight back to their pool.
    void close();

    bool isBatching() const;
    // Operations queued, and the rows the queued HideRows carry.
    std::size_t queuedCount() const;

private:
    // Under the delivery lock; unlocks the queue lock.
    void deliverQueued(std::unique_lock<std::mutex>& queueLock);
    // Under the queue lock.
    std::size_t queuedCountLocked() const { return m_queued.size() + m_queuedRows.size(); }
    void deliverNow(std::span<const RowOp> ops);
    // What is left to do for operations that no list will run: rows given back go back.
    static void dropUndelivered(std::span<const RowOp> ops);

    Deliver m_deliver;
    OnListThread m_onListThread;
    const std::size_t m_batchLimit;

    // Deliveries from other threads go one at a time, so operations keep their order.
    std::mutex m_deliveryLock;
    mutable std::mutex m_lock;
    std::vector<RowOp> m_queued;
    // The rows of the queued HideRows operations, one after the other (each operation holds
    // where its rows start until the batch is carried: the buffer may move as it grows).
    std::vector<Record*> m_queuedRows;
    // The batch being carried and its rows; only under the delivery lock.
    std::vector<RowOp> m_delivering;
    std::vector<Record*> m_deliveringRows;
    bool m_batching = false;
    bool m_closed = false;
};

}  // namespace s::gui::listbox2
