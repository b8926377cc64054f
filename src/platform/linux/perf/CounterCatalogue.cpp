/*
 * Maps a counter path's object and counter names, compared case-insensitively in ASCII, to a
 * CounterKind from a fixed table, and tells which part of the path is not served.
 */
#include "CounterCatalogue.h"

#include "foundation/AsciiCase.h"

#include <array>

namespace s::platform::perf::provider {

namespace {

struct CatalogueEntry {
    std::string_view object;
    std::string_view counter;
    CounterKind kind;
};

constexpr std::array<CatalogueEntry, 5> kCatalogue = {{
    {"PhysicalDisk", "Disk Read Bytes/sec", CounterKind::DiskReadBytes},
    {"PhysicalDisk", "Disk Write Bytes/sec", CounterKind::DiskWriteBytes},
    {"PhysicalDisk", "% Disk Time", CounterKind::DiskTime},
    {"Processor", "% Processor Time", CounterKind::ProcessorTime},
    {"Process", "% Processor Time", CounterKind::ProcessTime},
}};

}  // namespace

// The status names the first failing part: object, then counter, then instance. Only disk kinds
// accept instances other than the total, so Processor with instance "0" gives kNoInstance; total
// is written before that check, kind only on success.
Status lookUpCounter(const CounterPath& path, CounterKind& kind, bool& total)
{
    bool objectKnown = false;
    const CatalogueEntry* found = nullptr;
    for (const CatalogueEntry& entry : kCatalogue) {
        if (!base::equalsIgnoringAsciiCase(entry.object, path.object))
            continue;
        objectKnown = true;
        if (base::equalsIgnoringAsciiCase(entry.counter, path.counter)) {
            found = &entry;
            break;
        }
    }
    if (!objectKnown)
        return kNoObject;
    if (found == nullptr)
        return kNoCounter;
    // Every object served here has instances; the processor objects only their total.
    if (!path.hasInstance)
        return kNoInstance;
    total = base::equalsIgnoringAsciiCase(path.instance, kTotalInstance);
    if (!total && !isDiskKind(found->kind))
        return kNoInstance;
    kind = found->kind;
    return kSuccess;
}

}  // namespace s::platform::perf::provider
