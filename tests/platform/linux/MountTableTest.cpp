/*
 * Checks readFixedDrives against a fake machine built in a temporary folder. The folder holds a
 * mountinfo table and sysfs-style folders for disks, partitions and device-mapper devices. Each
 * device is reachable by its major:minor number under sys/dev/block and by its name under
 * sys/class/block, and mount points are made as real directories. The tests expect several rules.
 * Only mounts of local, non-removable disks are kept, with USB, FireWire, MMC, loop, zram, network
 * and pseudo file systems left out. Only mounts still in sight count, each file system counts
 * once, and the results follow mount order.
 */
#include "platform/ErrorCodes.h"
#include "platform/MountTable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using s::platform::FixedDrive;

// A prepared machine: a mount table, the sysfs entries of its block devices and its mount points.
class Machine {
public:
    // A disk below a device path of sys/devices, with its removable flag.
    fs::path disk(const std::string& devicePath, const std::string& name, unsigned major, unsigned minor,
                  bool removable = false)
    {
        // The disk's folder sits below its bus path, so the link targets show the bus the disk
        // hangs on.
        const fs::path folder = m_root.path() / "sys/devices" / devicePath / "block" / name;
        // TempFolder::write takes a path relative to the root, hence the relative path. The flag
        // is written as "1\n" or "0\n".
        m_root.write(fs::relative(folder / "removable", m_root.path()), removable ? "1\n" : "0\n");
        link(folder, name, major, minor);
        return folder;
    }

    fs::path partition(const fs::path& disk, const std::string& name, unsigned major, unsigned minor)
    {
        const fs::path folder = disk / name;
        // Partitions nest inside their disk's folder and carry a partition file, so the disk they
        // belong to is their parent folder.
        m_root.write(fs::relative(folder / "partition", m_root.path()), "1\n");
        link(folder, name, major, minor);
        return folder;
    }

    // A device-mapper device made of the given devices.
    fs::path stacked(const std::string& name, unsigned major, unsigned minor, const std::vector<fs::path>& below)
    {
        // Device-mapper devices live under virtual/block. Their slaves links point at the device
        // folders they are built on.
        const fs::path folder = m_root.path() / "sys/devices/virtual/block" / name;
        fs::create_directories(folder / "slaves");
        for (const fs::path& device : below)
            fs::create_directory_symlink(device, folder / "slaves" / device.filename());
        m_root.write(fs::relative(folder / "removable", m_root.path()), "0\n");
        link(folder, name, major, minor);
        return folder;
    }

    // substr(1) drops the leading '/' so the absolute path lands inside the fake root. The path
    // must start with '/'.
    void directory(const std::string& path) { fs::create_directories(m_root.path() / path.substr(1)); }
    void file(const std::string& path) { m_root.write(path.substr(1), "x"); }

    void mountInfo(const std::string& text) { m_root.write("mountinfo", text); }

    std::vector<FixedDrive> read(int* error = nullptr) const
    {
        std::vector<FixedDrive> drives;
        // The first argument is the table to parse. The second is the fake root, under which the
        // sys entries and mount points were made.
        const int result = s::platform::readFixedDrives({(m_root.path() / "mountinfo").string(), m_root.string()}, drives);
        // Callers that pass no pointer ignore the result code.
        if (error != nullptr)
            *error = result;
        return drives;
    }

    std::vector<std::string> mountPoints() const
    {
        std::vector<std::string> points;
        for (const FixedDrive& drive : read())
            points.push_back(drive.mountPoint);
        return points;
    }

private:
    void link(const fs::path& folder, const std::string& name, unsigned major, unsigned minor)
    {
        fs::create_directories(m_root.path() / "sys/dev/block");
        fs::create_directories(m_root.path() / "sys/class/block");
        // Both links lead to the same folder, so a device can be looked up by its number from the
        // table or by its name.
        fs::create_directory_symlink(folder, m_root.path() / "sys/dev/block" / (std::to_string(major) + ":" + std::to_string(minor)));
        fs::create_directory_symlink(folder, m_root.path() / "sys/class/block" / name);
    }

    s::testing::TempFolder m_root;
};

// These device paths differ in their bus segments (ata, usb, fw, nvme, mmc_host), which is what
// the removable-bus rules look at.
constexpr const char* kSata = "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0";
constexpr const char* kUsb = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
constexpr const char* kFireWire = "pci0000:00/0000:00:1c.0/0000:03:00.0/fw1/fw1.0/host7/target7:0:0/7:0:0:0";
constexpr const char* kNvme = "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0";
constexpr const char* kMmc = "pci0000:00/0000:00:1e.0/mmc_host/mmc0/mmc0:0001";

TEST(ReadFixedDrives, KeepsLocalFixedDisksOncePerFileSystemInMountOrder)
{
    Machine machine;
    const fs::path sda = machine.disk(kSata, "sda", 8, 0);
    machine.partition(sda, "sda1", 8, 1);
    machine.partition(sda, "sda2", 8, 2);
    const fs::path sda3 = machine.partition(sda, "sda3", 8, 3);
    machine.partition(sda, "sda4", 8, 4);
    const fs::path sdb = machine.disk(kUsb, "sdb", 8, 16);
    machine.partition(sdb, "sdb1", 8, 17);
    const fs::path sdb2 = machine.partition(sdb, "sdb2", 8, 18);
    const fs::path sdc = machine.disk(kSata, "sdc", 8, 32, true);
    machine.partition(sdc, "sdc1", 8, 33);
    machine.partition(machine.disk(kFireWire, "sdd", 8, 48), "sdd1", 8, 49);
    machine.partition(machine.disk(kMmc, "mmcblk0", 179, 0), "mmcblk0p1", 179, 1);
    machine.partition(machine.disk(kNvme, "nvme0n1", 259, 0), "nvme0n1p2", 259, 2);
    // "virtual" puts loop0 and zram0 under sys/devices/virtual, so they have no bus.
    machine.disk("virtual", "loop0", 7, 0);
    machine.disk("virtual", "zram0", 252, 0);
    // dm-0 is built on the SATA partition sda3 and counts as fixed. dm-1 is built on the USB
    // partition sdb2 and does not.
    machine.stacked("dm-0", 253, 0, {sda3});
    machine.stacked("dm-1", 253, 1, {sdb2});
    for (const char* point : {"/", "/home", "/data", "/data2/sub", "/var", "/tmp", "/proc", "/media/usb", "/media/card",
                              "/media/fw", "/media/sd", "/snap/core/1", "/mnt/image", "/mnt/nfs", "/mnt/fuse",
                              "/mnt/crypt-usb", "/run/overlay", "/srv/data", "/mnt/spaced name", "/mnt/swap"})
        machine.directory(point);
    machine.mountInfo(
        "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
        "22 21 0:20 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "23 21 0:22 / /tmp rw shared:13 - tmpfs tmpfs rw,size=100k\n"
        "24 21 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
        "25 21 0:35 /@sub /data2/sub rw - btrfs /dev/nvme0n1p2 rw,subvol=/@sub\n"
        "26 21 0:35 /@data /data rw - btrfs /dev/nvme0n1p2 rw,subvol=/@data\n"
        "27 21 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
        "28 21 8:33 / /media/card rw - ext4 /dev/sdc1 rw\n"
        "29 21 8:49 / /media/fw rw - ext4 /dev/sdd1 rw\n"
        "30 21 179:1 / /media/sd rw - ext4 /dev/mmcblk0p1 rw\n"
        "31 21 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
        "32 21 7:0 / /mnt/image rw - ext4 /dev/loop0 rw\n"
        "33 21 0:40 / /mnt/nfs rw - nfs4 server:/export rw\n"
        "34 21 0:41 / /mnt/fuse rw - fuse.sshfs user@host: rw\n"
        "35 21 8:1 /srv /srv/data rw - ext4 /dev/sda1 rw\n"
        "36 21 253:0 / /var rw - ext4 /dev/mapper/vg-var rw\n"
        "37 21 253:1 / /mnt/crypt-usb rw - ext4 /dev/mapper/usbcrypt rw\n"
        "38 21 0:36 / /run/overlay rw - overlay overlay rw,lowerdir=/a\n"
        "39 21 8:4 / /mnt/spaced\\040name rw - ext4 /dev/sda4 rw\n"
        "40 21 252:0 / /mnt/swap rw - ext4 /dev/zram0 rw\n");

    // The expected points are traced from the table. "/" and "/home" are SATA partitions. "/data"
    // wins over "/data2/sub" because the two btrfs subvolumes lie side by side and "/data" is the
    // shorter point. "/srv/data" shows a folder of sda1, which is already counted under "/".
    // "/var" is dm-0. "/mnt/spaced name" is sda4. Everything else is a removable disk, loop, zram,
    // network, FUSE, overlay or pseudo mount.
    const std::vector<FixedDrive> drives = machine.read();
    std::vector<std::string> points;
    for (const FixedDrive& drive : drives)
        points.push_back(drive.mountPoint);
    // The table's \040 escape in the mount point comes back as a space.
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/home", "/data", "/var", "/mnt/spaced name"}));
    ASSERT_EQ(drives.size(), 5u);
    EXPECT_EQ(drives[0].source, "/dev/sda1");
    EXPECT_EQ(drives[0].fileSystem, "ext4");
    EXPECT_EQ(drives[2].fileSystem, "btrfs");
}

TEST(ReadFixedDrives, HiddenMountsAndMountsOfFilesAreLeftOut)
{
    Machine machine;
    const fs::path sda = machine.disk(kSata, "sda", 8, 0);
    for (unsigned minor = 1; minor <= 5; ++minor)
        machine.partition(sda, "sda" + std::to_string(minor), 8, minor);
    machine.directory("/mnt/over/inner");
    machine.file("/etc/hostname");
    machine.mountInfo(
        "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "22 21 8:2 / /mnt/over rw - ext4 /dev/sda2 rw\n"
        "23 22 8:3 / /mnt/over/inner rw - ext4 /dev/sda3 rw\n"
        "24 22 8:4 / /mnt/over rw - ext4 /dev/sda4 rw\n"
        "25 21 8:5 /containers/x/hostname /etc/hostname rw - ext4 /dev/sda5 rw\n");
    // The second mount on /mnt/over covers both the first one and /mnt/over/inner, which was
    // mounted on it. /etc/hostname is a file, so that mount is left out.
    const std::vector<FixedDrive> drives = machine.read();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].mountPoint, "/");
    EXPECT_EQ(drives[1].mountPoint, "/mnt/over");
    EXPECT_EQ(drives[1].source, "/dev/sda4") << "the later mount hides the earlier one and what is mounted on it";
}

// Each table as the kernel writes it: a mount made on a mount point that is already one has the
// mount on top there as its parent.
TEST(ReadFixedDrives, OnlyMountsInSightCount)
{
    // Each case lists the expected sources in table order, after hidden mounts are dropped.
    const struct {
        const char* what;
        const char* table;
        std::vector<std::string> sources;
    } cases[] = {
        {"the upper of two mounts on one place",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/x rw - ext4 /dev/sda2 rw\n"
         "23 22 8:3 / /mnt/x rw - ext4 /dev/sda3 rw\n",
         {"/dev/sda1", "/dev/sda3"}},
        {"three on one place",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/x rw - ext4 /dev/sda2 rw\n"
         "23 22 8:3 / /mnt/x rw - ext4 /dev/sda3 rw\n"
         "24 23 8:4 / /mnt/x rw - ext4 /dev/sda4 rw\n",
         {"/dev/sda1", "/dev/sda4"}},
        {"an automount point with its file system on it",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "30 21 0:40 / /boot/efi rw,relatime shared:16 - autofs systemd-1 rw,fd=29,pgrp=1,timeout=0,direct\n"
         "31 30 8:2 / /boot/efi rw,relatime shared:17 - vfat /dev/sda2 rw,fmask=0077\n",
         {"/dev/sda1", "/dev/sda2"}},
        {"a mount inside the upper mount",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/x rw - ext4 /dev/sda2 rw\n"
         "23 22 8:3 / /mnt/x rw - ext4 /dev/sda3 rw\n"
         "24 23 8:4 / /mnt/x/in rw - ext4 /dev/sda4 rw\n",
         {"/dev/sda1", "/dev/sda3", "/dev/sda4"}},
        {"a mount inside the covered mount",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/x rw - ext4 /dev/sda2 rw\n"
         "23 22 8:3 / /mnt/x/in rw - ext4 /dev/sda3 rw\n"
         "24 22 8:4 / /mnt/x rw - ext4 /dev/sda4 rw\n",
         {"/dev/sda1", "/dev/sda4"}},
        {"a stack inside the covered mount",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/x rw - ext4 /dev/sda2 rw\n"
         "23 22 8:3 / /mnt/x/in rw - ext4 /dev/sda3 rw\n"
         "24 23 8:4 / /mnt/x/in rw - ext4 /dev/sda4 rw\n"
         "25 22 8:5 / /mnt/x rw - ext4 /dev/sda5 rw\n",
         {"/dev/sda1", "/dev/sda5"}},
        {"a later mount on a folder above",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/a/b rw - ext4 /dev/sda2 rw\n"
         "23 21 8:3 / /mnt/a rw - ext4 /dev/sda3 rw\n",
         {"/dev/sda1", "/dev/sda3"}},
        {"a later mount beside, on a longer name",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
         "23 21 8:3 / /mnt/ab rw - ext4 /dev/sda3 rw\n",
         {"/dev/sda1", "/dev/sda2", "/dev/sda3"}},
        {"a second mount on the root",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /home rw - ext4 /dev/sda2 rw\n"
         "23 21 8:3 / / rw - ext4 /dev/sda3 rw\n",
         {"/dev/sda3"}},
        {"two mounts of one parent on one place",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/x rw - ext4 /dev/sda2 rw\n"
         "23 21 8:3 / /mnt/x rw - ext4 /dev/sda3 rw\n",
         {"/dev/sda1", "/dev/sda3"}},
        {"a mount moved into a later one keeps its line",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 23 8:4 / /mnt/a/in rw - ext4 /dev/sda4 rw\n"
         "23 21 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n",
         {"/dev/sda1", "/dev/sda4", "/dev/sda2"}},
        {"parents in a loop",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 23 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
         "23 22 8:3 / /mnt/b rw - ext4 /dev/sda3 rw\n",
         {"/dev/sda1"}},
    };
    for (const auto& c : cases) {
        Machine machine;
        const fs::path sda = machine.disk(kSata, "sda", 8, 0);
        for (unsigned minor = 1; minor <= 5; ++minor)
            machine.partition(sda, "sda" + std::to_string(minor), 8, minor);
        // Making /mnt/x/in and /mnt/a/in also makes /mnt/x and /mnt/a, so every mount point in the
        // tables exists.
        for (const char* point : {"/home", "/boot/efi", "/mnt/x/in", "/mnt/a/b", "/mnt/a/in", "/mnt/ab", "/mnt/b"})
            machine.directory(point);
        machine.mountInfo(c.table);
        std::vector<std::string> sources;
        for (const FixedDrive& drive : machine.read())
            sources.push_back(drive.source);
        EXPECT_EQ(sources, c.sources) << c.what;
    }
}

TEST(ReadFixedDrives, AFileSystemMountedAgainCountsUnderTheMountShowingMostOfIt)
{
    // Mounts of one device number are one file system. The mount kept is the one whose root holds
    // the others' roots, like "/" over "/srv" or "/a" over "/a/b". Roots that only share a prefix,
    // like "/ab" and "/a", are side by side. For side-by-side roots and equal roots, the shorter
    // mount point wins, and on equal length the first line wins. The kept mount appears at its own
    // line's place, as "/mnt/disk" does after "/data".
    const struct {
        const char* what;
        const char* table;
        std::vector<std::string> points;
    } cases[] = {
        {"a folder bound to a shorter path",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/disk rw - ext4 /dev/sda2 rw\n"
         "23 21 8:2 /srv /srv rw - ext4 /dev/sda2 rw\n",
         {"/", "/mnt/disk"}},
        {"the bound folder first: the whole keeps its own place",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 /srv /srv rw - ext4 /dev/sda2 rw\n"
         "23 21 8:3 / /data rw - ext4 /dev/sda3 rw\n"
         "24 21 8:2 / /mnt/disk rw - ext4 /dev/sda2 rw\n",
         {"/", "/data", "/mnt/disk"}},
        {"a folder inside a bound folder",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 /a/b /x rw - ext4 /dev/sda2 rw\n"
         "23 21 8:2 /a /mnt/long rw - ext4 /dev/sda2 rw\n",
         {"/", "/mnt/long"}},
        {"a root that only begins like another one",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 /ab /x rw - ext4 /dev/sda2 rw\n"
         "23 21 8:2 /a /mnt/long rw - ext4 /dev/sda2 rw\n",
         {"/", "/x"}},
        {"the same root twice: the shorter mount point",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/disk rw - ext4 /dev/sda2 rw\n"
         "23 21 8:2 / /d rw - ext4 /dev/sda2 rw\n",
         {"/", "/d"}},
        {"the same root and length: the first",
         "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "22 21 8:2 / /mnt/aa rw - ext4 /dev/sda2 rw\n"
         "23 21 8:2 / /mnt/bb rw - ext4 /dev/sda2 rw\n",
         {"/", "/mnt/aa"}},
        {"subvolumes side by side: the shorter mount point",
         "21 1 0:35 /@/.snapshots/1/snapshot / rw - btrfs /dev/sda2 rw\n"
         "22 21 0:35 /@/home /home rw - btrfs /dev/sda2 rw\n"
         "23 21 0:35 /@/var /var rw - btrfs /dev/sda2 rw\n",
         {"/"}},
        {"the top of the subvolumes",
         "21 1 0:35 /@ / rw - btrfs /dev/sda2 rw\n"
         "22 21 0:35 /@home /home rw - btrfs /dev/sda2 rw\n"
         "23 21 0:35 / /mnt/pool rw - btrfs /dev/sda2 rw\n",
         {"/mnt/pool"}},
    };
    for (const auto& c : cases) {
        Machine machine;
        const fs::path sda = machine.disk(kSata, "sda", 8, 0);
        for (unsigned minor = 1; minor <= 3; ++minor)
            machine.partition(sda, "sda" + std::to_string(minor), 8, minor);
        for (const char* point : {"/mnt/disk", "/srv", "/data", "/x", "/mnt/long", "/d", "/mnt/aa", "/mnt/bb", "/home",
                                  "/var", "/mnt/pool"})
            machine.directory(point);
        machine.mountInfo(c.table);
        // Compares the mount points only, in the order readFixedDrives returns them.
        EXPECT_EQ(machine.mountPoints(), c.points) << c.what;
    }
}

TEST(ReadFixedDrives, DamagedLinesAreSkipped)
{
    Machine machine;
    machine.partition(machine.disk(kSata, "sda", 8, 0), "sda1", 8, 1);
    machine.directory("/home");
    // Every line but the last fails a different check. They show a missing "-" separator, "8-1"
    // instead of major:minor, a non-numeric id, a relative mount point, nothing after the file
    // system type, and an escape cut off by the end of the field. The last line has no newline and
    // is still read. Its parent id 1 is absent from the table, and the mount is kept anyway.
    machine.mountInfo(
        "garbage\n"
        "\n"
        "1 2 3\n"
        "21 1 8:1 / / rw shared:1 ext4 /dev/sda1 rw\n"
        "21 1 8-1 / / rw - ext4 /dev/sda1 rw\n"
        "x 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "21 1 8:1 / relative rw - ext4 /dev/sda1 rw\n"
        "21 1 8:1 / /home rw - ext4\n"
        "22 1 8:1 / /home\\ rw - ext4 /dev/sda1 rw\n"
        "23 1 8:1 / /home rw - ext4 /dev/sda1 rw");
    EXPECT_EQ(machine.mountPoints(), std::vector<std::string>{"/home"});
}

TEST(ReadFixedDrives, MissingTableIsAnError)
{
    // The stale entry shows that the output vector is emptied even when the table cannot be read.
    std::vector<FixedDrive> drives{{"/stale", "", ""}};
    EXPECT_EQ(s::platform::readFixedDrives({"/nonexistent/mountinfo", ""}, drives), s::platform::kErrorFileNotFound);
    EXPECT_TRUE(drives.empty());
}

}  // namespace
