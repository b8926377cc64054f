/*
 * Checks the text that watchNoteText makes for a WatchNote, one table row per reason. A default
 * note gives no text. Each row pairs a reason and its detail with the exact line expected. The
 * detail shows where the reason names it: a path in parentheses, an error text after a colon, or a
 * system error number. When the watch fell back, the line ends with the switch to inotify. The
 * last rows repeat reasons with the fellBack flag set to show that suffix.
 */
#include "access/WatchSetup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;

// What standard error says of a watch that goes folder by folder, for every reason.
TEST(WatchNoteText, EveryReasonIsSaidWithWhatItNames)
{
    using Reason = s::platform::WatchNote::Reason;
    // The detail and the fell-back flag default to empty and false, so most rows name only the
    // reason.
    const auto noteOf = [](Reason reason, std::string detail = {}, bool fellBack = false) {
        return s::platform::WatchNote{reason, std::move(detail), fellBack};
    };
    struct Case {
        s::platform::WatchNote note;
        std::string text;
    };
    // The first row checks that a note left at its default produces an empty string, not a line.
    const Case cases[] = {
        {{}, ""},
        {noteOf(Reason::HelperMissing, "/usr/lib/ostrel/ostrel-watcher"),
         "ostrel-watcher is not installed (/usr/lib/ostrel/ostrel-watcher)"},
        {noteOf(Reason::NotAMember),
         "you may not run ostrel-watcher: watching whole disks, and seeing which program made each change, is for "
         "members of the group ostrel (sudo adduser $USER ostrel, then log out and in)"},
        {noteOf(Reason::HelperNotStarted, "Exec format error"), "ostrel-watcher could not be started: Exec format error"},
        {noteOf(Reason::HelperEndedAtStart), "ostrel-watcher ended at its start"},
        {noteOf(Reason::HelperMalformed), "ostrel-watcher sent a malformed message"},
        {noteOf(Reason::HelperOtherVersion), "ostrel-watcher is of another version than this program"},
        {noteOf(Reason::HelperIncapable, "/usr/lib/ostrel/ostrel-watcher"),
         "ostrel-watcher lacks its capabilities (the file system it is on may drop them; reinstall the package, or as "
         "root: setcap cap_sys_admin,cap_dac_read_search=ep /usr/lib/ostrel/ostrel-watcher)"},
        {noteOf(Reason::HelperNoAnswer), "ostrel-watcher did not answer"},
        {noteOf(Reason::HelperCannotWatch, "5"), "ostrel-watcher could not watch it (system error 5)"},
        {noteOf(Reason::HelperOnlyReachable), "ostrel-watcher watches only folders this user can reach"},
        {noteOf(Reason::NotWhole), "the file system cannot be watched whole"},
        {noteOf(Reason::FanotifyCannotWatch, "22"), "fanotify could not watch it (system error 22)"},
        {noteOf(Reason::HelperEnded, {}, true), "ostrel-watcher ended; watching with inotify from now on"},
        {noteOf(Reason::HelperChannelFailed, "Broken pipe", true),
         "the channel to ostrel-watcher failed: Broken pipe; watching with inotify from now on"},
        {noteOf(Reason::HelperMalformed, {}, true), "ostrel-watcher sent a malformed message; watching with inotify from now on"},
    };
    // Each row is compared exactly, punctuation and the inotify suffix included.
    for (const Case& c : cases)
        EXPECT_EQ(fa::watchNoteText(c.note), c.text);
}

}  // namespace
