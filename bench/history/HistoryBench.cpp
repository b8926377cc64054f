// The recorded history's figures, as `name value unit` lines:
//   sizes:     bytes_per_change (database with its indexes, over changes recorded) for the
//              monitoring workload's paths and for a realistic mix, beside jsonl_bytes_per_change
//              (the same changes as the console's JSON lines) and their ratio; the recorder's CPU
//              per change
//   queries:   over --changes generated changes (a realistic mix over 30 days) recorded through the
//              real recorder: p50 and p95 of query_prefix_range (the newest 1,000 under a folder in a
//              day), query_process_day (the first 1,000 of one program in a day), query_word (the
//              first 1,000 with a filter-box word, over the whole file), query_counts_week (changes
//              per kind per hour over a week), each beside grep or jq over the same changes as JSON
//              lines (medians) and the ratio
//   retention: retention_step_ms_p95 (the longest pauses expiry steps cause the recorder) and
//              file_over_bound (percent over the bound after recording twice what it holds)
//   rss:       the memory recording adds at 10,000 changes a second, and its growth over the
//              second half of the run
// Usage: ostrel_history_bench [--only sizes|queries|retention|rss] [--changes N] [--runs R]
//                             [--bound MIB] [--rss-seconds S] [--dir DIR] [--compare 0|1]
// --dir keeps the generated history and JSON lines there and uses them again in later runs;
// --compare 0 leaves out grep and jq (a quick look at the history's own figures).
#include "RealisticChanges.h"

#include "../monitor/Workload.h"
#include "../support/Statistics.h"

#include "app/ConsoleJson.h"
#include "changelog/Change.h"
#include "changelog/MakeChange.h"
#include "foundation/IPoolable.h"
#include "history/Database.h"
#include "history/HistoryFile.h"
#include "history/HistoryQuery.h"
#include "history/HistoryReader.h"
#include "history/HistoryRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so that grep, jq and the other tools get this process's environment.
extern char** environ;

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using Clock = std::chrono::steady_clock;
using s::history::HistoryRecorder;

// 2026-11-01T00:00:00Z: the generated month starts there.
constexpr std::int64_t kMonthStart = 1793491200000;
// Milliseconds per day: 24 × 3600 × 1000 = 86,400,000. The generated mixes span 30 of these after
// kMonthStart.
constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

// Defaults for the flags that main parses. changes sets the size of the query history, runs sets
// the number of samples per query, boundMiB sets the retention bound, and rssSeconds sets the
// length of the memory run.
struct Options {
    std::string only;
    std::uint64_t changes = 10000000;
    int runs = 20;
    std::int64_t boundMiB = 256;
    int rssSeconds = 600;
    std::string dir;
    bool compare = true;
};

// stdout is flushed after every figure, so lines appear as soon as they are measured even when the
// output is piped and a later phase runs for a long time.
void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// User plus system CPU time of the whole process, across all threads, in seconds. The seconds and
// the microseconds are summed separately, so 0.6 s + 0.7 s of microsecond parts adds 1.3 s.
double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Takes the values by copy, so sorting leaves the caller's order alone. The index is rounded: with
// 20 values, 0.95 gives 18.05 + 0.5, which truncates to index 18, and 0.5 gives index 10. A
// fraction of 1.0 gives the largest value, and an empty vector gives 0.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// A missing or unreadable file counts as 0 bytes, so an absent -wal file adds nothing to a size.
std::int64_t fileBytes(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// The log's records of a cycle, made from generated changes and appended at once.
class Cycle {
public:
    void add(std::int64_t time, fa::ChangeKind kind, const std::string& path, std::int64_t size, bool directory,
             const s::platform::ProcessRef& process)
    {
        s::thread::PooledPtr<fa::Change> change(s::thread::take<fa::Change>());
        change->setTime(time);
        change->setKind(kind);
        fa::setSplitPath(*change, path);
        change->setSize(size);
        change->setDirectory(directory);
        change->setProcess(process);
        m_changes.push_back(std::move(change));
        m_pointers.push_back(m_changes.back().get());
    }
    void add(const bench::GeneratedChange& change)
    {
        // A generated rename becomes two records with the same time: RenamedFrom with size -1,
        // then RenamedTo with the size. Neither record is ever a directory. One add can therefore
        // push a cycle to 1001 records.
        if (change.kind == fa::ChangeKind::RenamedFrom) {
            add(change.time, fa::ChangeKind::RenamedFrom, change.path, -1, false, change.process);
            add(change.time, fa::ChangeKind::RenamedTo, change.to, change.size, false, change.process);
            return;
        }
        add(change.time, change.kind, change.path, change.size, change.directory, change.process);
    }
    std::size_t size() const { return m_pointers.size(); }
    std::span<fa::Change* const> all() const { return m_pointers; }
    void clear()
    {
        m_changes.clear();
        m_pointers.clear();
    }

private:
    std::vector<s::thread::PooledPtr<fa::Change>> m_changes;
    std::vector<fa::Change*> m_pointers;
};

// Where a run's JSON lines go, as the console writes them.
class JsonFile {
public:
    // Truncates any earlier file at the path, so a rerun never appends to old lines.
    explicit JsonFile(const std::string& path) : m_out(path, std::ios::binary | std::ios::trunc) {}
    // Lines are formatted into m_text and written to disk once the buffer passes 1 MiB (1 << 20 =
    // 1,048,576 bytes), so memory stays bounded on multi-million-change runs.
    void add(std::span<fa::Change* const> changes)
    {
        for (const fa::Change* change : changes)
            m_json.append(m_text, *change);
        if (m_text.size() > (1 << 20))
            write();
    }
    // JsonLines is flushed into the buffer before the last write, so its pending text is counted.
    // The return value is the total number of bytes written, which callers use as the JSON size.
    std::uint64_t finish()
    {
        m_json.flush(m_text);
        write();
        m_out.close();
        return m_bytes;
    }

private:
    void write()
    {
        m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        m_bytes += m_text.size();
        m_text.clear();
    }

    std::ofstream m_out;
    s::app::JsonLines m_json;
    std::string m_text;
    std::uint64_t m_bytes = 0;
};

// The size bound is set to 64 GiB (64 << 30), so no size-based expiry happens in the sizes,
// queries or rss runs. runRetention overrides it. Notices go to stderr with a prefix.
HistoryRecorder::Options recorderOptions(const std::string& path)
{
    HistoryRecorder::Options options;
    options.path = path;
    // Whatever the generated times, nothing expires for age during a run.
    options.retention.maxAgeMs = 0;
    options.retention.maxBytes = std::int64_t{64} << 30;
    options.notice = [](const std::string& text) { std::fprintf(stderr, "history: %s\n", text.c_str()); };
    return options;
}

// Removes the database and its -wal, -shm and .lock files, so every recording starts from an empty
// history.
void removeHistory(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", ".lock"})
        std::filesystem::remove(path + suffix);
}

// databaseBytes is the main file plus its -wal file. changes is the count the recorder reports,
// not the count that was handed to it.
struct SizeFigures {
    double databaseBytes = 0;
    double jsonBytes = 0;
    std::uint64_t changes = 0;
};

// The bench/monitor workload's changes (its paths, kinds and counts, one program), recorded.
SizeFigures recordWorkload(const std::string& folder)
{
    // Removed first, so the figures describe this run's recording alone.
    const std::string path = folder + "/workload.sqlite";
    removeHistory(path);
    HistoryRecorder recorder(recorderOptions(path));
    recorder.start();
    JsonFile json(folder + "/workload.jsonl");
    // The same process record is attached to every change, matching the workload's single program.
    auto* info = new s::platform::ProcessInfo();
    info->state = s::platform::ProcessState::Known;
    info->pid = 48213;
    info->name = "ostrel_monitor_";
    info->exe = "/home/ann/src/ostrel/build/release/bench/monitor/ostrel_monitor_bench";
    info->user = "root";
    const s::platform::ProcessRef process = s::platform::ProcessRef::adopt(info);
    bench::WorkloadShape shape;
    // About 352,500 operations, the burst the console is measured on.
    shape.creates = 240000;
    Cycle cycle;
    // Time starts at kMonthStart and advances 1 ms per workload step, so both halves of a rename
    // share a timestamp.
    std::int64_t time = kMonthStart;
    bench::forEachWorkloadStep("/tmp/ostrel-bench-k2Qx7a/mnt", shape, [&](const bench::WorkloadStep& step) {
        using Kind = bench::WorkloadStep::Kind;
        ++time;
        switch (step.kind) {
        case Kind::MakeDirectory:
            cycle.add(time, fa::ChangeKind::Created, step.path, -1, true, process);
            break;
        case Kind::Create:
            cycle.add(time, fa::ChangeKind::Created, step.path, -1, false, process);
            break;
        case Kind::Append:
            cycle.add(time, fa::ChangeKind::Written, step.path, 100, false, process);
            break;
        case Kind::Rename:
            cycle.add(time, fa::ChangeKind::RenamedFrom, step.path, -1, false, process);
            cycle.add(time, fa::ChangeKind::RenamedTo, step.to, 0, false, process);
            break;
        case Kind::Unlink:
            cycle.add(time, fa::ChangeKind::Deleted, step.path, -1, false, process);
            break;
        case Kind::RemoveDirectory:
            cycle.add(time, fa::ChangeKind::Deleted, step.path, -1, true, process);
            break;
        }
        // Records go to the recorder and the JSON file in cycles of at least 1000. The partial
        // cycle left over is appended after the walk.
        if (cycle.size() >= 1000) {
            recorder.append(cycle.all());
            json.add(cycle.all());
            cycle.clear();
        }
        return true;
    });
    recorder.append(cycle.all());
    json.add(cycle.all());
    // The recorder is stopped before the files are measured, so the sizes reflect everything it
    // wrote.
    recorder.stop();
    return {static_cast<double>(fileBytes(path) + fileBytes(path + "-wal")), static_cast<double>(json.finish()),
            recorder.status().recorded};
}

// count changes of the realistic mix, recorded into path (and written as JSON lines to jsonPath
// when one is given). cpu is the process's CPU time it took.
SizeFigures recordMix(const std::string& path, const std::string& jsonPath, std::uint64_t count, double* cpu = nullptr)
{
    removeHistory(path);
    HistoryRecorder recorder(recorderOptions(path));
    recorder.start();
    // With an empty jsonPath no JSON file is made, and every JSON step below is skipped.
    std::unique_ptr<JsonFile> json = jsonPath.empty() ? nullptr : std::make_unique<JsonFile>(jsonPath);
    // Seed 7 and the 30-day window are shared with generateOnly and with the name lists in
    // runQueries, so all of them see the same generated mix.
    bench::RealisticChanges mix(7, kMonthStart, 30 * kDayMs, count);
    bench::GeneratedChange change;
    Cycle cycle;
    // The CPU span covers generation, building the cycles, the recorder's threads and the JSON
    // formatting when a JSON file is given.
    const double begun = cpuSeconds();
    // cycles starts at 1, so the first flush comes after 63 full cycles (about 63,000 changes) and
    // later ones every 64.
    for (std::uint64_t cycles = 1; mix.next(change);) {
        cycle.add(change);
        if (cycle.size() >= 1000) {
            recorder.append(cycle.all());
            if (json)
                json->add(cycle.all());
            cycle.clear();
            // Now and then the writing is waited for, so that a busy machine never has the
            // recorder fall behind by more than its queue holds (which it would count as lost).
            if (++cycles % 64 == 0)
                recorder.flush();
        }
    }
    recorder.append(cycle.all());
    if (json)
        json->add(cycle.all());
    recorder.stop();
    // CPU is read before the JSON file is finished, so the last JSON write is left out of the
    // figure.
    if (cpu != nullptr)
        *cpu = cpuSeconds() - begun;
    SizeFigures figures{static_cast<double>(fileBytes(path) + fileBytes(path + "-wal")), 0, recorder.status().recorded};
    if (json)
        figures.jsonBytes = static_cast<double>(json->finish());
    return figures;
}

// The same generation and cycles without a recorder: what recording adds is the difference.
double generateOnly(std::uint64_t count)
{
    // Same seed, window and count as recordMix, so subtracting this from recordMix's CPU leaves
    // roughly what the recorder costs.
    bench::RealisticChanges mix(7, kMonthStart, 30 * kDayMs, count);
    bench::GeneratedChange change;
    Cycle cycle;
    const double begun = cpuSeconds();
    while (mix.next(change)) {
        cycle.add(change);
        if (cycle.size() >= 1000)
            cycle.clear();
    }
    return cpuSeconds() - begun;
}

void runSizes(const Options& options, const std::string& folder)
{
    const SizeFigures workload = recordWorkload(folder);
    const double workloadBytes = workload.databaseBytes / static_cast<double>(workload.changes);
    const double workloadJson = workload.jsonBytes / static_cast<double>(workload.changes);
    print("bytes_per_change_workload", workloadBytes, "B");
    print("jsonl_bytes_per_change_workload", workloadJson, "B");
    print("jsonl_over_database_workload", workloadJson / workloadBytes, "x");

    // Capped at 2,000,000 changes. The default of 10,000,000 therefore records 2,000,000 here.
    const std::uint64_t count = std::min<std::uint64_t>(options.changes, 2000000);
    double recordCpu = 0;
    const SizeFigures mix = recordMix(folder + "/mix.sqlite", folder + "/mix.jsonl", count, &recordCpu);
    const double mixBytes = mix.databaseBytes / static_cast<double>(mix.changes);
    const double mixJson = mix.jsonBytes / static_cast<double>(mix.changes);
    print("bytes_per_change_mix", mixBytes, "B");
    print("jsonl_bytes_per_change_mix", mixJson, "B");
    print("jsonl_over_database_mix", mixJson / mixBytes, "x");

    // Without the JSON lines: the recorder's own CPU per change over the generator's.
    std::vector<double> perChange;
    // Three runs without JSON. Each run subtracts a fresh generate-only time and divides by the
    // recorded count, in microseconds. For example, 30 s minus 10 s over 2,000,000 changes gives
    // 10 µs.
    for (int run = 0; run < 3; ++run) {
        double cpu = 0;
        const SizeFigures again = recordMix(folder + "/cpu.sqlite", {}, count, &cpu);
        perChange.push_back((cpu - generateOnly(count)) / static_cast<double>(again.changes) * 1e6);
    }
    print("recorder_cpu_per_change", bench::median(perChange), "us");
    removeHistory(folder + "/cpu.sqlite");
}

// A pipeline of programs (no shell): the first reads input, the last writes to /dev/null; the
// lines that reached the end, and the time it took.
double runPipeline(const std::vector<std::vector<std::string>>& commands, std::uint64_t& lines)
{
    // Each command's stdout feeds the next command's stdin. The last command writes into the
    // counted pipe that this process reads. The timing covers spawning, running, reading and
    // waiting for every child.
    const auto begun = Clock::now();
    std::vector<pid_t> children;
    int input = -1;
    int counted[2] = {-1, -1};
    // O_CLOEXEC keeps pipe ends from leaking into children. The dup2 file actions give each child
    // its own stdin and stdout copies, which survive exec.
    if (::pipe2(counted, O_CLOEXEC) != 0)
        return 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        int link[2] = {-1, -1};
        const bool last = i + 1 == commands.size();
        if (!last && ::pipe2(link, O_CLOEXEC) != 0)
            return 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&actions, input, 0);
        posix_spawn_file_actions_adddup2(&actions, last ? counted[1] : link[1], 1);
        // Copied because argv needs mutable char pointers, and commands is const.
        std::vector<std::string> words = commands[i];
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // A command that fails to spawn is left out of children, and the remaining commands still
        // run.
        if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            children.push_back(child);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its copy of the previous read end once the child has its own, so
        // end-of-file travels down the chain.
        if (input >= 0)
            ::close(input);
        if (!last) {
            ::close(link[1]);
            input = link[0];
        }
    }
    ::close(counted[1]);
    lines = 0;
    char buffer[65536];
    // Newlines are counted across 64 KiB reads, so lines gets the number of lines that reached the
    // end.
    for (ssize_t got; (got = ::read(counted[0], buffer, sizeof buffer)) > 0;)
        lines += static_cast<std::uint64_t>(std::count(buffer, buffer + got, '\n'));
    ::close(counted[0]);
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
}

std::string isoDay(std::int64_t ms)
{
    // The first ten characters of the ISO time are the calendar date. The grep pipelines match it
    // against the "time" field.
    return s::app::isoTime(ms).substr(0, 10);
}

struct QueryFigures {
    std::vector<double> ours;
    // The same queries' CPU time: on a busy machine, nearer what they take on an idle one.
    std::vector<double> oursCpu;
    std::vector<double> theirs;
};

// CPU time of the calling thread only, in milliseconds. The recorder's or other threads' work does
// not inflate a query's figure.
double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Prints p50 and p95 of wall time and of CPU time. When comparisons ran, it also prints their
// median and its ratio to our p50, or 0 if the p50 is 0.
void printQuery(const char* name, const QueryFigures& figures)
{
    const std::string base = name;
    const double p50 = percentile(figures.ours, 0.5);
    print((base + "_p50").c_str(), p50, "ms");
    print((base + "_p95").c_str(), percentile(figures.ours, 0.95), "ms");
    print((base + "_cpu_p50").c_str(), percentile(figures.oursCpu, 0.5), "ms");
    print((base + "_cpu_p95").c_str(), percentile(figures.oursCpu, 0.95), "ms");
    if (figures.theirs.empty())
        return;
    const double theirs = bench::median(figures.theirs);
    print((base + "_grep_jq").c_str(), theirs, "ms");
    print((base + "_grep_jq_over_history").c_str(), p50 > 0 ? theirs / p50 : 0, "x");
}

void runQueries(const Options& options, const std::string& folder)
{
    // The file names include the change count, so histories of different sizes in a kept --dir
    // don't mix.
    const std::string path = folder + "/history-" + std::to_string(options.changes) + ".sqlite";
    const std::string jsonPath = folder + "/history-" + std::to_string(options.changes) + ".jsonl";
    // The .complete marker is written only after a full recording. An interrupted generation is
    // therefore redone, and a finished one is reused.
    const std::string done = path + ".complete";
    if (!std::filesystem::exists(done)) {
        const auto begun = Clock::now();
        const SizeFigures made = recordMix(path, jsonPath, options.changes);
        print("generated_changes", static_cast<double>(made.changes), "changes");
        print("generated_bytes_per_change", made.databaseBytes / static_cast<double>(made.changes), "B");
        print("generate_seconds", std::chrono::duration<double>(Clock::now() - begun).count(), "s");
        std::ofstream(done) << made.changes << "\n";
    }
    s::history::Database db;
    std::string message;
    if (s::history::HistoryFile::openForReading(path, db, message) != s::history::HistoryFile::ReadState::Readable) {
        std::fprintf(stderr, "history: %s\n", message.c_str());
        return;
    }
    s::history::HistoryReader reader(db);
    // A one-change generator with the same seed and window, used only for its project-folder and
    // program-name lists.
    const bench::RealisticChanges names(7, kMonthStart, 30 * kDayMs, 1);
    // Runs one query on this thread, counting rows and always continuing, then records its wall
    // time and thread CPU time.
    const auto timed = [&](QueryFigures& figures, const s::history::HistoryQuery& query) {
        std::uint64_t rows = 0;
        const double cpu = threadCpuMs();
        const auto begun = Clock::now();
        reader.run(query, [&](const s::history::HistoryRow&) {
            ++rows;
            return true;
        });
        figures.ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
        figures.oursCpu.push_back(threadCpuMs() - cpu);
    };
    // The grep/jq comparisons run only in the first three runs of each query, and in none with
    // --compare 0.
    const int theirRuns = options.compare ? 3 : 0;

    QueryFigures prefix;
    for (int run = 0; run < options.runs; ++run) {
        // Days cycle from 3 to 27 after the start: run 0 uses day 3, run 24 uses day 27, and run
        // 25 goes back to day 3.
        const std::int64_t day = kMonthStart + (3 + run % 25) * kDayMs;
        s::history::HistoryQuery query;
        query.roots = {names.projectFolders()[static_cast<std::size_t>(run) % names.projectFolders().size()]};
        query.since = day;
        query.until = day + kDayMs;
        query.order = s::history::HistoryQuery::Order::NewestFirst;
        query.limit = 1000;
        timed(prefix, query);
        if (run < theirRuns) {
            std::uint64_t lines = 0;
            // The file is filtered by date and then by folder prefix. tail keeps the last 1,000
            // matching lines, mirroring the newest-first limit when the lines are in recording
            // order.
            prefix.theirs.push_back(runPipeline({{"grep", "-F", "\"time\":\"" + isoDay(day), jsonPath},
                                                 {"grep", "-F", "\"path\":\"" + query.roots[0] + "/"},
                                                 {"tail", "-n", "1000"}},
                                                lines));
        }
    }
    printQuery("query_prefix_range", prefix);

    QueryFigures process;
    for (int run = 0; run < options.runs; ++run) {
        const std::int64_t day = kMonthStart + (3 + run % 25) * kDayMs;
        // Programs from the busiest to the rarest.
        const std::string program = names.programNames()[static_cast<std::size_t>(run) % names.programNames().size()];
        s::history::HistoryQuery query;
        query.programs = {program};
        query.since = day;
        query.until = day + kDayMs;
        query.limit = 1000;
        timed(process, query);
        if (run < theirRuns) {
            std::uint64_t lines = 0;
            process.theirs.push_back(runPipeline({{"grep", "-F", "\"time\":\"" + isoDay(day), jsonPath},
                                                  {"grep", "-F", "\"name\":\"" + program + "\""},
                                                  {"head", "-n", "1000"}},
                                                 lines));
        }
    }
    printQuery("query_process_day", process);

    QueryFigures word;
    const char* const words[] = {"module17", "cache2", "report", "file1234", "journal", "camera", "package77",
                                 "rsync"};
    for (int run = 0; run < options.runs; ++run) {
        s::history::HistoryQuery query;
        // The eight words are used round-robin.
        query.filter = words[static_cast<std::size_t>(run) % (sizeof words / sizeof *words)];
        query.limit = 1000;
        timed(word, query);
        if (run < theirRuns) {
            std::uint64_t lines = 0;
            // -i matches case-insensitively, and -m 1000 stops after 1,000 matches, like the
            // query's limit.
            word.theirs.push_back(runPipeline({{"grep", "-i", "-F", "-m", "1000", query.filter, jsonPath}}, lines));
        }
    }
    printQuery("query_word", word);

    QueryFigures counts;
    for (int run = 0; run < options.runs; ++run) {
        // Weeks start on days 0 to 19, so the latest week ends on day 26, inside the 30-day
        // window.
        const std::int64_t since = kMonthStart + (run % 20) * kDayMs;
        const std::int64_t until = since + 7 * kDayMs;
        std::vector<s::history::HourCounts> hours;
        const double cpu = threadCpuMs();
        const auto begun = Clock::now();
        reader.countsPerHour(since, until, hours);
        counts.ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
        counts.oursCpu.push_back(threadCpuMs() - cpu);
        if (run < theirRuns) {
            std::uint64_t lines = 0;
            // jq compares ISO times as strings. .time[0:13] keeps the date and hour, so sort |
            // uniq -c counts the changes per hour and kind.
            const std::string filter = "select(.time >= \"" + s::app::isoTime(since) + "\" and .time < \"" +
                                       s::app::isoTime(until) + "\") | .time[0:13] + \" \" + .change";
            counts.theirs.push_back(
                runPipeline({{"jq", "-r", filter, jsonPath}, {"sort"}, {"uniq", "-c"}}, lines));
        }
    }
    printQuery("query_counts_week", counts);
}

void runRetention(const Options& options, const std::string& folder)
{
    const std::string path = folder + "/bounded.sqlite";
    removeHistory(path);
    std::mutex lock;
    std::vector<double> steps;
    HistoryRecorder::Options recorderSettings = recorderOptions(path);
    // The bound in MiB is shifted to bytes: the default 256 gives 268,435,456.
    recorderSettings.retention.maxBytes = options.boundMiB << 20;
    // Each expiry step reports its duration. The lock guards steps while the step is stored in
    // milliseconds.
    recorderSettings.expiryStep = [&](std::chrono::microseconds taken) {
        std::lock_guard guard(lock);
        steps.push_back(static_cast<double>(taken.count()) / 1000.0);
    };
    HistoryRecorder recorder(recorderSettings);
    recorder.start();
    // Twice what the bound holds, at some 50 bytes a change.
    const std::uint64_t count = static_cast<std::uint64_t>(2 * recorderSettings.retention.maxBytes / 50);
    bench::RealisticChanges mix(11, kMonthStart, 30 * kDayMs, count);
    bench::GeneratedChange change;
    Cycle cycle;
    while (mix.next(change)) {
        cycle.add(change);
        if (cycle.size() >= 1000) {
            recorder.append(cycle.all());
            cycle.clear();
            // At the pace of a flood the recorder keeps up with.
            recorder.flush();
        }
    }
    recorder.stop();
    const double bound = static_cast<double>(recorderSettings.retention.maxBytes);
    print("retention_steps", static_cast<double>(steps.size()), "steps");
    print("retention_step_ms_p50", percentile(steps, 0.5), "ms");
    print("retention_step_ms_p95", percentile(steps, 0.95), "ms");
    print("retention_step_ms_max", percentile(steps, 1.0), "ms");
    // Only the main file is compared with the bound, measured after stop. The result is negative
    // when the file stays under the bound.
    print("file_over_bound", (static_cast<double>(fileBytes(path)) - bound) / bound * 100, "%");
    // Recorded changes times the 50-byte estimate, over the bound. The default run gives about
    // 10,737,418 × 50 / 268,435,456 ≈ 2.0.
    print("recorded_over_bound", static_cast<double>(recorder.status().recorded) * 50 / bound, "x");
    removeHistory(path);
}

double residentMiB()
{
    // VmRSS is given in kB. atof skips the spaces after the label and stops at " kB", and dividing
    // by 1024 gives MiB. Returns 0 if the line is not found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

void runRss(const Options& options, const std::string& folder)
{
    const std::string path = folder + "/rss.sqlite";
    removeHistory(path);
    // Changes for the whole run at 10,000 a second: the default 600 s gives 6,000,000.
    bench::RealisticChanges mix(13, kMonthStart, 30 * kDayMs, static_cast<std::uint64_t>(options.rssSeconds) * 10000);
    bench::GeneratedChange change;
    Cycle cycle;
    // The generator's and the cycles' own memory, before the recorder starts.
    for (int i = 0; i < 1000 && mix.next(change); ++i)
        cycle.add(change);
    // These warm-up changes are drawn from the mix, and are never recorded.
    cycle.clear();
    const double before = residentMiB();
    HistoryRecorder recorder(recorderOptions(path));
    recorder.start();
    std::vector<double> samples;
    const auto start = Clock::now();
    auto next = start;
    // Cycles of 100 changes every 10 ms: 10,000 a second.
    for (std::uint64_t cycleIndex = 0;; ++cycleIndex) {
        for (int i = 0; i < 100 && mix.next(change); ++i)
            cycle.add(change);
        // The loop ends once the generator has nothing left.
        if (cycle.size() == 0)
            break;
        recorder.append(cycle.all());
        cycle.clear();
        // One sample every 100 cycles, about once a second. Cycle 0 is always sampled, so samples
        // is never empty.
        if (cycleIndex % 100 == 0)
            samples.push_back(residentMiB() - before);
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    recorder.stop();
    // Growth is the spread between the smallest and largest samples in the second half.
    const std::size_t half = samples.size() / 2;
    const double secondHalfMin = *std::min_element(samples.begin() + static_cast<long>(half), samples.end());
    const double secondHalfMax = *std::max_element(samples.begin() + static_cast<long>(half), samples.end());
    print("record_rss_seconds", std::chrono::duration<double>(Clock::now() - start).count(), "s");
    print("record_rss_added", *std::max_element(samples.begin(), samples.end()), "MB");
    print("record_rss_second_half_growth", secondHalfMax - secondHalfMin, "MB");
    removeHistory(path);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    // Flags are read in pairs, and a trailing flag without a value is ignored. Values are clamped
    // to minimums: changes 10,000, runs 1, bound 1 MiB and rss-seconds 10.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--only")
            options.only = argv[i + 1];
        else if (option == "--changes")
            options.changes = std::max<std::uint64_t>(10000, std::strtoull(argv[i + 1], nullptr, 10));
        else if (option == "--runs")
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--bound")
            options.boundMiB = std::max<std::int64_t>(1, std::atoll(argv[i + 1]));
        else if (option == "--rss-seconds")
            options.rssSeconds = std::max(10, std::atoi(argv[i + 1]));
        else if (option == "--dir")
            options.dir = argv[i + 1];
        else if (option == "--compare")
            options.compare = std::atoi(argv[i + 1]) != 0;
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    std::string folder = options.dir;
    bool temporary = false;
    if (folder.empty()) {
        // mkdtemp replaces the XXXXXX in place, through the string's writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-history-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return 1;
        folder = pattern;
        temporary = true;
    }
    // Creates a --dir path that doesn't exist yet, and does nothing for the mkdtemp folder.
    std::filesystem::create_directories(folder);
    // An empty --only runs all four parts in order, and a value that matches none of them runs
    // nothing.
    const auto wanted = [&](const char* part) { return options.only.empty() || options.only == part; };
    if (wanted("sizes"))
        runSizes(options, folder);
    if (wanted("queries"))
        runQueries(options, folder);
    if (wanted("retention"))
        runRetention(options, folder);
    if (wanted("rss"))
        runRss(options, folder);
    // Only the temporary folder is deleted. A --dir folder keeps its history and JSON lines for
    // later runs.
    if (temporary)
        std::filesystem::remove_all(folder);
    return 0;
}
