#include "DiskTopology.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace s::platform::perf::provider {
namespace {

std::vector<DiskSample> devices(const std::vector<std::string>& names)
{
    std::vector<DiskSample> disks(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        disks[i].name = names[i];
    return disks;
}

std::set<std::string> counted(const std::vector<DiskSample>& disks)
{
    std::set<std::string> names;
    for (const DiskSample& disk : disks) {
        if (disk.counted)
            names.insert(disk.name);
    }
    return names;
}

// A sysfs tree: block/<name> for every whole device, with its size, hidden flag and slaves.
class FakeSysfs {
public:
    void device(const std::string& name, const std::string& size, const std::vector<std::string>& slaves = {},
                const std::string& hidden = "0")
    {
        m_root.write("block/" + name + "/size", size + "\n");
        m_root.write("block/" + name + "/hidden", hidden + "\n");
        std::filesystem::create_directories(m_root.path() / "block" / name / "slaves");
        for (const std::string& slave : slaves)
            m_root.write("block/" + name + "/slaves/" + slave, "");
    }
    std::string root() const { return m_root.string(); }
    std::filesystem::path path() const { return m_root.path(); }

private:
    s::testing::TempFolder m_root;
};

const std::vector<std::string> kDevices = {
    "loop0",     "ram0", "zram0", "vda",   "vda1",    "vda2",      "sda",  "sda1", "sdb", "nvme0n1", "nvme0n1p1",
    "nvme0c0n1", "sr0",  "dm-0",  "md0",   "md127p1", "cciss/c0d0"};

TEST(DiskTopologyTest, OnlyWholePhysicalDisksWithMediaAreCounted)
{
    FakeSysfs sysfs;
    for (const char* name : {"loop0", "ram0", "zram0", "sr0"})
        sysfs.device(name, "2048");
    sysfs.device("vda", "536870912");
    sysfs.device("sda", "1000");
    sysfs.device("sdb", "0");  // a card reader without a card
    sysfs.device("nvme0n1", "1000");
    sysfs.device("nvme0c0n1", "1000", {}, "1");  // one path of a multipath disk
    sysfs.device("dm-0", "100", {"vda2"});
    sysfs.device("md0", "100", {"sda1", "nvme0n1p1"});
    sysfs.device("cciss!c0d0", "100");

    std::vector<DiskSample> disks = devices(kDevices);
    DiskTopology topology(sysfs.root());
    topology.classify(disks);
    EXPECT_EQ(counted(disks), (std::set<std::string>{"vda", "sda", "nvme0n1", "cciss/c0d0"}));
}

TEST(DiskTopologyTest, WithoutSysfsPartitionsAndVirtualDevicesAreToldByTheirNames)
{
    s::testing::TempFolder noSysfs;
    // A disk whose name ends in a digit has 'p' before its partition numbers; nvme0n10,
    // mmcblk10 and nbd10 are disks of their own.
    std::vector<DiskSample> disks = devices({"sda", "sda1", "sda15", "nvme0n1", "nvme0n1p1", "nvme0n10", "mmcblk0",
                                             "mmcblk0p2", "mmcblk1", "mmcblk10", "nbd1", "nbd1p1", "nbd10", "loop0",
                                             "dm-0", "md0", "md0p1", "md_d0", "sr0", "vda", "vda3"});
    DiskTopology topology(noSysfs.string());
    topology.classify(disks);
    EXPECT_EQ(counted(disks), (std::set<std::string>{"sda", "nvme0n1", "nvme0n10", "mmcblk0", "mmcblk1", "mmcblk10",
                                                     "nbd1", "nbd10", "vda"}));
}

TEST(DiskTopologyTest, DevicesAreExaminedAgainWhenTheNamesChangeOrMediaArrives)
{
    FakeSysfs sysfs;
    sysfs.device("vda", "1000");
    sysfs.device("vdb", "1000");
    sysfs.device("sdc", "0");  // a card reader without a card
    sysfs.device("nvme0c0n1", "1000", {}, "1");
    DiskTopology topology(sysfs.root());
    const std::vector<std::string> names = {"vda", "vdb", "sdc", "nvme0c0n1"};
    std::vector<DiskSample> disks = devices(names);
    topology.classify(disks);
    ASSERT_EQ(counted(disks), (std::set<std::string>{"vda", "vdb"}));

    // While the counts stay, nothing is read again.
    sysfs.device("vdb", "0");
    sysfs.device("sdc", "1000");
    sysfs.device("nvme0c0n1", "1000");
    disks = devices(names);
    topology.classify(disks);
    EXPECT_EQ(counted(disks), (std::set<std::string>{"vda", "vdb"}));

    // Moving counts bring in the card that arrived; a device left out for another reason stays out.
    disks = devices(names);
    for (DiskSample& disk : disks)
        disk.sectorsRead = 8;
    topology.classify(disks);
    EXPECT_EQ(counted(disks), (std::set<std::string>{"vda", "vdb", "sdc"}));

    // A new set of names has every device examined again.
    sysfs.device("vdd", "1000");
    disks = devices({"vda", "vdb", "sdc", "nvme0c0n1", "vdd"});
    topology.classify(disks);
    EXPECT_EQ(counted(disks), (std::set<std::string>{"vda", "sdc", "nvme0c0n1", "vdd"}));
}

}  // namespace
}  // namespace s::platform::perf::provider
