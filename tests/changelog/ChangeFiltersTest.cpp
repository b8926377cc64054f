/*
 * Tests the change-log filter helpers. owningDrive maps a path to the index of the longest root
 * that contains it, matching only on whole path components. FilterSnapshot::isVisible shows a
 * change only when both its kind flag and its owning root's flag are on. ChangeFilters loads and
 * saves those flags through the settings store and keeps one-shot change marks that
 * takeDriveChange and takeKindChange consume.
 */
#include "ChangeLogTestSupport.h"
#include "changelog/ChangeFilters.h"
#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace changelog_test;
using K = fa::ChangeKind;

// "/homework/f" belongs to "/" (0), not "/home", because "work" continues the component.
// "/home/u/database" belongs to "/home" (1), not "/home/u/data". A root with a trailing slash,
// "/srv/", still owns "/srv/x" (4). Relative and empty paths have no owner (-1).
TEST(OwningDrive, LongestMountPointOnAComponentBoundary)
{
    const std::vector<std::string> roots = {"/", "/home", "/home/u/data", "/mnt/a b", "/srv/"};
    const struct {
        const char* path;
        int owner;
    } cases[] = {
        {"/etc/passwd", 0},
        {"/", 0},
        {"/home", 1},
        {"/home/", 1},
        {"/home/u/f", 1},
        {"/homework/f", 0},
        {"/home/u/data", 2},
        {"/home/u/data/f", 2},
        {"/home/u/database", 1},
        {"/mnt/a b/c", 3},
        {"/mnt/a bc", 0},
        {"/srv/x", 4},
        {"relative/path", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fa::owningDrive(roots, c.path), c.owner) << c.path;

    // Without a "/" root, a path outside every root gets -1; "/tmp" is only a prefix of the root,
    // not inside it.
    const std::vector<std::string> watched = {"/tmp/w"};
    EXPECT_EQ(fa::owningDrive(watched, "/tmp/w/x"), 0);
    EXPECT_EQ(fa::owningDrive(watched, "/tmp/wx"), -1);
    EXPECT_EQ(fa::owningDrive(watched, "/tmp"), -1);
}

TEST(FilterSnapshot, VisibleWhenItsKindAndItsOwnDriveAreOn)
{
    // The KindFlags order the cases bear out is Created, Deleted, Written, Renamed. A
    // default-constructed {} lets every kind through, and the Renamed flag hides both RenamedFrom
    // and RenamedTo.
    const std::vector<std::string> roots = {"/", "/home"};
    const struct {
        std::vector<char> drives;
        fa::KindFlags kinds;
        K kind;
        const char* path;
        bool visible;
    } cases[] = {
        {{1, 1}, {}, K::Created, "/home/f", true},
        {{1, 0}, {}, K::Created, "/home/f", false},
        {{0, 1}, {}, K::Created, "/etc/f", false},
        {{0, 1}, {}, K::Created, "/homework", false},
        {{1, 1}, {true, true, true, false}, K::RenamedFrom, "/etc/f", false},
        {{1, 1}, {true, true, true, false}, K::RenamedTo, "/etc/f", false},
        {{1, 1}, {true, true, false, true}, K::Written, "/etc/f", false},
        {{1, 1}, {false, true, true, true}, K::Created, "/etc/f", false},
        {{1, 1}, {true, false, true, true}, K::Deleted, "/etc/f", false},
        {{1, 1}, {true, false, true, true}, K::Created, "/etc/f", true},
        {{1, 1}, {}, K::Written, "relative", false},
    };
    // "/homework" falls to root 0, which is off here, so it is hidden even though "/home" is on. A
    // relative path has no owner and is hidden with every flag on.
    for (const auto& c : cases) {
        const fa::FilterSnapshot snapshot{c.drives, c.kinds, {}};
        s::thread::PooledPtr<fa::Change> change(recordOf(c.kind, c.path));
        EXPECT_EQ(snapshot.isVisible(roots, *change), c.visible) << c.path << " kind " << static_cast<int>(c.kind);
    }
}

// Through the user's settings store as the program keeps it: a file read back by a fresh store.
TEST(ChangeFiltersSettings, DriveKeysAreWholeMountPointsAndMissingOnesMeanOn)
{
    constexpr const char* kBase = "Software\\Quillon\\Quillon Ostrel\\SaveData";
    s::testing::TempFolder folder;
    const std::string file = folder.file("settings.xml");
    {
        s::reg::win::RegistryStore store(file);
        const auto settings = s::reg::MappedData::open(store, kBase);
        // A drive's key is its whole mount point with 0 meaning off, and a kind's key is its name
        // as a bool.
        ASSERT_TRUE(settings->setS32("View", "/home", 0));
        ASSERT_TRUE(settings->setBool("View", "Written", false));

        fa::ChangeFilters filters({"/", "/home", "/mnt/data"});
        filters.load(*settings);
        const fa::FilterSnapshot loaded = filters.snapshot();
        // Only "/home" was stored, so the roots with no key load as on: {1, 0, 1}.
        EXPECT_EQ(loaded.driveEnabled, (std::vector<char>{1, 0, 1}));
        EXPECT_EQ(loaded.kinds, (fa::KindFlags{true, true, false, true}));
        EXPECT_FALSE(filters.hasChanges()) << "loading is not a change";

        // takeDriveChange hands back the whole vector after the two edits and clears the mark.
        filters.setDriveEnabled(2, false, settings.get());
        filters.setDriveEnabled(1, true, settings.get());
        std::vector<char> drives;
        ASSERT_TRUE(filters.takeDriveChange(drives));
        EXPECT_EQ(drives, (std::vector<char>{1, 1, 0}));
        EXPECT_FALSE(filters.takeDriveChange(drives)) << "the mark is taken once";

        filters.setKindFlags({false, true, true, false}, settings.get());
        fa::KindFlags kinds;
        ASSERT_TRUE(filters.takeKindChange(kinds));
        EXPECT_EQ(kinds, (fa::KindFlags{false, true, true, false}));
        EXPECT_FALSE(filters.hasChanges());

        // Index 7 is past the three roots, so the call is ignored.
        filters.setDriveEnabled(7, false, settings.get());
        EXPECT_FALSE(filters.hasChanges()) << "a drive that is not in the list changes nothing";
    }
    s::reg::win::RegistryStore store(file);
    const auto settings = s::reg::MappedData::open(store, kBase);
    // Drive flags written by the setter are S32 values, while the untouched "/" still has no key.
    EXPECT_EQ(settings->getS32("View", "/mnt/data", -1), 0);
    EXPECT_EQ(settings->getS32("View", "/home", -1), 1);
    EXPECT_FALSE(settings->hasValue("View", "/")) << "an untouched drive writes nothing";
    // setKindFlags wrote all four kinds, including Renamed, which had never been stored before.
    EXPECT_FALSE(settings->getBool("View", "Created", true));
    EXPECT_TRUE(settings->getBool("View", "Deleted", false));
    EXPECT_TRUE(settings->getBool("View", "Written", false));
    EXPECT_FALSE(settings->getBool("View", "Renamed", true));

    fa::ChangeFilters again({"/", "/home", "/mnt/data"});
    again.load(*settings);
    // Reloading from the reopened store gives back the flags written above.
    EXPECT_EQ(again.snapshot().driveEnabled, (std::vector<char>{1, 1, 0}));
}

}  // namespace
