#pragma once

#include "app/CommandLine.h"
#include "app/ConsoleJson.h"
#include "changelog/IChangeListView.h"
#include "foundation/ReaderStall.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {
class KindCaptions;
}

namespace s::platform {
class StopSignals;
}

namespace s::app {

// The console's list: a record shown is printed as one line; nothing is kept, so there is
// nothing to hide or sort. Lines wait in a queue for the standard output, which takes them as
// its reader makes room and never holds up the cycles that make them: the session's cycle thread
// queues the lines of each cycle and wakes the output's thread at its end, which writes them.
//
// A queue past its limit asks for its input to be held back (holdsInput: the watches stop reading
// and the changes wait in the kernel) for as long as the reader takes lines, however slowly, until
// it is down to half the limit. Only a reader that has taken nothing for the stall time while
// lines waited (a stopped pager, `| sleep 1000`) loses lines: the oldest go, counted, and the input
// flows again, so memory stays bounded. The reader is judged only after it was offered a write.
// Every operation may come from either thread.
class ConsolePrinter final : public file::gui::dialogs::fileaccess::IChangeListView {
public:
    // A few times what a busy refresh prints.
    static constexpr std::size_t kQueueLimit = 8 * 1024 * 1024;
    using Clock = base::ReaderStall::Clock;
    using TimeSource = Clock::time_point (*)();

    // What became of the change lines (the --stats lines are not counted).
    struct Counts {
        // Written whole to the output.
        std::uint64_t printed = 0;
        // Dropped from a full queue, oldest first, while the reader was stalled.
        std::uint64_t dropped = 0;
        // Still queued at the end (a stop while the reader took nothing, or a failed output).
        std::uint64_t leftOut = 0;
    };

    ConsolePrinter(const file::gui::dialogs::fileaccess::KindCaptions& captions, platform::StopSignals& output,
                   std::size_t queueLimit = kQueueLimit, CommandLine::Format format = CommandLine::Format::Tsv,
                   TimeSource now = &Clock::now);

    // The end of a cycle: a rename's old name still held for its new name (JSON) is written, and
    // the output's wait ends.
    void setRedrawSuspended(bool suspended) override;
    thread::IPoolable* makeRow(file::gui::dialogs::fileaccess::Change&) override { return nullptr; }
    // Each change's line, in this order.
    void addRows(std::span<file::gui::dialogs::fileaccess::Change* const> changes) override;
    void hideRows(std::span<file::gui::dialogs::fileaccess::Change* const>) override {}
    void addRow(file::gui::dialogs::fileaccess::Change& change);
    void sort() override {}

    // A line of its own (with its newline), not a change; in JSON, an object {"status":line}.
    void addLine(std::string_view line);
    bool hasQueuedLines() const;
    // Writes what the output takes now, then judges the reader when it took not all (a reader
    // stalled past the stall time loses the oldest lines beyond the limit). False once a write
    // has failed.
    bool writeReady();
    // Whether the input should wait: the queue went past its limit and has not come down to half
    // of it, while the reader is not stalled.
    bool holdsInput() const;
    // Told (outside the printer's lock) when holdsInput changes.
    void setHoldListener(std::function<void(bool held)> listener) { m_holdChanged = std::move(listener); }
    // When writeReady may find the reader stalled, if it may: while input is held.
    std::optional<Clock::time_point> stallDeadline() const;
    // Writes the rest, waiting for room up to milliseconds; what is still queued then is left
    // out. True when everything was written.
    bool finish(int milliseconds);

    // The error number of the failed write, else 0.
    int getError() const;
    Counts getCounts() const;

private:
    struct Line {
        std::string text;
        bool change;
    };

    // With the lock held.
    void queue(std::string&& text, bool change);
    bool write(int timeoutMs);
    // Drops the oldest lines beyond the limit.
    void dropOldest();
    void updateHolding();
    // Tells the listener when holding changed since `before` (after the lock is let go).
    void tellHolding(bool before);

    mutable std::mutex m_lock;
    const file::gui::dialogs::fileaccess::KindCaptions& m_captions;
    platform::StopSignals& m_output;
    std::size_t m_queueLimit;
    CommandLine::Format m_format;
    JsonLines m_json;
    std::deque<Line> m_lines;
    std::size_t m_queuedBytes = 0;
    // Bytes of the first line written already.
    std::size_t m_frontWritten = 0;
    std::string m_staging;
    int m_error = 0;
    Counts m_counts;
    TimeSource m_now;
    base::ReaderStall m_reader;
    bool m_holding = false;
    std::function<void(bool)> m_holdChanged;
};

}  // namespace s::app
