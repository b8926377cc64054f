#include "app/ConsoleFrontEnd.h"

#include "access/ExclusionScope.h"
#include "access/WatchSetup.h"
#include "app/CommandLine.h"
#include "app/ConsolePrinter.h"
#include "app/ConsoleText.h"
#include "app/LossNotices.h"
#include "app/WatchList.h"
#include "archive/Archive.h"
#include "changelog/ChangeLog.h"
#include "changelog/Exclusions.h"
#include "changelog/KindCaptions.h"
#include "changelog/PendingChanges.h"
#include "changelog/RefreshSchedule.h"
#include "counters/DiskFigureTexts.h"
#include "counters/DiskFigures.h"
#include "lang/PackLoader.h"
#include "lang/TextIds.h"
#include "monitor/CDirectoryChangeWatcher.h"
#include "platform/ErrorCodes.h"
#include "platform/StopSignals.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>

namespace s::app {

namespace {

namespace fa = file::gui::dialogs::fileaccess;
namespace text = lang::text;

// How long the output may take, after a stop, to take what is still to be printed.
constexpr int kTimeToFinishOutput = 1000;

struct StatusCaptions {
    std::string diskBusy;
    std::string read;
    std::string write;
};

// The status line's three figures, asked for in its order: busy, read, write.
std::string statusLine(const StatusCaptions& captions)
{
    std::int64_t busy = 0;
    std::int64_t read = 0;
    std::int64_t write = 0;
    system::counter::getDiskBusyPercent(busy);
    system::counter::getDiskReadBytesPerSec(read);
    system::counter::getDiskWriteBytesPerSec(write);
    std::string line = escaped(system::counter::diskBusyText(captions.diskBusy, busy));
    line += '\t';
    line += escaped(captions.read);
    line += ' ';
    line += system::counter::rateLabelText(read);
    line += '\t';
    line += escaped(captions.write);
    line += ' ';
    line += system::counter::rateLabelText(write);
    return line;
}

void printSummary(const fa::ChangeLog::Counts& counts, const ConsolePrinter::Counts& lines,
                  const CDirectoryChangeWatcher::LossCounts& losses, std::uint64_t excluded, int signal)
{
    if (signal != 0)
        std::fprintf(stderr, "ostrel: stopped by %s\n", platform::StopSignals::nameOf(signal));
    const auto n = [](std::uint64_t value) { return static_cast<unsigned long long>(value); };
    // Logged = printed + not printed for --kinds and --filter + dropped + left out. Excluded
    // changes never reach the log.
    std::fprintf(stderr,
                 "ostrel: logged %llu, printed %llu, not printed for --kinds and --filter %llu, dropped for a stalled "
                 "reader %llu, "
                 "left out at the end %llu; merged %llu, dropped as directory writes %llu; lost by overflow %llu "
                 "(rescans %llu), blind directories %llu, unreadable directories %llu, unread directories %llu, left "
                 "unread at the stop %llu, dropped by ostrel-watcher %llu; excluded %llu\n",
                 n(counts.logged), n(lines.printed), n(counts.logged - counts.shown), n(lines.dropped),
                 n(lines.leftOut), n(counts.batches.merged), n(counts.batches.directoryWrites), n(losses.overflows),
                 n(losses.rescans), n(losses.mostBlindDirectories), n(losses.unreadableDirectories),
                 n(losses.unreadDirectories), n(losses.leftAtStop), n(losses.droppedByHelper), n(excluded));
}

// Refresh cycles until a stop signal or a failed write, on the refresh schedule: a cycle when
// records arrived (the pending queue's signal wakes the wait) and the spacing allows, the --stats
// line and the loss notices on the status line's schedule. Between cycles the output is written
// as the reader makes room. While the printer's queue is full and its reader takes lines, the
// watches stop reading, so that the changes wait in the kernel rather than being dropped; the
// wait wakes up when the reader may have stalled, to let the changes flow (and the oldest lines
// go) again.
void runCycles(const CommandLine& line, const StatusCaptions& statusCaptions, fa::PendingChanges& pending,
               fa::ChangeLog& log, ConsolePrinter& printer, CDirectoryChangeWatcher& watcher,
               LossNotices& losses, platform::StopSignals& signals)
{
    using Clock = fa::RefreshSchedule::Clock;
    const auto refreshStatus = [&] {
        if (line.stats)
            printer.addLine(statusLine(statusCaptions));
        losses.report(watcher);
    };
    const Clock::time_point start = Clock::now();
    log.runCycle();
    fa::RefreshSchedule schedule(start);
    schedule.cycleRan(start, Clock::now());
    refreshStatus();
    // Without a wake-up for arrivals, a cycle runs at each spacing.
    for (bool waiting = false;;) {
        if (!printer.writeReady())
            return;
        watcher.holdReading(printer.holdsInput());
        waiting = !pending.armArrivalSignal() || waiting || !signals.canWake();
        const Clock::time_point until = schedule.wakeAt(line.period, false, waiting);
        for (;;) {
            const auto now = Clock::now();
            auto wakeAt = until;
            if (const auto stall = printer.stallDeadline())
                wakeAt = std::min(wakeAt, std::max(*stall, now));
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
            if (wakeAt == until && left <= 0)
                break;
            bool outputReady = false;
            bool woken = false;
            if (signals.waitForOutput(static_cast<int>(left), printer.hasQueuedLines(), outputReady, woken) != 0)
                return;
            if (!printer.writeReady())
                return;
            watcher.holdReading(printer.holdsInput());
            if (woken && !waiting) {
                waiting = true;
                break;
            }
        }
        Clock::time_point now = Clock::now();
        if (waiting && now >= schedule.nextCycle(line.period, false)) {
            log.runCycle();
            schedule.cycleRan(now, Clock::now());
            waiting = false;
            if (fa::RefreshSchedule::cycleRefreshesStatus(line.period)) {
                refreshStatus();
                schedule.statusRefreshed(now);
            }
            now = Clock::now();
        }
        if (now >= schedule.nextStatus(line.period, false)) {
            refreshStatus();
            schedule.statusRefreshed(now);
        }
    }
}

}  // namespace

int runConsole(const CommandLine& line)
{
    // Before any thread starts, so that every thread inherits the blocked set.
    platform::StopSignals signals;
    if (!signals.isReady()) {
        std::fputs("ostrel: cannot take over the stop signals\n", stderr);
        return 1;
    }
    std::setlocale(LC_ALL, "");

    archive::dll::win::Archive archive;
    const bool hasResources = archive.openExecutable();
    thread::PooledPtr<lang::Localizer> localizer(
        hasResources ? lang::loadLanguagePack(archive, resources::kPackType, resources::kPackId) : nullptr);
    if (!localizer || localizer->getLanguageCount() == 0) {
        std::fputs("ostrel: the program's language pack is missing or damaged\n", stderr);
        return 1;
    }
    const fa::KindCaptions captions(*localizer);
    const StatusCaptions statusCaptions{localizer->getText(text::kStatusDiskBusy), localizer->getText(text::kStatusRead),
                                        localizer->getText(text::kStatusWrite)};

    const std::vector<std::string> roots = rootsToWatch(line.watch, stderr);
    if (roots.empty()) {
        std::fputs("ostrel: there is nothing to watch (no fixed drive was found)\n", stderr);
        return 1;
    }
    if (std::string error; !checkExclusionScope(line, roots, error)) {
        std::fprintf(stderr, "ostrel: %s\n", error.c_str());
        return 2;
    }

    // Declared so that the watcher, whose handlers fill the queue, goes first.
    fa::PendingChanges pending;
    fa::ChangeFilters filters(roots, line.kinds);
    filters.setText(line.filter);
    fa::Exclusions exclusions;
    exclusions.set(line.exclusions);
    ConsolePrinter printer(captions, signals, ConsolePrinter::kQueueLimit, line.format);
    fa::ChangeLog log(pending, filters, printer);
    CDirectoryChangeWatcher watcher;
    LossNotices losses(roots, stderr);

    // Before the watches: from their start, every arrival ends the wait between cycles.
    pending.setArrivalSignal([&signals] { signals.wake(); });
    if (fa::reportWatches(fa::watchRoots(watcher, roots, pending, nullptr, &exclusions), stderr) == 0) {
        std::fputs("ostrel: no directory could be watched\n", stderr);
        return 1;
    }
    fa::reportExclusions(line.exclusions, stderr);
    runCycles(line, statusCaptions, pending, log, printer, watcher, losses, signals);
    watcher.holdReading(false);

    // Every watch delivers what the kernel had queued before it ends, and every notification
    // reaches the queue; the last cycle prints them, as far as the reader takes them in the time
    // left.
    watcher.removeAllWatches();
    log.runCycle();
    losses.report(watcher);
    const bool printed = printer.finish(kTimeToFinishOutput);
    if (printer.getError() != 0)
        std::fprintf(stderr, "ostrel: cannot write the output: %s\n", std::strerror(printer.getError()));
    else if (!printed)
        std::fprintf(stderr,
                     "ostrel: the stop cut the output short: %llu lines the reader had not taken were left out\n",
                     static_cast<unsigned long long>(printer.getCounts().leftOut));
    printSummary(log.getCounts(), printer.getCounts(), watcher.getLossCounts(), exclusions.excludedCount(),
                 signals.getSignal());
    return printed ? 0 : 1;
}

}  // namespace s::app
