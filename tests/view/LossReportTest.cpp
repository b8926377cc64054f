#include "view/LossReport.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace fa = s::file::gui::dialogs::fileaccess;

namespace {

fa::DriveLosses watched(std::string root, WatchLossCounts counts, std::string backend = "inotify")
{
    fa::DriveLosses drive;
    drive.root = std::move(root);
    drive.backend = std::move(backend);
    drive.counts = counts;
    return drive;
}

fa::DriveLosses lesser(std::string root, std::string note)
{
    fa::DriveLosses drive = watched(std::move(root), {});
    drive.backendNote = std::move(note);
    return drive;
}

fa::DriveLosses unwatched(std::string root, int error)
{
    fa::DriveLosses drive;
    drive.root = std::move(root);
    drive.watchError = error;
    return drive;
}

}  // namespace

TEST(LossReport, LabelIsEmptyWhileNothingWasLostAndSumsDrivesOtherwise)
{
    struct Case {
        std::vector<fa::DriveLosses> drives;
        std::string label;
    };
    const Case cases[] = {
        {{}, ""},
        {{watched("/", {}), watched("/home", {.rescans = 0, .leftAtStop = 3})}, ""},
        {{watched("/", {.overflows = 1})}, "Changes lost: the queue overflowed 1 time"},
        {{watched("/", {.overflows = 1}), watched("/home", {.overflows = 1, .blindDirectories = 40})},
         "Changes lost: the queue overflowed 2 times \xC2\xB7 40 folders not watched"},
        {{watched("/", {.unreadDirectories = 1, .namesTooLong = 1})}, "2 changes not seen"},
        {{watched("/", {.namesTooLong = 1, .droppedByHelper = 500}, "ostrel-watcher")}, "501 changes not seen"},
        {{watched("/", {}), unwatched("/data", EACCES)}, "/data not watched"},
        {{unwatched("/data", EACCES), unwatched("/srv", ENOENT)}, "2 drives not watched"},
        {{watched("/", {}, "ostrel-watcher"), lesser("/home", "ostrel-watcher is not installed")},
         "/home watched with inotify"},
        {{watched("/", {.unreadableDirectories = 1}), watched("/home", {.unreadableDirectories = 4})},
         "5 folders cannot be read"},
        {{lesser("/", "a"), lesser("/home", "b"), watched("/srv", {.overflows = 1})},
         "Changes lost: the queue overflowed 1 time \xC2\xB7 2 drives watched with inotify"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fa::lossLabelText(c.drives), c.label);
}

TEST(LossReport, ExplanationNamesTheCauseAndTheFix)
{
    const std::vector<fa::DriveLosses> drives{
        watched("/", {.overflows = 2, .rescans = 2}),
        watched("/home", {.blindDirectories = 40}),
        unwatched("/data", EACCES),
    };
    const std::string text = fa::lossExplanation(drives, 8192);
    EXPECT_NE(text.find("/: the kernel's queue of changes overflowed 2 times"), std::string::npos) << text;
    EXPECT_NE(text.find("fs.inotify.max_queued_events"), std::string::npos) << text;
    EXPECT_NE(text.find("/home: 40 folders are not watched"), std::string::npos) << text;
    EXPECT_NE(text.find("fs.inotify.max_user_watches = 8192"), std::string::npos) << text;
    EXPECT_NE(text.find("sudo sysctl fs.inotify.max_user_watches="), std::string::npos) << text;
    EXPECT_NE(text.find("/data cannot be watched"), std::string::npos) << text;
    const std::string dropped = fa::lossExplanation({watched("/", {.droppedByHelper = 1}, "ostrel-watcher")}, 8192);
    EXPECT_NE(dropped.find("/: ostrel-watcher dropped 1 change that Ostrel did not take in time"),
              std::string::npos)
        << dropped;

    // Without the limit known, the setting is still named.
    const std::string unknown = fa::lossExplanation({watched("/", {.blindDirectories = 1})}, 0);
    EXPECT_NE(unknown.find("fs.inotify.max_user_watches) is reached"), std::string::npos) << unknown;
}

TEST(LossReport, FoldersThatCannotBeReadAreNamedWithTheWayToSeeThem)
{
    struct Case {
        std::uint64_t count;
        std::vector<std::string> first;
        std::string text;
    };
    const std::string how = ". Members of the group ostrel see them through ostrel-watcher: join it with 'sudo "
                            "adduser $USER ostrel', then log out and in.";
    const Case cases[] = {
        {1, {"/home/locked"}, "/home: 1 folder cannot be read by you, so changes in it are not seen: /home/locked" + how},
        {5, {"/home/a", "/home/b", "/home/c"},
         "/home: 5 folders cannot be read by you, so changes in them are not seen: /home/a, /home/b, /home/c and 2 "
         "more" +
             how},
    };
    for (const Case& c : cases) {
        fa::DriveLosses drive = watched("/home", {.unreadableDirectories = c.count});
        drive.firstUnreadable = c.first;
        EXPECT_EQ(fa::lossExplanation({drive}, 8192), c.text);
    }
}

TEST(LossReport, ADriveWatchedFolderByFolderSaysWhyAndHowToDoBetter)
{
    const std::string text = fa::lossExplanation(
        {watched("/", {}, "ostrel-watcher"),
         lesser("/home", "you may not run ostrel-watcher: watching whole disks is for members of the group ostrel")},
        8192);
    EXPECT_EQ(text.find("/ is watched"), std::string::npos) << text;
    EXPECT_NE(text.find("/home is watched with inotify, folder by folder, not as a whole disk: you may not run "
                        "ostrel-watcher: watching whole disks is for members of the group ostrel."),
              std::string::npos)
        << text;
}
