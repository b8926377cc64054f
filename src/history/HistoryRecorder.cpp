/*
 * Records changes into a history file from a thread of its own, fed by append on the caller's
 * thread. append copies changes into m_filling under m_lock, and run swaps that batch into
 * m_writing so the writing happens without the lock. writeBatch writes a batch in slices and calls
 * housekeeping between them to expire old changes. Failures go through pause, which counts the
 * lost changes and sets a retry time after which writeBatch reopens the file. The status fields
 * are read by status() on any thread, through m_statusLock and atomics.
 */
#include "history/HistoryRecorder.h"

#include "changelog/Change.h"
#include "history/Database.h"
#include "history/HistoryFile.h"
#include "history/HistoryWriter.h"
#include "platform/Files.h"
#include "platform/ProcessLock.h"
#include "platform/SystemClock.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace s::history {

namespace {

// Expiry steps between two looks at the batch being filled: with a step of a few milliseconds,
// a changes' wait for writing grows by a fraction of a second at most.
constexpr int kStepsPerRound = 32;

HistoryStatus::Reason reasonOfCode(int code)
{
    // Masking with 0xFF turns an extended SQLite code into its primary code, so
    // SQLITE_READONLY_DBMOVED maps like SQLITE_READONLY, to ReadOnly; any other code, an I/O error
    // among them, gives Failed.
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return HistoryStatus::Reason::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return HistoryStatus::Reason::ReadOnly;
    case SQLITE_CANTOPEN:
        return HistoryStatus::Reason::CannotOpen;
    default:
        return HistoryStatus::Reason::Failed;
    }
}

// Any errno not listed gives CannotOpen; writeBatch treats that result as "no better reason" and
// falls back to the SQLite code.
HistoryStatus::Reason reasonOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return HistoryStatus::Reason::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return HistoryStatus::Reason::ReadOnly;
    default:
        return HistoryStatus::Reason::CannotOpen;
    }
}

}  // namespace

HistoryRecorder::HistoryRecorder(Options options) : m_options(std::move(options))
{
    m_status.path = m_options.path;
}

HistoryRecorder::~HistoryRecorder()
{
    stop();
}

void HistoryRecorder::start()
{
    std::lock_guard lock(m_lock);
    // m_stopRequested is never reset, so a stopped recorder cannot be started again.
    if (m_running || m_stopRequested)
        return;
    m_running = true;
    m_ageCheckAt = Clock::now();
    m_thread = std::thread([this] { run(); });
}

void HistoryRecorder::append(std::span<file::gui::dialogs::fileaccess::Change* const> changes)
{
    // Checked before taking the lock, so a run that does not record costs the caller no locking at
    // all.
    if (changes.empty() || m_heldByOther.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(m_lock);
    if (!m_running || m_stopRequested)
        return;
    // The size is checked before this call's changes are copied, so the queue may pass queueBytes
    // by one call's worth.
    if (m_filling.bytes() > m_options.queueBytes) {
        std::uint64_t count = 0;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            // A rename's two halves count as one change: [RenamedFrom, RenamedTo, Written] adds 2
            // to m_notRecorded, not 3.
            const bool secondHalf = i > 0 && changes[i]->getKind() == file::gui::dialogs::fileaccess::ChangeKind::RenamedTo &&
                                    changes[i - 1]->getKind() == file::gui::dialogs::fileaccess::ChangeKind::RenamedFrom;
            count += secondHalf ? 0 : 1;
        }
        m_notRecorded.fetch_add(count, std::memory_order_relaxed);
        return;
    }
    const bool wasEmpty = m_filling.empty();
    if (wasEmpty)
        m_firstWaiting = Clock::now();
    for (const auto* change : changes)
        m_filling.append(*change);
    // Only the first change of a batch wakes the thread, which then knows the batch's deadline;
    // later appends wake it only once the batch is full.
    if (wasEmpty || m_filling.size() >= m_options.batchChanges)
        m_wake.notify_one();
}

void HistoryRecorder::clear()
{
    std::lock_guard lock(m_lock);
    m_clearRequested = true;
    m_wake.notify_one();
}

void HistoryRecorder::flush()
{
    std::unique_lock lock(m_lock);
    if (!m_running)
        return;
    // The ticket is met only when a pass of run that captured m_flushAsked at or after this value
    // has finished.
    const std::uint64_t ticket = ++m_flushAsked;
    m_wake.notify_one();
    // !m_running releases waiters after stop, even though their changes were never written.
    m_done.wait(lock, [&] { return m_flushDone >= ticket || !m_running; });
}

void HistoryRecorder::stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopRequested = true;
        m_wake.notify_one();
    }
    if (m_thread.joinable())
        m_thread.join();
    // m_running is cleared only after the join, so flush keeps waiting through the final write.
    std::lock_guard lock(m_lock);
    m_running = false;
    m_done.notify_all();
}

HistoryStatus HistoryRecorder::status() const
{
    HistoryStatus status;
    {
        std::lock_guard lock(m_statusLock);
        status = m_status;
    }
    status.recorded = m_recorded.load(std::memory_order_relaxed);
    status.notRecorded = m_notRecorded.load(std::memory_order_relaxed);
    status.expired = m_expired.load(std::memory_order_relaxed);
    status.fileBytes = m_fileBytes.load(std::memory_order_relaxed);
    status.lastId = m_lastId.load(std::memory_order_relaxed);
    return status;
}

void HistoryRecorder::run()
{
    openFile();
    std::unique_lock lock(m_lock);
    for (;;) {
        for (;;) {
            // Any pending request, or more expiry left by housekeeping, skips the wait entirely.
            if (m_stopRequested || m_clearRequested || m_flushAsked != m_flushDone || m_expiring)
                break;
            const Clock::time_point now = Clock::now();
            if (!m_filling.empty() &&
                (m_filling.size() >= m_options.batchChanges || now >= m_firstWaiting + m_options.batchDelay))
                break;
            if (now >= m_ageCheckAt)
                break;
            // Sleep until the earlier of the next age check and the filling batch's deadline. A
            // notify from append, clear, flush or stop ends the sleep sooner.
            Clock::time_point wakeAt = m_ageCheckAt;
            if (!m_filling.empty())
                wakeAt = std::min(wakeAt, m_firstWaiting + m_options.batchDelay);
            m_wake.wait_until(lock, wakeAt);
        }
        // After the swap, append fills the emptied batch while the swapped one is written with the
        // lock released.
        m_writing.swap(m_filling);
        const bool clear = std::exchange(m_clearRequested, false);
        const bool stop = m_stopRequested;
        // Captured before the unlock: a flush asked during the writing gets a higher ticket and
        // waits for the next pass.
        const std::uint64_t flushed = m_flushAsked;
        lock.unlock();

        const bool wrote = !m_writing.empty();
        if (wrote)
            writeBatch(m_writing);
        m_writing.clear();
        if (clear && m_writer) {
            if (const int result = m_writer->clear(); result != SQLITE_OK)
                tell("the history " + m_options.path + " cannot be cleared: " + resultText(result));
        }
        const Clock::time_point now = Clock::now();
        const bool ageCheck = now >= m_ageCheckAt;
        if (ageCheck)
            m_ageCheckAt = now + m_options.ageCheck;
        // Expiry is run after each write, a clear, a due age check, or an unfinished expiry round,
        // and not on every wakeup.
        housekeeping(wrote || ageCheck || clear || m_expiring);

        lock.lock();
        m_flushDone = flushed;
        m_done.notify_all();
        // After stop, append refuses new changes. What it had queued before the stop still gets
        // one more pass.
        if (stop && m_filling.empty())
            break;
    }
    lock.unlock();
    closeFile();
}

void HistoryRecorder::openFile()
{
    if (!m_file)
        m_file = std::make_unique<HistoryFile>();
    m_writer.reset();
    HistoryFile::Report report = m_file->openForRecording(m_options.path);
    // At most two attempts: a damaged file is replaced once and the new file tried. A second
    // failure, or any failure that is not damage, pauses.
    for (int attempt = 0;; ++attempt) {
        for (const std::string& text : report.notices)
            tell(text);
        report.notices.clear();
        if (report.outcome == HistoryFile::Outcome::HeldByOther) {
            tell(report.message + "; this run does not record");
            // Once set, append drops every change without the lock.
            m_heldByOther.store(true, std::memory_order_relaxed);
            setState(HistoryStatus::State::HeldByOther, HistoryStatus::Reason::None, {}, report.otherPid);
            return;
        }
        if (report.outcome != HistoryFile::Outcome::Opened) {
            pause(report.errorIsSystem ? reasonOfErrno(report.error) : reasonOfCode(report.error), report.message, 0);
            return;
        }
        m_writer = std::make_unique<HistoryWriter>(m_file->database(), m_options.retention);
        int uncleanPid = 0;
        const int result = m_writer->begin(platform::currentProcessId(), uncleanPid);
        if (result == SQLITE_OK) {
            if (uncleanPid > 0)
                tell("the last run (process " + std::to_string(uncleanPid) + ") ended without closing the history " +
                     m_options.path + ": the changes of its last moments may be missing");
            setState(HistoryStatus::State::Recording);
            // nextId is the id the next change will get, so the last recorded id is one less.
            m_lastId.store(m_writer->nextId() - 1, std::memory_order_relaxed);
            updateFileBytes();
            return;
        }
        m_writer.reset();
        if (!isDamage(result) || attempt > 0) {
            pause(reasonOfCode(result), "cannot record into " + m_options.path + ": " + resultText(result), 0);
            return;
        }
        report = m_file->replaceDamaged();
    }
}

void HistoryRecorder::writeBatch(RecordBatch& batch)
{
    HistoryStatus::State state;
    {
        std::lock_guard lock(m_statusLock);
        state = m_status.state;
    }
    // No changes are counted here: another process records, or the recorder has stopped.
    if (state == HistoryStatus::State::HeldByOther || state == HistoryStatus::State::Stopped)
        return;
    if (state != HistoryStatus::State::Recording) {
        // While paused, batches before m_retryAt are only counted as not recorded. After it, the
        // file is reopened if there is no writer.
        if (Clock::now() < m_retryAt) {
            m_notRecorded.fetch_add(batch.changeCount(), std::memory_order_relaxed);
            return;
        }
        if (!m_writer)
            openFile();
        if (!m_writer) {
            m_notRecorded.fetch_add(batch.changeCount(), std::memory_order_relaxed);
            return;
        }
    }
    // A transaction of batchChanges at most, the expiry's steps between them: a kill loses one
    // slice at most, and a burst does not carry the file past its bound.
    std::uint64_t recorded = 0;
    int result = SQLITE_OK;
    // Each call writes at most batchChanges changes from at and sets next. A batch of 20000 with
    // batchChanges 8192 is written as 0–8192, 8192–16384 and 16384–20000.
    for (std::size_t at = 0; at < batch.size() && result == SQLITE_OK;) {
        std::size_t next = at;
        std::uint64_t written = 0;
        result = m_writer->write(batch, at, at + m_options.batchChanges, next, written);
        // The file is replaced and the same slice written again into the new file. If the new file
        // cannot be opened, the batch fails as CannotOpen.
        if (isDamage(result)) {
            m_writer.reset();
            HistoryFile::Report report = m_file->replaceDamaged();
            for (const std::string& text : report.notices)
                tell(text);
            if (report.outcome == HistoryFile::Outcome::Opened) {
                m_writer = std::make_unique<HistoryWriter>(m_file->database(), m_options.retention);
                int uncleanPid = 0;
                result = m_writer->begin(platform::currentProcessId(), uncleanPid);
                if (result == SQLITE_OK)
                    result = m_writer->write(batch, at, at + m_options.batchChanges, next, written);
            } else {
                result = SQLITE_CANTOPEN;
            }
        }
        if (result != SQLITE_OK)
            break;
        recorded += written;
        m_recorded.fetch_add(written, std::memory_order_relaxed);
        m_lastId.store(m_writer->nextId() - 1, std::memory_order_relaxed);
        at = next;
        // Expiry runs only between slices; after the last one, run calls housekeeping itself.
        if (at < batch.size())
            housekeeping(true);
    }
    if (result != SQLITE_OK) {
        const int error = m_writer ? m_file->database().systemError() : 0;
        const HistoryStatus::Reason reason = error != 0 ? reasonOfErrno(error) : reasonOfCode(result);
        // lost is the batch's changes minus those the finished slices recorded.
        pause(reason == HistoryStatus::Reason::CannotOpen ? reasonOfCode(result) : reason,
              error != 0 ? std::strerror(error) : resultText(result), batch.changeCount() - recorded);
        return;
    }
    // Resuming from a pause: the notice gives m_notRecorded, the count over the whole run.
    if (state != HistoryStatus::State::Recording) {
        const std::uint64_t lost = m_notRecorded.load(std::memory_order_relaxed);
        setState(HistoryStatus::State::Recording);
        tell("recording into the history " + m_options.path + " again (" + std::to_string(lost) +
             " changes were not recorded)");
    }
}

void HistoryRecorder::pause(HistoryStatus::Reason reason, const std::string& detail, std::uint64_t lost)
{
    m_notRecorded.fetch_add(lost, std::memory_order_relaxed);
    // Every pause pushes the next try back by the full retry interval.
    m_retryAt = Clock::now() + m_options.retry;
    bool told;
    {
        std::lock_guard lock(m_statusLock);
        // The notice is repeated only when the state or the reason changes; the detail is still
        // updated every time.
        told = m_status.state == HistoryStatus::State::Paused && m_status.reason == reason;
    }
    setState(HistoryStatus::State::Paused, reason, detail);
    if (!told)
        tell("recording into the history " + m_options.path + " is paused: " + detail +
             "; changes are counted as not recorded until it can be written again");
}

void HistoryRecorder::housekeeping(bool due)
{
    // Cleared first, so the run loop keeps going only if this round sets it again.
    m_expiring = false;
    if (!m_writer || !due)
        return;
    {
        std::lock_guard lock(m_statusLock);
        if (m_status.state != HistoryStatus::State::Recording)
            return;
    }
    const std::int64_t now = wallClock();
    // Stops early when nothing more is due or a step fails. Only a full 32 steps leaves m_expiring
    // set, so the remaining expiry comes after another look at the filling batch.
    for (int step = 0; step < kStepsPerRound; ++step) {
        if (!m_writer->expiryDue(now))
            break;
        const Clock::time_point begun = Clock::now();
        std::uint64_t deleted = 0;
        const int result = m_writer->expireStep(now, deleted);
        if (m_options.expiryStep)
            m_options.expiryStep(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begun));
        if (result != SQLITE_OK)
            break;
        m_expired.fetch_add(deleted, std::memory_order_relaxed);
        // More is due: the next round comes after a look at the batch being filled.
        m_expiring = step + 1 == kStepsPerRound;
    }
    updateFileBytes();
}

void HistoryRecorder::closeFile()
{
    if (m_writer) {
        // end is called before the writer is destroyed and the file closed, and only when a writer
        // was opened.
        m_writer->end();
        m_writer.reset();
    }
    if (m_file)
        m_file->close();
    updateFileBytes();
    setState(HistoryStatus::State::Stopped);
}

void HistoryRecorder::tell(const std::string& text) const
{
    if (m_options.notice)
        m_options.notice(text);
}

void HistoryRecorder::setState(HistoryStatus::State state, HistoryStatus::Reason reason, const std::string& detail,
                               int otherPid)
{
    std::lock_guard lock(m_statusLock);
    m_status.state = state;
    m_status.reason = reason;
    m_status.detail = detail;
    m_status.otherPid = otherPid;
}

void HistoryRecorder::updateFileBytes()
{
    const platform::FileStamp file = platform::fileStamp(m_options.path);
    const platform::FileStamp log = platform::fileStamp(m_options.path + "-wal");
    // SQLite in WAL mode keeps recent writes in the "-wal" file beside the database, so both sizes
    // count. A missing file counts 0.
    m_fileBytes.store((file.exists ? file.size : 0) + (log.exists ? log.size : 0), std::memory_order_relaxed);
}

std::int64_t HistoryRecorder::wallClock() const
{
    // A clock given in the options replaces the system's for the changes' age.
    return m_options.now != nullptr ? m_options.now() : platform::systemTimeMilliseconds();
}

}  // namespace s::history
