#pragma once

#include "history/HistoryStatus.h"
#include "history/RecordBatch.h"
#include "history/Retention.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace s::file::gui::dialogs::fileaccess {
class Change;
}

namespace s::history {

class HistoryFile;
class HistoryWriter;

// Records changes into a history file on a thread of its own. append, called on the thread that
// makes the log's entries, only copies them into the batch being filled: no SQLite, no I/O, no
// waiting for the writing. The recorder's thread writes the batches (each one transaction), expires
// the oldest changes in small steps between them, and pauses while the file cannot be written,
// counting what it could not record, until a later try succeeds. Only one process records into a
// file: another one finds it locked, says so and records nothing.
class HistoryRecorder {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        std::string path;
        Retention retention;
        // How long a change may wait to be written with the ones after it; a kill loses at most
        // this much (or batchChanges) of the changes.
        std::chrono::milliseconds batchDelay{250};
        std::size_t batchChanges = 8192;
        // Past this much waiting in memory (the writing fell behind a burst: a 352,500-operation
        // burst takes some 35 MB), changes are counted as not recorded instead of queued.
        std::size_t queueBytes = std::size_t{64} << 20;
        // How often a paused recorder tries the file again, and checks the changes' age.
        std::chrono::milliseconds retry{5000};
        std::chrono::milliseconds ageCheck{60000};
        // What the user should be told, once each (files set aside, the end of an earlier run
        // without closing, pauses and resumes, another process recording). Called on the
        // recorder's thread.
        std::function<void(const std::string&)> notice;
        // How long each expiry step held the writing up (for the benchmark).
        std::function<void(std::chrono::microseconds)> expiryStep;
        // The wall clock, in milliseconds since 1970, for the changes' age.
        std::int64_t (*now)() = nullptr;
    };

    explicit HistoryRecorder(Options options);
    // Stops, writing what was appended first.
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // Opens the file and starts recording, on the recorder's thread.
    void start();
    // Copies the changes (a cycle's new log entries, in log order; a rename's halves one after
    // the other) into the batch being filled.
    void append(std::span<file::gui::dialogs::fileaccess::Change* const> changes);
    // Deletes every recorded change, on the recorder's thread, after what was appended before.
    void clear();
    // Writes what was appended before and waits until that is done (written or counted).
    void flush();
    // Writes what was appended, marks the file closed and lets it go. Nothing is recorded after.
    void stop();

    // Any thread.
    HistoryStatus status() const;

private:
    void run();
    void openFile();
    void writeBatch(RecordBatch& batch);
    void pause(HistoryStatus::Reason reason, const std::string& detail, std::uint64_t lost);
    void housekeeping(bool afterWrite);
    void closeFile();
    void tell(const std::string& text) const;
    void setState(HistoryStatus::State state, HistoryStatus::Reason reason = HistoryStatus::Reason::None,
                  const std::string& detail = {}, int otherPid = 0);
    void updateFileBytes();
    std::int64_t wallClock() const;

    const Options m_options;

    // The batch being filled, and what asks the thread to act; guarded by m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    RecordBatch m_filling;
    Clock::time_point m_firstWaiting{};
    bool m_stopRequested = false;
    bool m_clearRequested = false;
    std::uint64_t m_flushAsked = 0;
    std::uint64_t m_flushDone = 0;
    bool m_running = false;

    // The recorder's thread alone.
    std::unique_ptr<HistoryFile> m_file;
    std::unique_ptr<HistoryWriter> m_writer;
    RecordBatch m_writing;
    Clock::time_point m_retryAt{};
    Clock::time_point m_ageCheckAt{};
    bool m_expiring = false;

    mutable std::mutex m_statusLock;
    HistoryStatus m_status;
    std::atomic<std::uint64_t> m_recorded{0};
    std::atomic<std::uint64_t> m_notRecorded{0};
    std::atomic<std::uint64_t> m_expired{0};
    std::atomic<std::int64_t> m_fileBytes{0};
    std::atomic<std::int64_t> m_lastId{0};
    // Another process records into the file: appends copy nothing.
    std::atomic<bool> m_heldByOther{false};

    std::thread m_thread;
};

}  // namespace s::history
