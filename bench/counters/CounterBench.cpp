// One collection pass of the provider (collect, then format the three disk figures), a
// readCounter, and a disk-figure operation as the refresh loop calls it once per cycle.
#include "counters/Counter.h"
#include "counters/DiskFigures.h"
#include "counters/PdhLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace s::system::counter;
namespace perf = s::platform::perf;

// The three physical-disk counter paths; each benchmark adds them in this order, and
// BM_DiskFigureOperation relies on the busy-percent figure using the first.
constexpr const char* kPaths[] = {"\\PhysicalDisk(_Total)\\% Disk Time", "\\PhysicalDisk(_Total)\\Disk Read Bytes/sec",
                                  "\\PhysicalDisk(_Total)\\Disk Write Bytes/sec"};

// Function-local statics build the locater and library on the first call, and all three benchmarks
// share them. Load messages are written to stderr through the lambda.
const perf::EntryPoints& provider()
{
    static s::system::win::DllLocater locater(OSTREL_PROVIDER_FOLDER);
    static PdhLibrary library(locater, [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    return library.load();
}

// Calls the provider's entry points directly, with no Counter wrapper, so each iteration costs one
// raw collect plus three formatted reads.
void BM_CollectionPass(benchmark::State& state)
{
    const perf::EntryPoints& pdh = provider();
    if (!pdh.isComplete()) {
        state.SkipWithError("provider not loaded");
        return;
    }
    perf::QueryHandle query = nullptr;
    if (pdh.openQuery(nullptr, 1, &query) != perf::kSuccess) {
        state.SkipWithError("the query could not be opened");
        return;
    }
    perf::CounterHandle counters[3] = {};
    for (int i = 0; i < 3; ++i) {
        // If any of the three adds fails, the query that is already open is closed before the
        // benchmark is skipped.
        if (pdh.addCounter(query, kPaths[i], 0, &counters[i]) != perf::kSuccess) {
            pdh.closeQuery(query);
            state.SkipWithError("a disk counter could not be added");
            return;
        }
    }
    perf::FormattedValue value{};
    // Return codes are ignored inside the loop. All three counters are formatted as 64-bit values
    // into the same struct, so only the last counter's value survives the iteration.
    for (auto _ : state) {
        pdh.collectQueryData(query);
        for (perf::CounterHandle counter : counters)
            pdh.getFormattedCounterValue(counter, perf::kFormatLarge, nullptr, &value);
        benchmark::DoNotOptimize(value);
    }
    pdh.closeQuery(query);
}
BENCHMARK(BM_CollectionPass)->Unit(benchmark::kMicrosecond);

// Each iteration reads one counter through win::Counter, taking indexes 0, 1, 2, 0 and so on, so
// three iterations match one collection pass.
void BM_ReadCounter(benchmark::State& state)
{
    win::Counter counter(provider());
    int indexes[3];
    for (int i = 0; i < 3; ++i) {
        indexes[i] = counter.addCounter(kPaths[i]);
        if (indexes[i] < 0) {
            state.SkipWithError("a disk counter could not be added");
            return;
        }
    }
    std::int64_t value = 0;
    int next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(counter.readCounter(indexes[next], value));
        // Wraps from 2 back to 0, so the three counters are read equally often.
        next = next == 2 ? 0 : next + 1;
    }
}
BENCHMARK(BM_ReadCounter);

void BM_DiskFigureOperation(benchmark::State& state)
{
    // The first getDiskBusyPercent call runs before the timed loop and adds the figure's counter.
    // The loop then measures only the per-cycle call that the refresh loop makes.
    MissingRegistrationStore store;
    DiskFigures figures(DiskFigures::Services{
        []() -> const perf::EntryPoints& { return provider(); },
        &store,
        [] { return std::uint16_t{9}; },
        [] { return false; },
    });
    std::int64_t value = 0;
    figures.getDiskBusyPercent(value);
    // The figure added its counter under this path, so asking again gives its index.
    if (figures.sharedCounter().addCounter(kPaths[0]) < 0) {
        state.SkipWithError("the busy figure's counter could not be added");
        return;
    }
    for (auto _ : state) {
        value = 0;
        benchmark::DoNotOptimize(figures.getDiskBusyPercent(value));
    }
}
BENCHMARK(BM_DiskFigureOperation);

}  // namespace
