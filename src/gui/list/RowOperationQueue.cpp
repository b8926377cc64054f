#include "gui/list/RowOperationQueue.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace s::gui::listbox2 {

RowOperationQueue::RowOperationQueue(Deliver deliver, OnListThread onListThread, std::size_t batchLimit)
    : m_deliver(std::move(deliver)), m_onListThread(std::move(onListThread)), m_batchLimit(batchLimit < 1 ? 1 : batchLimit)
{
}

void RowOperationQueue::dropUndelivered(std::span<const RowOp> ops)
{
    for (const RowOp& op : ops) {
        if (op.kind == RowOpKind::Release)
            thread::giveBack(op.row);
    }
}

void RowOperationQueue::deliverNow(std::span<const RowOp> ops)
{
    if (!m_deliver(ops))
        dropUndelivered(ops);
}

void RowOperationQueue::deliverQueued(std::unique_lock<std::mutex>& queueLock)
{
    // The buffers trade places, so each keeps its room for the next batch.
    m_delivering.swap(m_queued);
    m_deliveringRows.swap(m_queuedRows);
    queueLock.unlock();
    // The hidden rows' buffer stays where it is now until the batch has been carried.
    if (!m_deliveringRows.empty()) {
        for (RowOp& op : m_delivering) {
            if (op.kind == RowOpKind::HideRows)
                op.value = CellValue::ofPointer(m_deliveringRows.data() + op.serial);
        }
    }
    if (!m_delivering.empty())
        deliverNow(m_delivering);
    m_delivering.clear();
    m_deliveringRows.clear();
}

void RowOperationQueue::submit(const RowOp& op)
{
    // On the list's thread an operation runs at once. It does not wait for what other threads
    // have queued: their operations keep their own order, and no thread's order depends on
    // another's.
    if (m_onListThread()) {
        std::unique_lock lock(m_lock);
        if (m_closed)
            return dropUndelivered({&op, 1});
        lock.unlock();
        return deliverNow({&op, 1});
    }
    std::lock_guard delivery(m_deliveryLock);
    std::unique_lock lock(m_lock);
    if (m_closed)
        return dropUndelivered({&op, 1});
    if (m_batching) {
        m_queued.push_back(op);
        if (queuedCountLocked() >= m_batchLimit)
            deliverQueued(lock);
        return;
    }
    lock.unlock();
    deliverNow({&op, 1});
}

void RowOperationQueue::submitRows(RowOpKind kind, std::span<Record* const> rows)
{
    const auto opOf = [kind](Record* row) {
        return RowOp::withRow(kind, *row, kind == RowOpKind::Hide ? 0 : row->getSerial());
    };
    std::size_t at = 0;
    if (!m_onListThread()) {
        std::lock_guard delivery(m_deliveryLock);
        std::unique_lock lock(m_lock);
        // The limit is checked before the call's rows, not among them: they travel together, so
        // a filter that hides 19,000 rows is carried by the one delivery that lets redraw go,
        // not by three. The queue holds at most the limit and one call's rows.
        if (m_batching && !m_closed && queuedCountLocked() >= m_batchLimit) {
            deliverQueued(lock);
            lock.lock();
        }
        if (m_batching && !m_closed && kind == RowOpKind::Hide && !rows.empty() &&
            rows.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            // One operation and a copy of the addresses, not an operation per row: a word typed
            // over a full log hides most of 20,000 rows.
            RowOp op = RowOp::of(RowOpKind::HideRows, static_cast<std::int32_t>(rows.size()));
            op.serial = static_cast<std::int64_t>(m_queuedRows.size());
            m_queuedRows.insert(m_queuedRows.end(), rows.begin(), rows.end());
            m_queued.push_back(op);
            at = rows.size();
        } else if (m_batching && !m_closed) {
            m_queued.reserve(m_queued.size() + rows.size());
            for (; at < rows.size(); ++at)
                m_queued.push_back(opOf(rows[at]));
        }
    }
    // What was not queued goes one by one, as from submit.
    for (; at < rows.size(); ++at)
        submit(opOf(rows[at]));
}

void RowOperationQueue::suspendRedraw()
{
    if (!m_onListThread()) {
        std::lock_guard lock(m_lock);
        m_batching = !m_closed;
    }
    submit(RowOp::of(RowOpKind::SuspendRedraw));
}

void RowOperationQueue::resumeRedraw()
{
    if (m_onListThread())
        return submit(RowOp::of(RowOpKind::ResumeRedraw));
    std::lock_guard delivery(m_deliveryLock);
    std::unique_lock lock(m_lock);
    if (m_closed)
        return;
    m_queued.push_back(RowOp::of(RowOpKind::ResumeRedraw));
    m_batching = false;
    deliverQueued(lock);
}

void RowOperationQueue::release(Record& row)
{
    submit(RowOp::withRow(RowOpKind::Release, row, row.getSerial()));
}

void RowOperationQueue::flush()
{
    // The list's thread never carries other threads' queues: a delivery of theirs may be waiting
    // for it, and taking what was queued behind that would run it first.
    if (m_onListThread())
        return;
    std::lock_guard delivery(m_deliveryLock);
    std::unique_lock lock(m_lock);
    deliverQueued(lock);
}

void RowOperationQueue::close()
{
    std::vector<RowOp> ops;
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        m_batching = false;
        ops.swap(m_queued);
        m_queuedRows.clear();
    }
    dropUndelivered(ops);
}

bool RowOperationQueue::isBatching() const
{
    std::lock_guard lock(m_lock);
    return m_batching;
}

std::size_t RowOperationQueue::queuedCount() const
{
    std::lock_guard lock(m_lock);
    return queuedCountLocked();
}

}  // namespace s::gui::listbox2
