#include "ListTestSupport.h"

#include "gui/list/RowOperationQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace list_test;

// What the list control would do beside the model: counts and events.
struct FakeHost final : lb::IRowOpHost {
    std::vector<int> events;
    int sorts = 0;
    bool suspended = false;
    std::vector<std::pair<lb::Record*, int>> changedRows;
    std::vector<int> changedColumns;
    std::vector<lb::Record*> shown;

    void onSelectionEvent(int code) override { events.push_back(code); }
    void setRedrawSuspendedNow(bool on) override { suspended = on; }
    void rowChanged(lb::Record& row, int column) override { changedRows.emplace_back(&row, column); }
    void columnChanged(int column) override { changedColumns.push_back(column); }
    void ensureVisibleNow(lb::Record& row) override { shown.push_back(&row); }
    void sorted() override { ++sorts; }
};

// A row with one cell whose release is counted, so a row going back to its pool shows.
lb::Record* trackedRow(CountingCleaner& cleaner, std::int64_t value = 0)
{
    lb::Record* row = lb::makeRecord(nullptr);
    lb::addCell(*row, lb::makeCell(lb::CellValue::ofInteger(value), &cleaner, integerText));
    return row;
}

using Op = lb::RowOp;
using K = lb::RowOpKind;

TEST(ApplyRowOps, ARunOfRemovalsTakesRowsOutInOnePass)
{
    lb::List list;
    list.addColumn(integerColumn("n"));
    FakeHost host;
    std::vector<lb::Record*> rows;
    std::vector<Op> adds;
    for (int i = 0; i < 8; ++i) {
        rows.push_back(rowOf({i}));
        adds.push_back(Op::withRow(K::Append, *rows.back(), rows.back()->getSerial()));
    }
    EXPECT_TRUE(lb::applyRowOps(list, adds, host));
    list.selection().select(*rows[2], nullptr);

    auto handle = [&](K kind, int i) { return Op::withRow(kind, *rows[i], rows[i]->getSerial()); };
    CountingCleaner strangerCleaner;
    lb::Record* stranger = trackedRow(strangerCleaner);  // in no list: a Release gives it back
    const std::vector<Op> ops = {
        handle(K::Remove, 0),
        handle(K::RemoveAndRelease, 2),
        handle(K::RemoveAndRelease, 2),  // repeated: stale now, released once only
        handle(K::Remove, 4),
        Op::withRow(K::Release, *stranger, stranger->getSerial()),
        Op::withRow(K::Remove, *rows[6], rows[6]->getSerial() + 1),  // stale serial
    };
    EXPECT_TRUE(lb::applyRowOps(list, ops, host));
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{1, 3, 5, 6, 7}));
    EXPECT_TRUE(positionsMatch(list));
    EXPECT_EQ(host.events, (std::vector<int>{2, 21}));
    EXPECT_EQ(strangerCleaner.released, 1);
    // Removed rows stay with their maker.
    EXPECT_TRUE(rows[0]->isRemoved());
    EXPECT_NE(rows[0]->getSerial(), 0);

    // Clearing and releasing gives back every row still in the list.
    CountingCleaner lastCleaner;
    lb::Record* last = trackedRow(lastCleaner);
    list.append(*last);
    EXPECT_TRUE(lb::applyRowOps(list, std::vector<Op>{Op::of(K::ClearAndRelease)}, host));
    EXPECT_EQ(list.getRowCount(), 0);
    EXPECT_EQ(lastCleaner.released, 1);
    for (int i : {0, 4})
        s::thread::giveBack(rows[static_cast<std::size_t>(i)]);
}

TEST(ApplyRowOps, CellsSortingAndSelection)
{
    lb::List list;
    list.addColumn(integerColumn("n"));
    FakeHost host;
    CountingCleaner cleaner;
    OwnedRows owned;
    lb::Record* a = owned.add(rowOf({5}));
    lb::Record* b = owned.add(lb::makeRecord(nullptr));
    lb::addCell(*b, lb::makeCell(lb::CellValue::ofInteger(1), &cleaner, integerText));

    Op set = Op::withRow(K::SetCellValue, *b, b->getSerial(), 0);
    set.value = lb::CellValue::ofInteger(9);
    Op staleSet = set;
    staleSet.serial += 1;
    const std::vector<Op> ops = {
        Op::of(K::SuspendRedraw),
        Op::withRow(K::Append, *a, a->getSerial()),
        Op::withRow(K::Insert, *b, b->getSerial(), 0),
        set,
        staleSet,
        Op::withRow(K::SetCellValue, *b, b->getSerial(), 7),  // no such cell
        Op::of(K::Sort),
        Op::of(K::SortBy, 0),
        Op::of(K::Sort),
        Op::withRow(K::Select, *a, a->getSerial()),
        Op::withRow(K::EnsureVisible, *b, b->getSerial()),
        Op::of(K::RefreshColumn, 0),
        Op::of(K::RefreshColumn, 5),
        Op::of(K::ResumeRedraw),
    };
    EXPECT_TRUE(lb::applyRowOps(list, ops, host));
    EXPECT_EQ(cleaner.released, 1);
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{9, 5}));
    EXPECT_EQ(host.sorts, 2);
    EXPECT_FALSE(host.suspended);
    EXPECT_EQ(host.changedRows, (std::vector<std::pair<lb::Record*, int>>{{b, 0}}));
    EXPECT_EQ(host.changedColumns, (std::vector<int>{0}));
    EXPECT_EQ(host.shown, (std::vector<lb::Record*>{b}));
    EXPECT_EQ(host.events, (std::vector<int>{20, 1}));

    host.events.clear();
    EXPECT_TRUE(lb::applyRowOps(list, std::vector<Op>{Op::of(K::RemoveSelected)}, host));
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{9}));
    EXPECT_EQ(host.events, (std::vector<int>{2, 21}));
    EXPECT_FALSE(lb::applyRowOps(list, std::vector<Op>{Op::of(K::DeselectAll)}, host));
}

// A filter hides rows and shows them again: the selection is the user's, so a row comes back
// selected (and as focus or anchor when the list has none) if it was when it was hidden. Taken
// out any other way, it comes back plain.
TEST(ApplyRowOps, HiddenRowsComeBackWithTheirSelectionFocusAndAnchor)
{
    lb::List list;
    list.addColumn(integerColumn("n"));
    FakeHost host;
    OwnedRows owned;
    std::vector<lb::Record*> rows;
    std::vector<Op> adds;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(owned.add(rowOf({i})));
        adds.push_back(Op::withRow(K::Append, *rows.back(), rows.back()->getSerial()));
    }
    lb::applyRowOps(list, adds, host);
    auto handle = [&](K kind, int i) { return Op::withRow(kind, *rows[i], rows[i]->getSerial()); };
    auto selected = [&] {
        std::vector<std::int64_t> values;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->isSelected())
                values.push_back(static_cast<std::int64_t>(i));
        return values;
    };
    list.selection().select(*rows[1], nullptr);
    list.selection().select(*rows[4], nullptr);
    list.selection().setAnchor(rows[1]);
    list.selection().setFocus(rows[4]);

    EXPECT_TRUE(lb::applyRowOps(list, std::vector<Op>{handle(K::Hide, 1), handle(K::Hide, 2), handle(K::Hide, 4)}, host));
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{0, 3, 5}));
    EXPECT_TRUE(positionsMatch(list));
    EXPECT_EQ(list.selection().count(), 0u) << "what is hidden is not acted on";
    EXPECT_EQ(list.selection().getFocus(), nullptr);
    EXPECT_EQ(host.events, (std::vector<int>{2, 2, 21}));

    host.events.clear();
    lb::applyRowOps(list, std::vector<Op>{handle(K::Append, 4), handle(K::Append, 2)}, host);
    EXPECT_EQ(selected(), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(list.selection().getFocus(), rows[4]);
    EXPECT_EQ(host.events, (std::vector<int>{20, 1}));

    // Hidden again with the others; the focus moved meanwhile, and goes with its row now.
    list.selection().setFocus(rows[3]);
    std::vector<Op> hideAll;
    for (int i : {0, 2, 3, 4, 5})
        hideAll.push_back(handle(K::Hide, i));
    lb::applyRowOps(list, hideAll, host);
    EXPECT_EQ(list.getRowCount(), 0);
    EXPECT_EQ(list.selection().count(), 0u);
    lb::applyRowOps(list, adds, host);
    EXPECT_EQ(selected(), (std::vector<std::int64_t>{1, 4}));
    EXPECT_EQ(list.selection().getFocus(), rows[3]);
    EXPECT_EQ(list.selection().getAnchor(), rows[1]);

    // Removed, or given back to the pool while hidden, a row keeps nothing.
    lb::applyRowOps(list, std::vector<Op>{handle(K::Remove, 1), handle(K::Hide, 4)}, host);
    rows[4]->reset();
    rows[4]->start(nullptr);
    lb::applyRowOps(list, std::vector<Op>{handle(K::Append, 1), handle(K::Append, 4)}, host);
    EXPECT_EQ(list.getRowCount(), 6);
    EXPECT_TRUE(selected().empty());
}

// The list's own thread: runs what is delivered to it, one delivery at a time.
class ListThread {
public:
    ListThread() : m_thread([this] { serve(); }) {}
    ~ListThread()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Runs job there and returns after it.
    void run(const std::function<void()>& job)
    {
        std::unique_lock lock(m_lock);
        m_job = &job;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_job == nullptr; });
    }
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void serve()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_job != nullptr; });
            if (m_job == nullptr)
                return;
            (*m_job)();
            m_job = nullptr;
            m_wake.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    const std::function<void()>* m_job = nullptr;
    bool m_stop = false;
    std::thread m_thread;
};

// Hidden rows leave the row set at the compaction: one by one when few go, by making the set
// again from the rows that stay when most go. Either way a hidden row's handle is refused until
// it is back, and a row hidden and added again before the compaction stays in the set.
TEST(ApplyRowOps, HiddenRowsLeaveTheRowSetWhetherFewOrMostAreHidden)
{
    struct Case {
        const char* name;
        std::vector<int> hidden;
    };
    const Case cases[] = {{"few", {2}}, {"most", {0, 1, 3, 4, 5}}, {"all", {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lb::List list;
        list.addColumn(integerColumn("n"));
        FakeHost host;
        OwnedRows owned;
        std::vector<lb::Record*> rows;
        std::vector<Op> adds, hides;
        for (int i = 0; i < 6; ++i) {
            rows.push_back(owned.add(rowOf({i})));
            adds.push_back(Op::withRow(K::Append, *rows.back(), rows.back()->getSerial()));
        }
        for (int i : c.hidden)
            hides.push_back(Op::withRow(K::Hide, *rows[static_cast<std::size_t>(i)], 0));
        lb::applyRowOps(list, adds, host);
        lb::applyRowOps(list, hides, host);
        EXPECT_EQ(list.getRowCount(), 6 - static_cast<int>(c.hidden.size()));
        EXPECT_TRUE(positionsMatch(list));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), static_cast<int>(i)) != c.hidden.end();
            EXPECT_EQ(list.contains(rows[i], rows[i]->getSerial()), !hidden) << "row " << i;
        }
        // Hiding a hidden row again is refused; a removal of it changes nothing.
        EXPECT_FALSE(list.detachHidden(rows[static_cast<std::size_t>(c.hidden.front())]));
        EXPECT_FALSE(lb::applyRowOps(list, std::vector<Op>{Op::withRow(K::Remove, *rows[static_cast<std::size_t>(c.hidden.front())], rows[static_cast<std::size_t>(c.hidden.front())]->getSerial())}, host));

        lb::applyRowOps(list, adds, host);
        EXPECT_EQ(list.getRowCount(), 6);
        for (lb::Record* row : rows)
            EXPECT_TRUE(list.contains(row, row->getSerial()));
    }

    // Hidden and added again before the compaction: its old place closes, it stays listed.
    lb::List list;
    list.addColumn(integerColumn("n"));
    OwnedRows owned;
    lb::Record* a = owned.add(rowOf({1}));
    lb::Record* b = owned.add(rowOf({2}));
    list.append(*a);
    list.append(*b);
    ASSERT_TRUE(list.detachHidden(a));
    ASSERT_TRUE(list.append(*a));
    list.compactRemoved(nullptr);
    EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{2, 1}));
    EXPECT_TRUE(positionsMatch(list));
    EXPECT_TRUE(list.contains(a, a->getSerial()));
    EXPECT_TRUE(list.contains(b, b->getSerial()));
}

struct QueueFixture : ::testing::Test {
    ListThread listThread;
    lb::List list;
    FakeHost host;
    int deliveries = 0;
    std::size_t largestDelivery = 0;
    bool everyDeliveryOnListThread = true;
    std::shared_ptr<lb::RowOperationQueue> queue;

    void SetUp() override
    {
        list.addColumn(integerColumn("n"));
        queue = std::make_shared<lb::RowOperationQueue>(
            [this](std::span<const Op> ops) {
                if (listThread.isCurrent()) {
                    lb::applyRowOps(list, ops, host);
                    return true;
                }
                listThread.run([&] {
                    ++deliveries;
                    largestDelivery = std::max(largestDelivery, ops.size());
                    everyDeliveryOnListThread = everyDeliveryOnListThread && listThread.isCurrent();
                    lb::applyRowOps(list, ops, host);
                });
                return true;
            },
            [this] { return listThread.isCurrent(); }, 4096);
    }
    void TearDown() override
    {
        listThread.run([this] { list.reset(); });
    }
    void onListThread(const std::function<void()>& job) { listThread.run(job); }
};

TEST_F(QueueFixture, RowsFromAWorkerThreadTravelInBatches)
{
    constexpr int kRows = 20000;
    CountingCleaner cleaner;
    std::vector<lb::Record*> rows;
    std::thread worker([&] {
        // Filling: 20,000 appends while redraw is held: a handful of sends, not 20,000.
        queue->suspendRedraw();
        for (int i = 0; i < kRows; ++i) {
            lb::Record* row = trackedRow(cleaner, kRows - i);
            row->setQueue(queue);
            rows.push_back(row);
            queue->submit(Op::withRow(K::Append, *row, row->getSerial()));
        }
        queue->resumeRedraw();
    });
    worker.join();
    EXPECT_EQ(deliveries, 5);  // 20,002 operations in batches of at most 4096
    EXPECT_LE(largestDelivery, 4096u);
    EXPECT_TRUE(everyDeliveryOnListThread);
    EXPECT_FALSE(host.suspended);
    onListThread([&] {
        EXPECT_EQ(list.getRowCount(), kRows);
        EXPECT_TRUE(positionsMatch(list));
    });

    // A filter-like switch: every second row out, then one sort, all in batches again.
    deliveries = 0;
    worker = std::thread([&] {
        queue->suspendRedraw();
        for (int i = 0; i < kRows; i += 2)
            queue->submit(Op::withRow(K::Remove, *rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(i)]->getSerial()));
        queue->submit(Op::of(K::Sort));
        queue->resumeRedraw();
    });
    worker.join();
    EXPECT_EQ(deliveries, 3);
    onListThread([&] {
        ASSERT_EQ(list.getRowCount(), kRows / 2);
        EXPECT_TRUE(positionsMatch(list));
        // Ascending by value: the odd-indexed rows held kRows - i for odd i.
        const std::vector<std::int64_t> values = columnValues(list, 0);
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(values[i], static_cast<std::int64_t>(2 * i + 1));
        EXPECT_EQ(host.sorts, 1);
    });

    // Giving rows back from the worker: the ones still listed leave the list first, on its
    // thread, and the others go back at once through the same queue.
    deliveries = 0;
    worker = std::thread([&] {
        queue->suspendRedraw();
        for (lb::Record* row : rows)
            row->recycle();
        queue->resumeRedraw();
    });
    worker.join();
    EXPECT_EQ(deliveries, 5);
    EXPECT_EQ(cleaner.released, kRows);
    onListThread([&] { EXPECT_EQ(list.getRowCount(), 0); });
}

// A filter's rows go in one call and travel in one delivery, past the batch limit: a word typed
// over a full log is one hand-off to the list's thread, not one per 4,096 rows.
TEST_F(QueueFixture, TheRowsOfOneCallTravelTogether)
{
    constexpr int kRows = 10000;
    OwnedRows owned;
    std::vector<lb::Record*> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(owned.add(rowOf({i})));
        rows.back()->setQueue(queue);
    }
    std::thread worker([&] {
        queue->suspendRedraw();
        queue->submitRows(K::Append, rows);
        queue->resumeRedraw();
    });
    worker.join();
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(largestDelivery, static_cast<std::size_t>(kRows) + 2);

    // Nine rows in ten hidden, then the queue past its limit: the next call's rows go after
    // what was queued is carried.
    deliveries = 0;
    std::vector<lb::Record*> hidden;
    for (int i = 0; i < kRows; ++i) {
        if (i % 10 != 0)
            hidden.push_back(rows[static_cast<std::size_t>(i)]);
    }
    worker = std::thread([&] {
        queue->suspendRedraw();
        queue->submitRows(K::Hide, hidden);
        EXPECT_EQ(deliveries, 0);
        queue->submitRows(K::Hide, std::span<lb::Record* const>(rows.data(), 1));
        EXPECT_EQ(deliveries, 1);
        queue->resumeRedraw();
    });
    worker.join();
    EXPECT_EQ(deliveries, 2);
    onListThread([&] {
        EXPECT_EQ(list.getRowCount(), kRows / 10 - 1);
        EXPECT_TRUE(positionsMatch(list));
        list.reset();
    });
}

// Queued hidden rows travel as one operation per call over the queue's copy of them: several
// calls in one batch, with rows added between them, keep their order, and the rows keep their
// selection and focus while hidden.
TEST_F(QueueFixture, HiddenRowsOfSeveralCallsKeepTheirOrderAndSelection)
{
    OwnedRows owned;
    std::vector<lb::Record*> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(owned.add(rowOf({i})));
        rows.back()->setQueue(queue);
    }
    const auto some = [&](std::initializer_list<int> indexes) {
        std::vector<lb::Record*> picked;
        for (int i : indexes)
            picked.push_back(rows[static_cast<std::size_t>(i)]);
        return picked;
    };
    onListThread([&] {
        for (lb::Record* row : rows)
            list.append(*row);
        list.selection().select(*rows[3], nullptr);
        list.selection().select(*rows[7], nullptr);
        list.selection().setFocus(rows[7]);
    });
    std::thread worker([&] {
        queue->suspendRedraw();
        queue->submitRows(K::Hide, some({1, 3, 5}));
        queue->submitRows(K::Append, some({3}));
        queue->submitRows(K::Hide, some({7, 9}));
        EXPECT_EQ(queue->queuedCount(), 9u);  // suspend, an append, two HideRows and their five rows
        queue->resumeRedraw();
    });
    worker.join();
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(largestDelivery, 5u);
    onListThread([&] {
        EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{0, 2, 4, 6, 8, 3}));
        EXPECT_TRUE(positionsMatch(list));
        EXPECT_EQ(list.selection().count(), 1u);
        EXPECT_TRUE(rows[3]->isSelected());
        EXPECT_EQ(list.selection().getFocus(), nullptr);
    });

    worker = std::thread([&] {
        queue->suspendRedraw();
        queue->submitRows(K::Append, some({7}));
        queue->resumeRedraw();
    });
    worker.join();
    onListThread([&] {
        EXPECT_EQ(columnValues(list, 0), (std::vector<std::int64_t>{0, 2, 4, 6, 8, 3, 7}));
        EXPECT_EQ(list.selection().count(), 2u);
        EXPECT_EQ(list.selection().getFocus(), rows[7]);
        list.reset();
    });
}

TEST_F(QueueFixture, WithoutHoldEveryOperationGoesAtOnceAndTheListThreadNeverQueues)
{
    CountingCleaner cleaner;
    lb::Record* row = trackedRow(cleaner);
    row->setQueue(queue);
    std::thread worker([&] {
        queue->submit(Op::withRow(K::Append, *row, row->getSerial()));
        EXPECT_EQ(queue->queuedCount(), 0u);
    });
    worker.join();
    EXPECT_EQ(deliveries, 1);

    // On the list's thread a held redraw queues nothing: the model changes at once.
    onListThread([&] {
        queue->suspendRedraw();
        EXPECT_TRUE(host.suspended);
        EXPECT_FALSE(queue->isBatching());
        queue->submit(Op::of(K::Clear));
        EXPECT_EQ(list.getRowCount(), 0);
        queue->resumeRedraw();
        EXPECT_FALSE(host.suspended);
        row->recycle();
        EXPECT_EQ(cleaner.released, 1);
    });
}

TEST_F(QueueFixture, AfterCloseReleasedRowsStillGoBack)
{
    CountingCleaner cleaner;
    lb::Record* held = trackedRow(cleaner);
    lb::Record* late = trackedRow(cleaner);
    held->setQueue(queue);
    late->setQueue(queue);
    std::thread worker([&] {
        queue->suspendRedraw();
        held->recycle();  // queued
    });
    worker.join();
    EXPECT_EQ(queue->queuedCount(), 2u);
    queue->close();
    EXPECT_EQ(cleaner.released, 1);
    worker = std::thread([&] { late->recycle(); });
    worker.join();
    EXPECT_EQ(cleaner.released, 2);
    EXPECT_EQ(deliveries, 0);

    // A row whose list control has gone entirely goes back by itself.
    lb::Record* orphan = trackedRow(cleaner);
    orphan->setQueue(queue);
    queue.reset();
    orphan->recycle();
    EXPECT_EQ(cleaner.released, 3);
}

}  // namespace
