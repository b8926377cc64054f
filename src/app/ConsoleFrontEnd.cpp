#include "app/ConsoleFrontEnd.h"

#include "access/WatchSetup.h"
#include "app/CommandLine.h"
#include "app/ConsolePrinter.h"
#include "app/ConsoleText.h"
#include "app/LossNotices.h"
#include "app/WatchList.h"
#include "archive/Archive.h"
#include "changelog/ChangeLog.h"
#include "changelog/KindCaptions.h"
#include "changelog/PendingChanges.h"
#include "counters/DiskFigureTexts.h"
#include "counters/DiskFigures.h"
#include "lang/PackLoader.h"
#include "lang/TextIds.h"
#include "monitor/CDirectoryChangeWatcher.h"
#include "platform/ErrorCodes.h"
#include "platform/StopSignals.h"
#include "resources/ResourceIds.h"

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
                  const CDirectoryChangeWatcher::LossCounts& losses, int signal)
{
    if (signal != 0)
        std::fprintf(stderr, "ostrel: stopped by %s\n", platform::StopSignals::nameOf(signal));
    const auto n = [](std::uint64_t value) { return static_cast<unsigned long long>(value); };
    // Logged = printed + not printed for --kinds + dropped + left out.
    std::fprintf(stderr,
                 "ostrel: logged %llu, printed %llu, not printed for --kinds %llu, dropped for a stalled reader %llu, "
                 "left out at the end %llu; merged %llu, dropped as directory writes %llu; lost by overflow %llu "
                 "(rescans %llu), blind directories %llu, unreadable directories %llu, unread directories %llu, left unread "
                 "at the stop %llu, dropped by ostrel-watcher %llu\n",
                 n(counts.logged), n(lines.printed), n(counts.logged - counts.shown), n(lines.dropped),
                 n(lines.leftOut), n(counts.batches.merged), n(counts.batches.directoryWrites), n(losses.overflows),
                 n(losses.rescans), n(losses.mostBlindDirectories), n(losses.unreadableDirectories),
                 n(losses.unreadDirectories), n(losses.leftAtStop), n(losses.droppedByHelper));
}

// Refresh cycles until a stop signal or a failed write. Between cycles the output is written as
// the reader makes room.
void runCycles(const CommandLine& line, const StatusCaptions& statusCaptions, fa::ChangeLog& log,
               ConsolePrinter& printer, const CDirectoryChangeWatcher& watcher, LossNotices& losses,
               platform::StopSignals& signals)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(line.period == 1 ? 100 : line.period);
    for (;;) {
        const auto next = Clock::now() + period;
        log.runCycle();
        if (line.stats)
            printer.addLine(statusLine(statusCaptions));
        if (!printer.writeReady())
            return;
        losses.report(watcher);
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            if (left <= 0)
                break;
            bool outputReady = false;
            if (signals.waitForOutput(static_cast<int>(left), printer.hasQueuedLines(), outputReady) != 0)
                return;
            if (outputReady && !printer.writeReady())
                return;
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
    const fa::KindCaptions captions(localizer->getText(text::kChangeCreated), localizer->getText(text::kChangeDeleted),
                                    localizer->getText(text::kChangeRenamed));
    const StatusCaptions statusCaptions{localizer->getText(text::kStatusDiskBusy), localizer->getText(text::kStatusRead),
                                        localizer->getText(text::kStatusWrite)};

    const std::vector<std::string> roots = rootsToWatch(line.watch, stderr);
    if (roots.empty()) {
        std::fputs("ostrel: there is nothing to watch (no fixed drive was found)\n", stderr);
        return 1;
    }

    // Declared so that the watcher, whose handlers fill the queue, goes first.
    fa::PendingChanges pending;
    fa::ChangeFilters filters(roots, line.kinds);
    ConsolePrinter printer(captions, signals);
    fa::ChangeLog log(pending, filters, printer);
    CDirectoryChangeWatcher watcher;
    LossNotices losses(roots, stderr);

    if (fa::reportWatches(fa::watchRoots(watcher, roots, pending), stderr) == 0) {
        std::fputs("ostrel: no directory could be watched\n", stderr);
        return 1;
    }
    runCycles(line, statusCaptions, log, printer, watcher, losses, signals);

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
    printSummary(log.getCounts(), printer.getCounts(), watcher.getLossCounts(), signals.getSignal());
    return printed ? 0 : 1;
}

}  // namespace s::app
