#pragma once

#include "DiskStats.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace s::platform::perf::provider {

// Decides which block devices are whole physical disks, the instances that _Total sums.
//
// With sysfs: a device counts when it is a whole device (listed under block/, so partitions do
// not count), is not a memory- or file-backed device (loop, ram, zram), not an optical or
// floppy drive (sr, fd), not stacked on other devices (device-mapper, md, bcache: it has
// slaves, whose own I/O is counted at the disks below), not hidden (the per-path devices of a
// multipath disk) and has media (size above 0). Without sysfs the same is decided from the
// names alone: partitions are names made of another device's name and a number.
class DiskTopology {
public:
    explicit DiskTopology(std::string sysRoot);

    // Sets the counted flag of every disk. All devices are examined again when the set of names
    // differs from the last call; a device left out for having no media is examined again when
    // its counts move, which is what media arriving looks like in the statistics.
    void classify(std::vector<DiskSample>& disks);

private:
    enum class Verdict { Counted, LeftOut, NoMedia };

    struct Known {
        std::string name;
        Verdict verdict = Verdict::LeftOut;
        std::uint64_t sectorsRead = 0;
        std::uint64_t sectorsWritten = 0;
        std::uint32_t ioTicksMs = 0;
    };

    Verdict examine(std::string_view name, const std::vector<DiskSample>& all, bool haveSysfs) const;
    bool haveSysfs() const;

    std::string m_sysRoot;
    std::vector<Known> m_known;
};

}  // namespace s::platform::perf::provider
