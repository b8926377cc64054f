/*
 * Implements the history commands. runHistory opens the history database for reading, builds a
 * query from the command line and streams each selected change of each row to standard output as
 * TSV or JSON, in chunks of about 64 KiB. runClearHistory opens the file for recording and clears
 * it inside a writer session. Both take the file from --history-file or the default path and
 * report failures on standard error, with names escaped.
 */
#include "app/HistoryCommand.h"

#include "app/CommandLine.h"
#include "app/ConsoleJson.h"
#include "app/ConsoleLanguage.h"
#include "app/ConsoleText.h"
#include "app/WatchList.h"
#include "changelog/KindCaptions.h"
#include "history/Database.h"
#include "history/HistoryFile.h"
#include "history/HistoryQuery.h"
#include "history/HistoryReader.h"
#include "history/HistoryWriter.h"
#include "platform/FileStatus.h"
#include "platform/ProcessLock.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

namespace s::app {

namespace {

namespace fa = file::gui::dialogs::fileaccess;

// Output is written in pieces of about this size.
constexpr std::size_t kOutputChunk = 64 * 1024;

std::string historyPath(const CommandLine& line)
{
    // An empty result is read by both callers as having no home folder.
    return line.historyFile.empty() ? history::HistoryFile::defaultPath() : line.historyFile;
}

bool writeOut(std::string& out)
{
    // An empty buffer counts as written; the buffer is cleared even when the write fails.
    const bool written = out.empty() || std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    out.clear();
    return written;
}

}  // namespace

int runHistory(const CommandLine& line)
{
    // Adopts the environment's locale for everything formatted after this.
    std::setlocale(LC_ALL, "");
    const std::string path = historyPath(line);
    if (path.empty()) {
        std::fputs("ostrel: there is no home folder, so no history to read (give one with --history-file)\n", stderr);
        return 2;
    }
    history::Database db;
    std::string message;
    // An unreadable file gives 1; a missing file, one that is not a history, or one in a newer
    // format gives 2.
    switch (history::HistoryFile::openForReading(path, db, message)) {
    case history::HistoryFile::ReadState::Readable:
        break;
    case history::HistoryFile::ReadState::Failed:
        std::fprintf(stderr, "ostrel: %s\n", escaped(message).c_str());
        return 1;
    case history::HistoryFile::ReadState::Missing:
    case history::HistoryFile::ReadState::NotHistory:
    case history::HistoryFile::ReadState::Newer:
        std::fprintf(stderr, "ostrel: %s\n", escaped(message).c_str());
        return 2;
    }

    // The language is loaded only once the file is open, so a history that cannot be opened is
    // reported without the pack.
    thread::PooledPtr<lang::Localizer> localizer = loadConsoleLanguage();
    if (!localizer)
        return 1;
    const fa::KindCaptions captions(*localizer);

    history::HistoryQuery query;
    query.since = line.since;
    query.until = line.until;
    query.afterId = line.afterId;
    query.roots = watchListOf(line.watch, nullptr);
    query.kinds = line.kinds;
    query.filter = line.filter;
    query.exclusions = fa::ExclusionSet(line.exclusions);
    query.programs = line.programs;
    query.limit = line.limit;

    history::HistoryReader reader(db);
    JsonLines json;
    std::string out;
    bool outputFailed = false;
    const int result = reader.run(query, [&](const history::HistoryRow& row) {
        // Each row holds row.count changes, each flagged in row.selected; only the flagged ones
        // are printed.
        for (int half = 0; half < row.count; ++half) {
            if (!row.selected[static_cast<std::size_t>(half)])
                continue;
            const fa::Change& change = *row.changes[static_cast<std::size_t>(half)];
            if (line.format == CommandLine::Format::Json)
                json.append(out, change, row.id);
            else
                appendChangeLine(out, change, captions);
        }
        // A failed chunk sets outputFailed and the callback returns false.
        if (out.size() >= kOutputChunk && !writeOut(out)) {
            outputFailed = true;
            return false;
        }
        return true;
    });
    // JSON may still hold a pending line; flushing appends it before the final write.
    json.flush(out);
    if (!outputFailed)
        outputFailed = !writeOut(out) || std::fflush(stdout) != 0;
    // An output failure is reported before any read error, with the errno left by the failed
    // write.
    if (outputFailed) {
        std::fprintf(stderr, "ostrel: cannot write the output: %s\n", std::strerror(errno));
        return 1;
    }
    if (!history::succeeded(result)) {
        std::fprintf(stderr, "ostrel: cannot read the history %s: %s\n", escaped(path).c_str(),
                     escaped(reader.errorText()).c_str());
        // Damage in the file gives 2, like an unreadable format; other read errors give 1.
        return history::isDamage(result) ? 2 : 1;
    }
    return 0;
}

int runClearHistory(const CommandLine& line)
{
    const std::string path = historyPath(line);
    if (path.empty()) {
        std::fputs("ostrel: there is no home folder, so no history to clear\n", stderr);
        return 1;
    }
    // A missing file is not an error: there is nothing to clear, the status is 0, and the file is
    // not opened.
    if (platform::linkStatus(path).result == platform::LinkStatus::Result::Missing) {
        std::fprintf(stderr, "ostrel: there is no history at %s: nothing to clear\n", escaped(path).c_str());
        return 0;
    }
    history::HistoryFile file;
    history::HistoryFile::Report report = file.openForRecording(path);
    for (const std::string& notice : report.notices)
        std::fprintf(stderr, "ostrel: %s\n", escaped(notice).c_str());
    // Another process recording into the file keeps it; the user is told to clear it there or end
    // that process.
    if (report.outcome == history::HistoryFile::Outcome::HeldByOther) {
        std::fprintf(stderr, "ostrel: %s: clear it there, or end that process first\n", escaped(report.message).c_str());
        return 1;
    }
    if (report.outcome != history::HistoryFile::Outcome::Opened) {
        std::fprintf(stderr, "ostrel: %s\n", escaped(report.message).c_str());
        return 1;
    }
    history::HistoryWriter writer(file.database());
    int uncleanPid = 0;
    // clear runs only inside a begun session; end runs whether or not clear succeeded, and its
    // result counts only when the earlier steps succeeded, so the first failure is the one
    // reported.
    int result = writer.begin(platform::currentProcessId(), uncleanPid);
    if (history::succeeded(result))
        result = writer.clear();
    const int ended = writer.end();
    if (history::succeeded(result))
        result = ended;
    if (!history::succeeded(result)) {
        std::fprintf(stderr, "ostrel: cannot clear the history %s: %s\n", escaped(path).c_str(),
                     escaped(file.database().errorText()).c_str());
        return 1;
    }
    // Success is also told on standard error, leaving standard output empty.
    std::fprintf(stderr, "ostrel: the history %s is cleared\n", escaped(path).c_str());
    return 0;
}

}  // namespace s::app
