// Runs a fixed workload against the watcher (with each backend, through the whole pipeline up to a
// counting handler; fanotify also through the watcher helper) and against a raw fanotify reader, and prints what each delivered and the CPU
// time it took. Usage: ostrel_monitor_bench [--creates N] [--runs R] [--batch-delay MS]
#include "RawFanotifyReader.h"
#include "ScratchFileSystem.h"
#include "Workload.h"
#include "../support/Statistics.h"

#include "monitor/CDirectoryChangeHandler.h"
#include "monitor/CDirectoryChangeWatcher.h"
#include "platform/ChangeSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// environ is handed to posix_spawn so that the workload child gets this process's environment
// unchanged.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using bench::WorkloadCounts;
using bench::WorkloadShape;

// Counts each delivered change by its action. The drain loop in runWatcher reads total() while
// changes are still being counted, so the counters are atomic. An instance is made with new and
// ended with release() on every path, never with delete.
class CountingHandler final : public CDirectoryChangeHandler {
public:
    // A creation found by reading a new directory may have been written too; a client that shows
    // sizes asks the file system about it anyway (the change log does), a counting one does not.
    void onChange(const s::platform::ChangeValue& change) override
    {
        // Any action other than these four falls to default and is not counted, so for a rename
        // only its old-name record adds to renamed.
        switch (change.facts.action) {
        case s::platform::kChangeAdded:
            ++added;
            break;
        case s::platform::kChangeRemoved:
            ++removed;
            break;
        case s::platform::kChangeModified:
            ++modified;
            break;
        case s::platform::kChangeRenamedOldName:
            ++renamed;
            break;
        default:
            break;
        }
    }
    // Loads the four counters one at a time, so while changes still arrive the sum can mix
    // moments. The drain loop only compares it against the expected total, so that mixing does no
    // harm.
    std::uint64_t total() const { return added + removed + modified + renamed; }

    std::atomic<std::uint64_t> added{0};
    std::atomic<std::uint64_t> removed{0};
    std::atomic<std::uint64_t> modified{0};
    std::atomic<std::uint64_t> renamed{0};
};

// One pipeline's outcome. When ran is false, failure says why and the numbers stay zero.
struct Result {
    std::string pipeline;
    bool ran = false;
    std::string failure;
    WorkloadCounts delivered;
    // Only the raw reader sets events; watcher runs leave it 0 and fill delivered instead.
    std::uint64_t events = 0;
    std::uint64_t lost = 0;
    double cpuMicros = 0;
    double systemMicros = 0;
    double workloadMillis = 0;

    // Uses the kernel events when there are any, otherwise the delivered records. For example,
    // 5000 us over 1000 items gives 5.0 us per item, and zero items give 0 instead of dividing by
    // zero.
    std::uint64_t count() const { return events != 0 ? events : delivered.operations(); }
    double cpuPerItem() const { return count() == 0 ? 0 : cpuMicros / static_cast<double>(count()); }
    // For example, 1200 system us out of 4000 us total gives 30 percent.
    double systemShare() const { return cpuMicros <= 0 ? 0 : 100 * systemMicros / cpuMicros; }
};

// CPU time of the whole process (all its threads), user and system, in microseconds.
struct CpuTime {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
    // The difference of two samples is the CPU used between them, field by field.
    CpuTime operator-(const CpuTime& other) const { return {user - other.user, system - other.system}; }
};

// For example, 2 s and 500 us become 2000500 microseconds.
CpuTime cpuOf(const rusage& usage)
{
    const auto micros = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
    return {micros(usage.ru_utime), micros(usage.ru_stime)};
}

// RUSAGE_SELF covers every thread of this process; RUSAGE_CHILDREN covers only children that have
// ended and been waited for. The getrusage result is not checked, and on failure the zeroed usage
// reads as 0.
CpuTime processCpu(int who = RUSAGE_SELF)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return cpuOf(usage);
}

// The workload runs in a process of its own, so that its CPU time is not the pipeline's; what it
// took is put into used, so that it can be told from the watcher helper's among the children.
bool runWorkloadProcess(const std::string& directory, const WorkloadShape& shape, double& millis, CpuTime& used)
{
    // Re-runs this same program in workload mode as "--workload DIR creates directories", the
    // order in which workloadMain reads argv[2] to argv[4].
    std::vector<std::string> words{"ostrel_monitor_bench", "--workload", directory, std::to_string(shape.creates),
                                   std::to_string(shape.directories)};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t child = 0;
    // If the spawn fails, millis and used are left untouched and the caller reports that the
    // workload failed.
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    // Retried while wait4 fails, for example when a signal interrupts it. wait4 reports this
    // child's own usage, which the caller subtracts from the children's total.
    while (::wait4(child, &status, 0, &usage) < 0) {
    }
    used = cpuOf(usage);
    millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Success only on a normal exit with status 0; a child killed by a signal counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Errors from removing and creating the directory are ignored. The path is returned either way,
// and a missing directory shows up later, when addWatch or the reader's open fails.
std::string freshDirectory(const std::string& root, const std::string& name)
{
    const std::string directory = root + "/" + name;
    std::error_code error;
    std::filesystem::remove_all(directory, error);
    std::filesystem::create_directory(directory, error);
    return directory;
}

// backend is the name getWatchBackend must report. A watch that started with some other backend is
// reported as not run, so it is never measured under the wrong name.
Result runWatcher(const std::string& root, const std::string& name, const s::platform::ChangeSourceOptions& options,
                  const char* backend, const WorkloadShape& shape, int batchDelay)
{
    Result result;
    result.pipeline = name;
    const WorkloadCounts expected = bench::expectedCounts(shape);
    const std::string directory = freshDirectory(root, name);
    {
        // sources is declared before watcher, so it is destroyed after it; watcher keeps a pointer
        // to sources.
        s::platform::SystemChangeSources sources(options);
        CDirectoryChangeWatcher watcher;
        watcher.setChangeSourceFactory(&sources);
        watcher.setReadBatchDelay(batchDelay);
        // The early returns below skip the closing remove_all; the directory stays until the next
        // freshDirectory call with the same name.
        auto* handler = new CountingHandler();
        const int error = watcher.addWatch(directory, handler);
        if (error != 0 || watcher.getWatchBackend(directory) != backend) {
            result.failure = "the watch did not start with " + std::string(backend) + " (error " + std::to_string(error) + ")";
            handler->release();
            return result;
        }
        // Sampled after the watch is set up, so setup cost is left out of the measure.
        const CpuTime cpuBefore = processCpu();
        const CpuTime childrenBefore = processCpu(RUSAGE_CHILDREN);
        CpuTime workloadCpu;
        if (!runWorkloadProcess(directory, shape, result.workloadMillis, workloadCpu)) {
            result.failure = "the workload failed";
            handler->release();
            return result;
        }
        // Drained when everything came, or when nothing more came for two seconds.
        std::uint64_t seen = handler->total();
        auto lastProgress = Clock::now();
        // For example, with 10000 expected and counts stuck at 9990, the loop ends 2 s after the
        // last rise and printResult shows 10 missing. This process's CPU while polling over those
        // seconds is counted too.
        while (handler->total() < expected.operations() && Clock::now() - lastProgress < std::chrono::seconds(2)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (handler->total() != seen) {
                seen = handler->total();
                lastProgress = Clock::now();
            }
        }
        // Taken before removeAllWatches, so this process's teardown is not counted, while the
        // helper's CPU up to its end is.
        CpuTime used = processCpu() - cpuBefore;
        result.delivered = {handler->added, handler->removed, handler->modified, handler->renamed};
        result.lost = watcher.getLostCount();
        result.ran = true;
        watcher.removeAllWatches();
        handler->release();
        // The watcher helper is a child, counted once it has ended with its watch: its share is
        // what the children took besides the workload.
        const CpuTime helper = processCpu(RUSAGE_CHILDREN) - childrenBefore - workloadCpu;
        // When no child ran besides the workload, the difference is only noise and may be slightly
        // negative. Clamping keeps it from reducing used.
        used = {used.user + std::max(0.0, helper.user), used.system + std::max(0.0, helper.system)};
        result.cpuMicros = used.total();
        result.systemMicros = used.system;
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return result;
}

// Baseline pipeline. The sample is taken before start(), so the reader thread's startup and its
// reading until finish() are both counted.
Result runRawReader(const std::string& root, const WorkloadShape& shape, int batchDelay)
{
    Result result;
    result.pipeline = "raw fanotify reader";
    const std::string directory = freshDirectory(root, "raw");
    {
        bench::RawFanotifyReader reader;
        // On error, open writes its reason into failure.
        if (!reader.open(directory, result.failure))
            return result;
        const CpuTime cpuBefore = processCpu();
        reader.start(batchDelay);
        CpuTime workloadCpu;
        if (!runWorkloadProcess(directory, shape, result.workloadMillis, workloadCpu)) {
            result.failure = "the workload failed";
            return result;
        }
        reader.finish();
        const CpuTime used = processCpu() - cpuBefore;
        result.cpuMicros = used.total();
        result.systemMicros = used.system;
        result.events = reader.events();
        // A flag for overflow, not a count of lost events.
        result.lost = reader.overflowed() ? 1 : 0;
        result.ran = true;
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return result;
}

// A raw reader row prints its kernel events, since only it sets events. A watcher row is split by
// action, and missing is expected minus delivered, or 0 when more arrived than expected.
void printResult(const Result& result, const WorkloadCounts& expected)
{
    if (!result.ran) {
        std::printf("  %-22s not run: %s\n", result.pipeline.c_str(), result.failure.c_str());
        return;
    }
    if (result.events != 0) {
        std::printf("  %-22s %9llu kernel events%37s lost %llu   %6.3f us/event (%2.0f%% system)   workload %6.0f ms\n",
                    result.pipeline.c_str(), static_cast<unsigned long long>(result.events), "",
                    static_cast<unsigned long long>(result.lost), result.cpuPerItem(), result.systemShare(),
                    result.workloadMillis);
        return;
    }
    const std::uint64_t missing =
        expected.operations() > result.count() ? expected.operations() - result.count() : 0;
    std::printf("  %-22s %9llu records: %7llu added %7llu removed %6llu modified %6llu renamed   lost %llu missing %llu"
                "   %6.3f us/record (%2.0f%% system)   workload %6.0f ms\n",
                result.pipeline.c_str(), static_cast<unsigned long long>(result.count()),
                static_cast<unsigned long long>(result.delivered.added),
                static_cast<unsigned long long>(result.delivered.removed),
                static_cast<unsigned long long>(result.delivered.modified),
                static_cast<unsigned long long>(result.delivered.renamed), static_cast<unsigned long long>(result.lost),
                static_cast<unsigned long long>(missing), result.cpuPerItem(), result.systemShare(), result.workloadMillis);
}

// Child side of runWorkloadProcess. argv[2] is the directory, argv[3] the creates and argv[4] the
// directories, at least 1. It returns 2 when words are missing and 1 when the workload fails; the
// parent treats both as failure.
int workloadMain(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    WorkloadShape shape;
    shape.creates = std::atoi(argv[3]);
    shape.directories = std::max(1, std::atoi(argv[4]));
    std::string error;
    if (!bench::runWorkload(argv[2], shape, error)) {
        std::fprintf(stderr, "workload: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Checked before any option, because the spawned workload child runs this same binary.
    if (argc > 1 && std::strcmp(argv[1], "--workload") == 0)
        return workloadMain(argc, argv);

    WorkloadShape shape;
    int runs = 5;
    int batchDelay = 10;
    // Options are read in pairs. An unknown flag is skipped together with its value, and a flag
    // with no value after it is ignored. Creates are at least 100, runs at least 1, and the batch
    // delay at least 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--creates") == 0)
            shape.creates = std::max(100, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--batch-delay") == 0)
            batchDelay = std::max(0, std::atoi(argv[i + 1]));
    }

    bench::ScratchFileSystem scratch;
    std::string note;
    if (!scratch.create(note)) {
        std::fprintf(stderr, "ostrel_monitor_bench: no temporary directory\n");
        return 1;
    }
    utsname system{};
    ::uname(&system);
    std::printf("machine: %u cores, %s %s; %s\n", std::thread::hardware_concurrency(), system.sysname, system.release,
                note.c_str());
    const WorkloadCounts expected = bench::expectedCounts(shape);
    std::printf("workload: %llu operations per run (%llu added, %llu removed, %llu modified, %llu renamed), "
                "batch delay %d ms, %d runs\n",
                static_cast<unsigned long long>(expected.operations()), static_cast<unsigned long long>(expected.added),
                static_cast<unsigned long long>(expected.removed), static_cast<unsigned long long>(expected.modified),
                static_cast<unsigned long long>(expected.renamed), batchDelay, runs);
    // Without privileges only the inotify pipeline runs, so results then holds one entry.
    const bool privileged = s::platform::hasChangeReportPrivileges();
    if (!privileged)
        std::printf("not privileged: fanotify pipelines are left out\n");

    s::platform::ChangeSourceOptions inotify;
    inotify.backend = s::platform::ChangeBackend::Inotify;
    s::platform::ChangeSourceOptions helper;
    helper.backend = s::platform::ChangeBackend::Helper;
    helper.helperPath = OSTREL_WATCHER_EXECUTABLE;
    // The same pipeline without naming the program of each change: what attribution costs.
    s::platform::ChangeSourceOptions anonymous;
    // Keeps the default backend, which runWatcher checks to be fanotify.
    anonymous.fanotifyProcesses = false;
    std::map<std::string, std::vector<double>> perItem;
    std::vector<double> ratios;
    std::vector<double> helperRatios;
    std::vector<double> attributionRatios;
    // The ratios below index results by position. When privileged the order is fanotify 0, inotify
    // 1, helper 2, no process 3, and the raw reader last. Every ratio is guarded by privileged
    // because otherwise only index 0 exists.
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        std::vector<Result> results;
        if (privileged)
            results.push_back(runWatcher(scratch.root(), "watcher, fanotify", {}, "fanotify", shape, batchDelay));
        results.push_back(runWatcher(scratch.root(), "watcher, inotify", inotify, "inotify", shape, batchDelay));
        // fanotify read by ostrel-watcher (this process and the helper together).
        if (privileged)
            results.push_back(
                runWatcher(scratch.root(), "watcher, helper", helper, "ostrel-watcher", shape, batchDelay));
        if (privileged)
            results.push_back(runWatcher(scratch.root(), "watcher, no process", anonymous, "fanotify", shape, batchDelay));
        if (privileged)
            results.push_back(runRawReader(scratch.root(), shape, batchDelay));
        for (const Result& result : results) {
            printResult(result, expected);
            if (result.ran)
                perItem[result.pipeline].push_back(result.cpuPerItem());
        }
        // For example, 1.2 us per record for the watcher against 0.8 us per event for the reader
        // gives 1.50.
        if (privileged && results.front().ran && results.back().ran && results.back().cpuPerItem() > 0) {
            ratios.push_back(results.front().cpuPerItem() / results.back().cpuPerItem());
            std::printf("  CPU per record, fanotify watcher / raw reader: %.2f\n", ratios.back());
        }
        // Helper pipeline over the in-process fanotify watcher: it shows what moving the fanotify
        // reading into ostrel-watcher adds.
        if (privileged && results[0].ran && results[2].ran && results[0].cpuPerItem() > 0) {
            helperRatios.push_back(results[2].cpuPerItem() / results[0].cpuPerItem());
            std::printf("  CPU per record, helper / fanotify watcher: %.2f\n", helperRatios.back());
        }
        if (privileged && results[0].ran && results[3].ran && results[3].cpuPerItem() > 0) {
            attributionRatios.push_back(results[0].cpuPerItem() / results[3].cpuPerItem());
            std::printf("  CPU per record, with / without the program named: %.2f\n", attributionRatios.back());
        }
    }
    std::printf("medians over %d runs:\n", runs);
    // perItem is a std::map, so medians print in pipeline-name order. Only the raw reader's name
    // contains "raw", so only its unit is "event".
    for (const auto& [pipeline, values] : perItem)
        std::printf("  %-22s %6.3f us per %s\n", pipeline.c_str(), bench::median(values),
                    pipeline.find("raw") != std::string::npos ? "event" : "record");
    // Medians here cover only runs in which both pipelines of the ratio ran.
    if (!ratios.empty())
        std::printf("  fanotify watcher / raw reader CPU ratio: %.2f (target at most 1.5)\n", bench::median(ratios));
    if (!helperRatios.empty())
        std::printf("  helper / fanotify watcher CPU ratio: %.2f (target at most 1.3)\n", bench::median(helperRatios));
    if (!attributionRatios.empty())
        std::printf("  attribution CPU ratio, with / without the program named: %.2f (target at most 1.15)\n",
                    bench::median(attributionRatios));
    return 0;
}
