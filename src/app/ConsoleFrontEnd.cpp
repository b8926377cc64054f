#include "app/ConsoleFrontEnd.h"

#include "access/ExclusionScope.h"
#include "access/WatchSetup.h"
#include "app/CommandLine.h"
#include "app/ConsoleLanguage.h"
#include "app/ConsolePrinter.h"
#include "app/ConsoleText.h"
#include "app/WatchList.h"
#include "changelog/ChangeLog.h"
#include "changelog/KindCaptions.h"
#include "changelog/RefreshSchedule.h"
#include "counters/DiskFigureTexts.h"
#include "counters/DiskFigures.h"
#include "lang/TextIds.h"
#include "platform/ErrorCodes.h"
#include "platform/StopSignals.h"
#include "session/ChangeSession.h"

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

void printSummary(const fa::ChangeLog::Counts& counts, const fa::BatchCounts& batches,
                  const ConsolePrinter::Counts& lines, const WatchLossCounts& losses, std::uint64_t excluded,
                  int signal)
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
                 n(lines.leftOut), n(batches.merged), n(batches.directoryWrites), n(losses.overflows),
                 n(losses.rescans), n(losses.mostBlindDirectories), n(losses.unreadableDirectories),
                 n(losses.unreadDirectories), n(losses.leftAtStop), n(losses.droppedByHelper), n(excluded));
}

// Writes the lines the session's cycles queue as the reader makes room, until a stop signal or
// a failed write; the --stats line and the loss notices on the status line's schedule. While the
// printer's queue is full and its reader takes lines, the watches stop reading (the printer tells
// the session), so that the changes wait in the kernel rather than being dropped; the wait wakes
// up when the reader may have stalled, to let the changes flow (and the oldest lines go) again.
void writeUntilStopped(const CommandLine& line, const StatusCaptions& statusCaptions, file::session::ChangeSession& changes,
                       ConsolePrinter& printer, platform::StopSignals& signals)
{
    using Clock = fa::RefreshSchedule::Clock;
    const auto refreshStatus = [&] {
        if (line.stats)
            printer.addLine(statusLine(statusCaptions));
        changes.tellLosses();
    };
    const auto statusSpacing = std::chrono::milliseconds(fa::statusSpacingMilliseconds(line.period, false));
    Clock::time_point lastStatus = Clock::now();
    refreshStatus();
    for (;;) {
        if (!printer.writeReady())
            return;
        const Clock::time_point now = Clock::now();
        if (now >= lastStatus + statusSpacing) {
            refreshStatus();
            lastStatus = now;
            continue;
        }
        Clock::time_point wakeAt = lastStatus + statusSpacing;
        if (const auto stall = printer.stallDeadline())
            wakeAt = std::min(wakeAt, std::max(*stall, now));
        // Without a wake-up at the end of a cycle, the output is looked at a frame apart.
        if (!signals.canWake())
            wakeAt = std::min(wakeAt, now + fa::RefreshSchedule::kRealTimeSpacing);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
        bool outputReady = false;
        bool woken = false;
        if (signals.waitForOutput(static_cast<int>(left), printer.hasQueuedLines(), outputReady, woken) != 0)
            return;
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

    thread::PooledPtr<lang::Localizer> localizer = loadConsoleLanguage();
    if (!localizer)
        return 1;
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

    // Declared so that the session, whose cycles feed the log and the printer, goes first.
    ConsolePrinter printer(captions, signals, ConsolePrinter::kQueueLimit, line.format);
    fa::ChangeFilters filters(roots, line.kinds);
    filters.setText(line.filter);
    fa::ChangeLog log(filters, printer);
    log.setTakesEveryRecord(true);
    file::session::SessionSetup setup;
    setup.roots = roots;
    setup.runExclusions = line.exclusions;
    setup.notices = stderr;
    file::session::ChangeSession changes(std::move(setup));
    changes.subscribe(log);
    changes.setPeriod(line.period);
    printer.setHoldListener([&changes](bool held) { changes.holdReading(held); });

    const std::vector<fa::WatchOutcome> outcomes = changes.start();
    if (std::none_of(outcomes.begin(), outcomes.end(), [](const fa::WatchOutcome& outcome) { return outcome.error == 0; })) {
        std::fputs("ostrel: no directory could be watched\n", stderr);
        return 1;
    }
    writeUntilStopped(line, statusCaptions, changes, printer, signals);
    changes.holdReading(false);

    // Every watch delivers what the kernel had queued before it ends, and every notification
    // reaches the queue; the last cycle prints them, as far as the reader takes them in the time
    // left, and what the last reads lost is told.
    changes.stop();
    const bool printed = printer.finish(kTimeToFinishOutput);
    if (printer.getError() != 0)
        std::fprintf(stderr, "ostrel: cannot write the output: %s\n", std::strerror(printer.getError()));
    else if (!printed)
        std::fprintf(stderr,
                     "ostrel: the stop cut the output short: %llu lines the reader had not taken were left out\n",
                     static_cast<unsigned long long>(printer.getCounts().leftOut));
    printSummary(log.getCounts(), changes.getBatchCounts(), printer.getCounts(), changes.getLossCounts(),
                 changes.exclusions().excludedCount(), signals.getSignal());
    return printed ? 0 : 1;
}

}  // namespace s::app
