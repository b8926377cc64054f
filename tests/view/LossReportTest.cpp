/*
 * Checks the texts that tell which changes a watch lost. lossLabelText sums the DriveLosses of all
 * drives into one status-bar label, lossExplanation writes one paragraph per drive with cause and
 * remedy and takes the inotify watch limit, and lossMessage joins the two. The helpers below build
 * each drive in one of three ways: watched with loss counts, watched by inotify with a note saying
 * why the whole-disk backend was not had, or not watched with an error. Every text is fetched
 * through the Localizer, so the tests switch language on the fixture's localizer and compare the
 * results against English.
 */
#include "ViewTesting.h"
#include "lang/Localizer.h"
#include "platform/ErrorCodes.h"
#include "view/LossReport.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace fa = s::file::gui::dialogs::fileaccess;
using Note = s::platform::WatchNote;
using Reason = Note::Reason;

namespace {

// Builds a watch note from a reason, an optional detail and whether the watch fell back.
Note noteOf(Reason reason, std::string detail = {}, bool fellBack = false)
{
    return Note{reason, std::move(detail), fellBack};
}

// A drive watched by the given backend, inotify unless another is named, with the given loss
// counts and no note or error.
fa::DriveLosses watched(std::string root, WatchLossCounts counts, std::string backend = "inotify")
{
    fa::DriveLosses drive;
    drive.root = std::move(root);
    drive.backend = std::move(backend);
    drive.counts = counts;
    return drive;
}

// A drive with no losses counted but with a note explaining why it is watched by inotify, folder
// by folder.
fa::DriveLosses lesser(std::string root, Note note)
{
    fa::DriveLosses drive = watched(std::move(root), {});
    drive.backendNote = std::move(note);
    return drive;
}

// A drive with only a watch error and no backend, so its root could not be watched at all.
fa::DriveLosses unwatched(std::string root, int error)
{
    fa::DriveLosses drive;
    drive.root = std::move(root);
    drive.watchError = error;
    return drive;
}

}  // namespace

class LossReport : public ::testing::Test {
protected:
    // The English expectations below need this localizer to start in English. Several tests switch
    // it to other languages partway through.
    s::thread::PooledPtr<s::lang::Localizer> localizer = view_test::programLocalizer();
};

TEST_F(LossReport, LabelIsEmptyWhileNothingWasLostAndSumsDrivesOtherwise)
{
    struct Case {
        std::vector<fa::DriveLosses> drives;
        std::string label;
    };
    // Rescans and changes left at stop do not count for the label, so drives with only those give
    // an empty label. Counts of one kind are summed over drives: overflows 1 + 1 give 2, and an
    // unread folder plus a too-long name give 2. A too-long name plus 500 changes dropped by the
    // helper give 501. Several parts are joined by a separator, with overflows first.
    const Case cases[] = {
        {{}, ""},
        {{watched("/", {}), watched("/home", {.rescans = 0, .leftAtStop = 3})}, ""},
        {{watched("/", {.overflows = 1})}, "Changes lost \xE2\x80\x93 queue overflows: 1"},
        {{watched("/", {.overflows = 1}), watched("/home", {.overflows = 1, .blindDirectories = 40})},
         "Changes lost \xE2\x80\x93 queue overflows: 2 \xC2\xB7 Folders not watched: 40"},
        {{watched("/", {.unreadDirectories = 1, .namesTooLong = 1})}, "Changes not seen: 2"},
        {{watched("/", {.namesTooLong = 1, .droppedByHelper = 500}, "ostrel-watcher")}, "Changes not seen: 501"},
        {{watched("/", {}), unwatched("/data", EACCES)}, "/data not watched"},
        {{unwatched("/mnt/\u202Eatad", EACCES)}, "/mnt/<U+202E>atad not watched"},
        {{unwatched("/data", EACCES), unwatched("/srv", ENOENT)}, "Drives not watched: 2"},
        {{watched("/", {}, "ostrel-watcher"), lesser("/home", noteOf(Reason::HelperMissing, "/usr/lib/ostrel/ostrel-watcher"))},
         "/home watched with inotify"},
        {{watched("/", {.unreadableDirectories = 1}), watched("/home", {.unreadableDirectories = 4})},
         "Folders that cannot be read: 5"},
        {{lesser("/", noteOf(Reason::NotAMember)), lesser("/home", noteOf(Reason::NotWhole)), watched("/srv", {.overflows = 1})},
         "Changes lost \xE2\x80\x93 queue overflows: 1 \xC2\xB7 Drives watched with inotify: 2"},
    };
    // One unwatched drive is named by its root, with a hidden character shown as a token. Two or
    // more unwatched drives are only counted. A drive with a note is named as watched with
    // inotify, and two such drives are counted.
    for (const Case& c : cases)
        EXPECT_EQ(fa::lossLabelText(c.drives, *localizer), c.label);
}

TEST_F(LossReport, ExplanationNamesTheCauseAndTheFix)
{
    // One drive with overflows, one with folders not watched and one not watched at all. Each gets
    // its own paragraph, and each paragraph starts with the drive's root.
    const std::vector<fa::DriveLosses> drives{
        watched("/", {.overflows = 2, .rescans = 2}),
        watched("/home", {.blindDirectories = 40}),
        unwatched("/data", EACCES),
    };
    // The limit 8192 is passed in so the explanation can quote it and suggest a sysctl command
    // that raises it.
    const std::string text = fa::lossExplanation(drives, 8192, *localizer);
    EXPECT_NE(text.find("/: changes made while the kernel's queue of changes overflowed are missing (overflows: 2)."), std::string::npos) << text;
    EXPECT_NE(text.find("fs.inotify.max_queued_events"), std::string::npos) << text;
    EXPECT_NE(text.find("/home: folders not watched, because the limit of inotify watches (fs.inotify.max_user_watches) is reached: 40."), std::string::npos) << text;
    EXPECT_NE(text.find("The limit is 8192."), std::string::npos) << text;
    EXPECT_NE(text.find("sudo sysctl fs.inotify.max_user_watches="), std::string::npos) << text;
    EXPECT_NE(text.find("/data cannot be watched"), std::string::npos) << text;
    // Changes dropped by the helper are explained with the backend named for the drive.
    const std::string dropped = fa::lossExplanation({watched("/", {.droppedByHelper = 1}, "ostrel-watcher")}, 8192, *localizer);
    EXPECT_NE(dropped.find("/: changes ostrel-watcher dropped because Ostrel did not take them in time (it was stopped or too busy): 1."),
              std::string::npos)
        << dropped;

    // Without the limit known, the setting is still named.
    const std::string unknown = fa::lossExplanation({watched("/", {.blindDirectories = 1})}, 0, *localizer);
    // A limit of 0 gives no number, only the advice to raise the setting.
    EXPECT_NE(unknown.find("Raise it with sysctl."), std::string::npos) << unknown;
}

TEST_F(LossReport, FoldersThatCannotBeReadAreNamedWithTheWayToSeeThem)
{
    struct Case {
        std::uint64_t count;
        std::vector<std::string> first;
        std::string named;
    };
    // The explanation lists the first unreadable folders it was given, with hidden characters as
    // tokens. When the count exceeds the names listed (5 folders, 2 names), a final mark stands
    // for the rest.
    const Case cases[] = {
        {1, {"/home/locked"}, "1 (/home/locked)"},
        {5, {"/home/a", "/home/b\u202Ec"}, "5 (/home/a, /home/b<U+202E>c, \xE2\x80\xA6)"},
    };
    for (const Case& c : cases) {
        fa::DriveLosses drive = watched("/home", {.unreadableDirectories = c.count});
        drive.firstUnreadable = c.first;
        // The whole text is compared, so a drive with only unreadable folders gets exactly this
        // sentence and the way to see those folders.
        EXPECT_EQ(fa::lossExplanation({drive}, 8192, *localizer),
                  "/home: folders you may not read, so changes in them are not seen: " + c.named +
                      ". Members of the group ostrel see them through ostrel-watcher: sudo adduser $USER ostrel, "
                      "then log out and in.");
    }
}

// A drive watched folder by folder says why, and why its changes name no program: members of the
// group ostrel see them (and how to join), unless no whole-disk watch can be had there at all.
TEST_F(LossReport, ADriveWatchedFolderByFolderSaysWhyAndWhoSeesTheProgramsOfItsChanges)
{
    // Two endings. The first is for reasons that joining the group would cure. The second is for
    // reasons where no whole-disk watch can be had at all.
    const std::string join = " Changes there show no program: members of the group ostrel see the program of each "
                             "change through ostrel-watcher (sudo adduser $USER ostrel, then log out and in).";
    const std::string never =
        " Changes there show no program: the kernel names the program of each change only to a whole-disk watch.";
    struct Case {
        Note note;
        std::string why;
        // Refers to one of the two endings above, which outlive the array.
        const std::string& programs;
    };
    // The five helper reasons end with join, while NotWhole, FanotifyCannotWatch and
    // HelperOnlyReachable end with never. A note's detail goes into its sentence: a path with its
    // hidden character as a token, a message as it is, an error number as the system error.
    const Case cases[] = {
        {noteOf(Reason::NotAMember), "you may not run ostrel-watcher: watching whole disks is for members of the group ostrel",
         join},
        {noteOf(Reason::HelperMissing, "/usr/lib/ostrel/ostrel-watcher"),
         "ostrel-watcher is not installed (/usr/lib/ostrel/ostrel-watcher)", join},
        {noteOf(Reason::HelperIncapable, "/opt/o\u202Er/ostrel-watcher"),
         "ostrel-watcher lacks its capabilities (the file system it is on may drop them; reinstall the package, or "
         "as root: setcap cap_sys_admin,cap_dac_read_search=ep /opt/o<U+202E>r/ostrel-watcher)",
         join},
        {noteOf(Reason::HelperEnded, {}, true), "ostrel-watcher ended", join},
        {noteOf(Reason::HelperChannelFailed, "Broken pipe", true), "the connection to ostrel-watcher failed: Broken pipe",
         join},
        {noteOf(Reason::NotWhole), "the file system cannot be watched whole", never},
        {noteOf(Reason::FanotifyCannotWatch, "22"), "fanotify could not watch it (system error 22)", never},
        {noteOf(Reason::HelperOnlyReachable), "ostrel-watcher watches only folders this user can reach", never},
    };
    for (const Case& c : cases) {
        // The root watched whole beside the lesser drive adds no paragraph, so the text is exactly
        // the lesser drive's.
        const std::string text =
            fa::lossExplanation({watched("/", {}, "ostrel-watcher"), lesser("/home", c.note)}, 8192, *localizer);
        EXPECT_EQ(text, "/home is watched with inotify, folder by folder, not as a whole disk: " + c.why + "." +
                            c.programs);
    }
}

// The box a click on the label opens starts with the label's whole text (the label may end in
// "…"), then the explanation; nothing while nothing was lost.
TEST_F(LossReport, TheMessageHoldsTheWholeLabelBeforeTheExplanation)
{
    // No drives, and a drive with nothing lost, both give an empty message.
    EXPECT_EQ(fa::lossMessage({}, 8192, *localizer), "");
    EXPECT_EQ(fa::lossMessage({watched("/", {})}, 8192, *localizer), "");
    // German shows that the join holds in another language too: the label, a blank line, then the
    // explanation.
    localizer->selectLanguageByName("German");
    const std::vector<fa::DriveLosses> drives{watched("/", {.overflows = 2, .unreadableDirectories = 1}),
                                              lesser("/tmp/a-folder-with-a-long-name", noteOf(Reason::NotWhole))};
    EXPECT_EQ(fa::lossMessage(drives, 8192, *localizer),
              fa::lossLabelText(drives, *localizer) + "\n\n" + fa::lossExplanation(drives, 8192, *localizer));
}

// Every text of the label and the explanation comes from the language pack.
TEST_F(LossReport, TheLabelAndTheExplanationSpeakTheCurrentLanguage)
{
    const std::vector<fa::DriveLosses> drives{
        watched("/", {.overflows = 2, .rescans = 1, .blindDirectories = 3, .unreadDirectories = 1, .namesTooLong = 1,
                      .droppedByHelper = 1}),
        lesser("/home", noteOf(Reason::NotAMember)),
        unwatched("/data", EACCES),
    };
    // The English texts are taken first, for each language to be compared against.
    const std::string english = fa::lossExplanation(drives, 8192, *localizer);
    const std::string englishLabel = fa::lossLabelText(drives, *localizer);
    for (const char* language : {"German", "French", "Japanese", "Russian"}) {
        localizer->selectLanguageByName(language);
        const std::string text = fa::lossExplanation(drives, 8192, *localizer);
        const std::string label = fa::lossLabelText(drives, *localizer);
        // In every language both texts must differ from English. Below, no English sentence
        // fragment may remain, while the roots, the setting names and the command must stay.
        EXPECT_NE(label, englishLabel) << language;
        EXPECT_NE(text, english) << language;
        // The English sentences are all gone; the values and the settings stay.
        for (const char* sentence : {"cannot be watched", "folder by folder", "overflowed", "read again",
                                     "A larger queue", "limit of inotify watches", "Raise it", "as soon as",
                                     "removed before", "too long", "did not take", "may not run", "permission denied",
                                     "show no program"})
            EXPECT_EQ(text.find(sentence), std::string::npos) << language << ": " << sentence << "\n" << text;
        // Values that are not words of the language must survive translation unchanged.
        for (const char* kept : {"/data", "/home", "fs.inotify.max_queued_events", "fs.inotify.max_user_watches",
                                 "sudo sysctl fs.inotify.max_user_watches=", "ostrel-watcher"})
            EXPECT_NE(text.find(kept), std::string::npos) << language << ": " << kept << "\n" << text;
    }
}

// Why a drive is watched folder by folder, and why it cannot be watched at all, are said in the
// current language too, for every reason the watch can give.
TEST_F(LossReport, EveryReasonOfALesserOrFailedWatchIsSaidInTheCurrentLanguage)
{
    std::vector<fa::DriveLosses> drives;
    // The loop covers every reason whose value lies from HelperMissing to HelperChannelFailed,
    // each as its own lesser drive with a detail. Then one unwatched drive is added per platform
    // error code.
    for (int reason = static_cast<int>(Reason::HelperMissing); reason <= static_cast<int>(Reason::HelperChannelFailed);
         ++reason)
        drives.push_back(lesser("/r" + std::to_string(reason), noteOf(static_cast<Reason>(reason), "detail")));
    namespace p = s::platform;
    for (const int error : {p::kErrorFileNotFound, p::kErrorBadPathName, p::kErrorAccessDenied, p::kErrorTooManyOpenFiles,
                            p::kErrorNotEnoughMemory, p::kErrorNotSupported, p::kErrorWatchLimit, p::kErrorNameTooLong,
                            p::kErrorNoMoreThreads, p::kErrorInvalidParameter, p::kErrorDeviceIo})
        drives.push_back(unwatched("/e" + std::to_string(error), error));
    // Splits the explanation at each blank line. The loop runs while at <= size, so a text without
    // a blank line still gives one part, and an empty text gives one empty part.
    const auto paragraphs = [&] {
        std::vector<std::string> parts;
        const std::string text = fa::lossExplanation(drives, 8192, *localizer);
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t end = std::min(text.find("\n\n", at), text.size());
            parts.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return parts;
    };
    const std::vector<std::string> english = paragraphs();
    // One paragraph per drive, in the order of drives, lets paragraph i be matched with drive i.
    ASSERT_EQ(english.size(), drives.size());
    localizer->selectLanguageByName("German");
    const std::vector<std::string> german = paragraphs();
    ASSERT_EQ(german.size(), drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i) {
        // The part after the root's sentence: the reason in words.
        const std::string why = english[i].substr(english[i].find(": ") + 2);
        EXPECT_EQ(german[i].find(why.substr(0, why.find_first_of("(:.;"))), std::string::npos)
            << drives[i].root << ": " << german[i];
        EXPECT_NE(german[i].find(drives[i].root), std::string::npos) << german[i];
    }
}
