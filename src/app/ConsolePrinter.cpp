/*
 * Queues console lines under one mutex and writes them to the output in batches, counting what was
 * printed, dropped or left out. Producers call addRows, addLine or setRedrawSuspended, which
 * format text as TSV or JSON and append it to m_lines through queue. The output's thread calls
 * writeReady, which drains the queue through write and, when a write is short, asks m_reader
 * whether the reader has stalled before dropping the oldest lines. m_holding rises above the queue
 * limit and falls at half of it, and tellHolding reports a change only after the lock is released.
 */
#include "app/ConsolePrinter.h"

#include "app/ConsoleText.h"
#include "platform/StopSignals.h"

#include <algorithm>
#include <chrono>

namespace s::app {

namespace {

// How much is handed to the output at once.
constexpr std::size_t kWriteSize = 64 * 1024;

}  // namespace

ConsolePrinter::ConsolePrinter(const file::gui::dialogs::fileaccess::KindCaptions& captions,
                               platform::StopSignals& output, std::size_t queueLimit, CommandLine::Format format,
                               TimeSource now)
    : m_captions(captions), m_output(output), m_queueLimit(queueLimit), m_format(format), m_now(now)
{
    // Reserved once, because the staging buffer is reused by every write.
    m_staging.reserve(kWriteSize);
}

void ConsolePrinter::setRedrawSuspended(bool suspended)
{
    // Suspending does nothing; only the end of a cycle flushes and wakes the output.
    if (suspended)
        return;
    bool holding = false;
    {
        std::lock_guard hold(m_lock);
        holding = m_holding;
        if (m_format == CommandLine::Format::Json) {
            std::string text;
            // JSON may hold back a rename's old name; flushing here writes it at the cycle's end
            // rather than leaving it until the next change.
            m_json.flush(text);
            if (!text.empty())
                queue(std::move(text), true);
        }
    }
    tellHolding(holding);
    // Wakes the output's thread to write what this cycle queued.
    m_output.wake();
}

void ConsolePrinter::addRows(std::span<file::gui::dialogs::fileaccess::Change* const> changes)
{
    bool holding = false;
    {
        std::lock_guard hold(m_lock);
        // Holding is read before the batch so that tellHolding compares it with the state after
        // all rows are queued.
        holding = m_holding;
        for (file::gui::dialogs::fileaccess::Change* change : changes)
            addRow(*change);
    }
    tellHolding(holding);
}

void ConsolePrinter::addRow(file::gui::dialogs::fileaccess::Change& change)
{
    std::string text;
    if (m_format == CommandLine::Format::Json) {
        m_json.append(text, change);
        // The old name of a rename waits for its new name: one line for both, counted once.
        if (text.empty())
            return;
    } else {
        appendChangeLine(text, change, m_captions);
    }
    queue(std::move(text), true);
}

void ConsolePrinter::addLine(std::string_view line)
{
    std::unique_lock hold(m_lock);
    const bool holding = m_holding;
    std::string text;
    if (m_format == CommandLine::Format::Json) {
        JsonLines::appendStatus(text, line);
    } else {
        text.reserve(line.size() + 1);
        text.append(line);
        text.push_back('\n');
    }
    queue(std::move(text), false);
    // Unlocked first, because tellHolding takes the lock itself and calls the listener outside it.
    hold.unlock();
    tellHolding(holding);
}

bool ConsolePrinter::hasQueuedLines() const
{
    std::lock_guard hold(m_lock);
    return !m_lines.empty();
}

bool ConsolePrinter::holdsInput() const
{
    std::lock_guard hold(m_lock);
    return m_holding;
}

int ConsolePrinter::getError() const
{
    std::lock_guard hold(m_lock);
    return m_error;
}

ConsolePrinter::Counts ConsolePrinter::getCounts() const
{
    std::lock_guard hold(m_lock);
    return m_counts;
}

void ConsolePrinter::tellHolding(bool before)
{
    bool now = false;
    {
        std::lock_guard hold(m_lock);
        now = m_holding;
    }
    if (now != before && m_holdChanged)
        m_holdChanged(now);
}

void ConsolePrinter::queue(std::string&& text, bool change)
{
    // After a failed write nothing more is queued; change lines are still counted as left out,
    // status lines are not.
    if (m_error != 0) {
        m_counts.leftOut += change ? 1 : 0;
        return;
    }
    // The reader's clock starts when an empty queue begins to owe lines.
    if (m_lines.empty())
        m_reader.startOwing(m_now());
    m_queuedBytes += text.size();
    m_lines.push_back(Line{std::move(text), change});
    // Lines are dropped here only while the reader is already judged stalled; otherwise the queue
    // grows past the limit and holds the input instead.
    if (m_reader.stalled())
        dropOldest();
    updateHolding();
}

void ConsolePrinter::dropOldest()
{
    // A line the output has begun to take is finished, not cut.
    while (m_queuedBytes > m_queueLimit && m_lines.size() > 1) {
        // Example: limit 100, lines of 60, 50 and 40 bytes with 10 of the first written: 150 >
        // 100, so the 50-byte second line goes, leaving 100, and the loop stops.
        const auto oldest = m_frontWritten > 0 ? m_lines.begin() + 1 : m_lines.begin();
        m_queuedBytes -= oldest->text.size();
        m_counts.dropped += oldest->change ? 1 : 0;
        m_lines.erase(oldest);
    }
}

void ConsolePrinter::updateHolding()
{
    // With the 8 MiB limit, holding starts above 8 MiB and ends only at 4 MiB or below; in between
    // it keeps its value. A stalled reader never holds the input, since its lines are dropped
    // instead.
    if (m_reader.stalled() || m_queuedBytes <= m_queueLimit / 2)
        m_holding = false;
    else if (m_queuedBytes > m_queueLimit)
        m_holding = true;
}

bool ConsolePrinter::writeReady()
{
    std::unique_lock hold(m_lock);
    const bool holding = m_holding;
    // A timeout of 0 tries once without waiting; the reader is judged only when that left lines
    // queued and no error occurred.
    if (!write(0) && m_error == 0 && m_reader.check(!m_lines.empty(), m_now())) {
        dropOldest();
        updateHolding();
    }
    const bool written = m_error == 0;
    hold.unlock();
    tellHolding(holding);
    return written;
}

std::optional<ConsolePrinter::Clock::time_point> ConsolePrinter::stallDeadline() const
{
    std::lock_guard hold(m_lock);
    return m_holding ? m_reader.deadline(!m_lines.empty()) : std::nullopt;
}

bool ConsolePrinter::finish(int milliseconds)
{
    std::lock_guard hold(m_lock);
    // The write waits at most milliseconds; whatever remains is counted as left out and the queue
    // is emptied.
    write(milliseconds);
    for (const Line& line : m_lines)
        m_counts.leftOut += line.change ? 1 : 0;
    m_lines.clear();
    m_queuedBytes = 0;
    m_frontWritten = 0;
    return m_error == 0 && m_counts.leftOut == 0;
}

bool ConsolePrinter::write(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_error == 0 && !m_lines.empty()) {
        // ceil rounds a partial millisecond up so a small remainder is not cut to 0; past the
        // deadline it stays at 0.
        const int remaining = static_cast<int>(
            std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0));
        // Staging starts at the unwritten rest of the front line and adds whole lines while it is
        // under kWriteSize, so one batch may exceed it by one line.
        m_staging.assign(m_lines.front().text, m_frontWritten);
        for (auto line = m_lines.begin() + 1; line != m_lines.end() && m_staging.size() < kWriteSize; ++line)
            m_staging.append(line->text);
        const platform::StopSignals::Written written = m_output.writeOutput(m_staging, remaining);
        m_error = written.error;
        if (written.bytes > 0)
            m_reader.tookSome(m_now());
        std::size_t taken = written.bytes;
        // Example: lines of 10 and 20 bytes, 4 written, 15 taken: the 6 left finish the first
        // (printed), and the other 9 become m_frontWritten of the next.
        while (taken > 0) {
            Line& front = m_lines.front();
            const std::size_t left = front.text.size() - m_frontWritten;
            if (taken < left) {
                m_frontWritten += taken;
                break;
            }
            taken -= left;
            m_counts.printed += front.change ? 1 : 0;
            m_queuedBytes -= front.text.size();
            m_frontWritten = 0;
            m_lines.pop_front();
        }
        updateHolding();
        // A short write means the output is full for now; returning false lets writeReady judge
        // the reader instead of retrying.
        if (written.bytes < m_staging.size())
            return false;
    }
    return m_lines.empty();
}

}  // namespace s::app
