/*
 * Classifies the block devices of a disk statistics sample as counted or not. It uses sysfs under
 * the configured root when the root's block folder exists, and name patterns otherwise. classify
 * keeps one verdict per position and reuses it while the names stay the same and in the same
 * order. Repeated samples then touch no files except for devices without media whose counters have
 * moved.
 */
#include "DiskTopology.h"

#include "StatFile.h"

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <utility>

namespace s::platform::perf::provider {

namespace {

bool isDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A name made of the prefix and a number, such as "loop3".
bool isNumbered(std::string_view name, std::string_view prefix)
{
    // The number part must be non-empty digits: "loop3" and "dm-0" match, while "loop" and "loopa"
    // do not.
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix && isDigits(name.substr(prefix.size()));
}

bool isMemoryOrRemovableMediaDevice(std::string_view name)
{
    static constexpr std::array<std::string_view, 5> kPrefixes = {"loop", "ram", "zram", "sr", "fd"};
    for (std::string_view prefix : kPrefixes) {
        if (isNumbered(name, prefix))
            return true;
    }
    return false;
}

bool isStackedByName(std::string_view name)
{
    return isNumbered(name, "dm-") || isNumbered(name, "md") || name.substr(0, 3) == "md_";
}

// sda1 of sda, nvme0n1p2 of nvme0n1, mmcblk0p1 of mmcblk0. The kernel puts a 'p' between the
// disk and the partition number exactly when the disk's name ends in a digit, so nvme0n10,
// mmcblk10 and nbd10 are disks of their own.
bool isPartitionOf(std::string_view name, std::string_view disk)
{
    // name must extend disk. "sda1" of "sda" leaves "1"; "nvme0n1p2" of "nvme0n1" leaves "p2",
    // whose 'p' is required and dropped; "nvme0n10" leaves "0" without a 'p' and fails.
    if (disk.empty() || name.size() <= disk.size() || name.substr(0, disk.size()) != disk)
        return false;
    std::string_view rest = name.substr(disk.size());
    if (disk.back() >= '0' && disk.back() <= '9') {
        if (rest.front() != 'p')
            return false;
        rest.remove_prefix(1);
    }
    return isDigits(rest);
}

// An unopenable or missing folder counts as empty, so a device without a slaves folder is not
// treated as stacked.
bool hasEntries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

DiskTopology::DiskTopology(std::string sysRoot) : m_sysRoot(std::move(sysRoot))
{
}

// Without sysfs, a name is left out when some other sampled name is its disk; a name never counts
// as its own partition, since a partition name must be longer.
DiskTopology::Verdict DiskTopology::examine(std::string_view name, const std::vector<DiskSample>& all,
                                           bool haveSysfs) const
{
    if (isMemoryOrRemovableMediaDevice(name))
        return Verdict::LeftOut;
    if (!haveSysfs) {
        if (isStackedByName(name))
            return Verdict::LeftOut;
        for (const DiskSample& other : all) {
            if (isPartitionOf(name, other.name))
                return Verdict::LeftOut;
        }
        return Verdict::Counted;
    }
    // sysfs spells a '/' of a device name ("cciss/c0d0") as '!'.
    std::string device = m_sysRoot + "/block/";
    for (char c : name)
        device += c == '/' ? '!' : c;
    if (::access(device.c_str(), F_OK) != 0)
        return Verdict::LeftOut;  // not a whole device: a partition
    if (hasEntries(device + "/slaves"))
        return Verdict::LeftOut;
    std::string value;
    if (readAttribute(device + "/hidden", value) && value == "1")
        return Verdict::LeftOut;
    // An unreadable size counts as no media, like "0", so the device is looked at again when its
    // counts move.
    if (!readAttribute(device + "/size", value) || value.empty() || value == "0")
        return Verdict::NoMedia;
    return Verdict::Counted;
}

bool DiskTopology::haveSysfs() const
{
    const std::string block = m_sysRoot + "/block";
    return ::access(block.c_str(), F_OK) == 0;
}

void DiskTopology::classify(std::vector<DiskSample>& disks)
{
    // m_known is matched to disks by position, so the same names in another order count as a
    // change and every device is examined again.
    bool same = disks.size() == m_known.size();
    for (size_t i = 0; same && i < disks.size(); ++i)
        same = disks[i].name == m_known[i].name;
    if (!same) {
        const bool sysfs = haveSysfs();
        m_known.resize(disks.size());
        for (size_t i = 0; i < disks.size(); ++i) {
            m_known[i].name = disks[i].name;
            m_known[i].verdict = examine(disks[i].name, disks, sysfs);
        }
    } else {
        for (size_t i = 0; i < disks.size(); ++i) {
            Known& known = m_known[i];
            const DiskSample& disk = disks[i];
            // Only NoMedia verdicts are revisited; Counted and LeftOut verdicts stand until the
            // name list changes.
            if (known.verdict == Verdict::NoMedia &&
                (disk.sectorsRead != known.sectorsRead || disk.sectorsWritten != known.sectorsWritten ||
                 disk.ioTicksMs != known.ioTicksMs))
                known.verdict = examine(disk.name, disks, haveSysfs());
        }
    }
    // The stored counts follow every sample, so the next call compares against this one.
    for (size_t i = 0; i < disks.size(); ++i) {
        Known& known = m_known[i];
        disks[i].counted = known.verdict == Verdict::Counted;
        known.sectorsRead = disks[i].sectorsRead;
        known.sectorsWritten = disks[i].sectorsWritten;
        known.ioTicksMs = disks[i].ioTicksMs;
    }
}

}  // namespace s::platform::perf::provider
