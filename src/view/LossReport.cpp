/*
 * Turns each drive's watch losses into localized text for the status bar label (lossLabelText),
 * for the explanation shown on a click (lossExplanation) and for the box that joins the two
 * (lossMessage). Helpers map a watch error code or a backend note to a sentence and choose which
 * no-programs text follows a note. Counts are filled into placeholders after a colon, and roots
 * and other names go through base::visibly before they appear.
 */
#include "view/LossReport.h"

#include "access/WatchSetup.h"
#include "foundation/HiddenCharacters.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "platform/ErrorCodes.h"

namespace s::file::gui::dialogs::fileaccess {
namespace {

namespace text = lang::text;
using lang::fillIn;

void join(std::string& line, const std::string& part)
{
    // A separator goes only between parts, so a label with a single part has none.
    if (!line.empty())
        line += " \xC2\xB7 ";
    line += part;
}

// Why a watch could not be made, in the localizer's language.
std::string watchErrorIn(int error, lang::Localizer& localizer)
{
    namespace p = platform;
    switch (error) {
    // Both not-found codes give the same no-such-folder text; the two memory codes further down
    // likewise share one text.
    case p::kErrorFileNotFound:
    case p::kErrorPathNotFound:
        return localizer.getText(text::kWatchErrorNoSuchFolder);
    case p::kErrorBadPathName:
        return localizer.getText(text::kWatchErrorNotAFolder);
    case p::kErrorAccessDenied:
        return localizer.getText(text::kWatchErrorAccessDenied);
    case p::kErrorTooManyOpenFiles:
        return localizer.getText(text::kWatchErrorTooManyFiles);
    case p::kErrorNotEnoughMemory:
    case p::kErrorOutOfMemory:
        return localizer.getText(text::kWatchErrorNoMemory);
    case p::kErrorNotSupported:
        return localizer.getText(text::kWatchErrorNotSupported);
    case p::kErrorWatchLimit:
        // The text's placeholder receives the name of the kernel setting to raise.
        return fillIn(localizer.getText(text::kWatchErrorWatchLimit), {"fs.inotify.max_user_watches"});
    case p::kErrorNameTooLong:
        return localizer.getText(text::kWatchErrorNameTooLong);
    case p::kErrorNoMoreThreads:
        return localizer.getText(text::kWatchErrorNoThread);
    case p::kErrorInvalidParameter:
        return localizer.getText(text::kWatchErrorInvalid);
    default:
        // Any code not listed falls back to a generic text that shows the number itself, so an
        // unknown error is still reported.
        return fillIn(localizer.getText(text::kWatchErrorOther), {std::to_string(error)});
    }
}

// Why a watch goes folder by folder, in the localizer's language.
std::string noteIn(const platform::WatchNote& note, lang::Localizer& localizer)
{
    using Reason = platform::WatchNote::Reason;
    const auto say = [&localizer](int id, std::string_view value = {}) {
        // With no value given, the text is filled with one empty value.
        return fillIn(localizer.getText(id), {value});
    };
    switch (note.reason) {
    case Reason::None:
        // No reason means no sentence; the caller only asks when the note is not empty.
        return {};
    case Reason::HelperMissing:
        return say(text::kNoteHelperMissing, base::visibly(note.detail));
    case Reason::NotAMember:
        return say(text::kNoteNotAMember);
    case Reason::HelperNotStarted:
        return say(text::kNoteHelperNotStarted, note.detail);
    case Reason::HelperEndedAtStart:
        return say(text::kNoteHelperEndedAtStart);
    case Reason::HelperMalformed:
        return say(text::kNoteHelperMalformed);
    case Reason::HelperOtherVersion:
        return say(text::kNoteHelperOtherVersion);
    case Reason::HelperIncapable:
        // The detail is joined onto a setcap command that grants the two listed capabilities,
        // shown with its hidden characters visible.
        return say(text::kNoteHelperIncapable,
                   "setcap cap_sys_admin,cap_dac_read_search=ep " + base::visibly(note.detail));
    case Reason::HelperNoAnswer:
        return say(text::kNoteHelperNoAnswer);
    case Reason::HelperCannotWatch:
        return say(text::kNoteHelperCannotWatch, note.detail);
    case Reason::HelperOnlyReachable:
        return say(text::kNoteHelperOnlyReachable);
    case Reason::NotWhole:
        return say(text::kNoteNotWhole);
    case Reason::FanotifyCannotWatch:
        return say(text::kNoteFanotifyCannotWatch, note.detail);
    case Reason::HelperEnded:
        return say(text::kNoteHelperEnded);
    case Reason::HelperChannelFailed:
        return say(text::kNoteHelperChannelFailed, note.detail);
    }
    // Reached only for a reason value that none of the cases above list.
    return {};
}

// Why the changes of a drive watched folder by folder name no program, and who sees them: members
// of the group, through the helper, unless no whole-disk watch can be had there at all.
int noProgramsTextId(const platform::WatchNote& note)
{
    using Reason = platform::WatchNote::Reason;
    // These three reasons mean no whole-disk watch can be had on that drive, so the text that
    // points to the group is left out.
    const bool wholeImpossible = note.reason == Reason::NotWhole || note.reason == Reason::FanotifyCannotWatch ||
                                 note.reason == Reason::HelperOnlyReachable;
    return wholeImpossible ? text::kLossNoPrograms : text::kLossNoProgramsJoin;
}

}  // namespace

std::string lossLabelText(const std::vector<DriveLosses>& drives, lang::Localizer& localizer)
{
    // Counts go in after a colon in every language, so no text depends on a plural form.
    const auto say = [&localizer](int id, std::string_view value, std::string_view second = {}) {
        // The second value defaults to empty, for texts that take only one.
        return fillIn(localizer.getText(id), {value, second});
    };
    std::uint64_t overflows = 0;
    std::uint64_t blind = 0;
    std::uint64_t unreadable = 0;
    std::uint64_t unseen = 0;
    // These point into drives, so they are valid only during this call.
    std::vector<const DriveLosses*> unwatched;
    std::vector<const DriveLosses*> lesser;
    for (const DriveLosses& drive : drives) {
        // A drive that could not be watched adds nothing to the counts, and it is listed apart as
        // unwatched.
        if (drive.watchError != 0) {
            unwatched.push_back(&drive);
            continue;
        }
        if (!drive.backendNote.empty())
            lesser.push_back(&drive);
        overflows += drive.counts.overflows;
        blind += drive.counts.blindDirectories;
        unreadable += drive.counts.unreadableDirectories;
        // Three separate counters make up one "unseen" figure. For example, 2 unread folders, 1
        // name too long and 3 dropped by the helper show as 6.
        unseen += drive.counts.unreadDirectories + drive.counts.namesTooLong + drive.counts.droppedByHelper;
    }
    std::string label;
    if (overflows > 0)
        join(label, say(text::kLossOverflowsLabel, std::to_string(overflows)));
    if (blind > 0)
        join(label, say(text::kLossBlindLabel, std::to_string(blind)));
    if (unreadable > 0)
        join(label, say(text::kLossUnreadableLabel, std::to_string(unreadable)));
    if (unseen > 0)
        join(label, say(text::kLossUnseenLabel, std::to_string(unseen)));
    // One unwatched drive is named by its root; two or more are given only as a count. The
    // lesser-watch part below follows the same rule, and for a single drive it also names the
    // backend.
    if (unwatched.size() == 1)
        join(label, say(text::kLossDriveUnwatchedLabel, base::visibly(unwatched.front()->root)));
    else if (unwatched.size() > 1)
        join(label, say(text::kLossDrivesUnwatchedLabel, std::to_string(unwatched.size())));
    if (lesser.size() == 1)
        join(label, say(text::kLossDriveLesserLabel, base::visibly(lesser.front()->root), lesser.front()->backend));
    else if (lesser.size() > 1)
        join(label, say(text::kLossDrivesLesserLabel, std::to_string(lesser.size())));
    return label;
}

std::string lossExplanation(const std::vector<DriveLosses>& drives, std::uint64_t directoryWatchLimit,
                            lang::Localizer& localizer)
{
    std::string explanation;
    const auto paragraph = [&explanation](const std::string& part) {
        if (!explanation.empty())
            explanation += "\n\n";
        explanation += part;
    };
    const auto say = [&localizer](int id, std::initializer_list<std::string_view> values = {}) {
        return fillIn(localizer.getText(id), values);
    };
    // Paragraphs follow the order of drives, and within a drive they go: lesser watch, overflows,
    // blind, unreadable, unread, names too long, dropped.
    for (const DriveLosses& drive : drives) {
        // A mount point is a name like any other: its hidden characters are shown.
        const std::string root = base::visibly(drive.root);
        // An unwatched drive gets only this paragraph, since it has no counts to explain.
        if (drive.watchError != 0) {
            paragraph(say(text::kLossCannotWatch, {root, watchErrorIn(drive.watchError, localizer)}));
            continue;
        }
        if (!drive.backendNote.empty())
            paragraph(say(text::kLossLesserWatch, {root, drive.backend, noteIn(drive.backendNote, localizer)}) + " " +
                      say(noProgramsTextId(drive.backendNote)));
        const WatchLossCounts& c = drive.counts;
        if (c.overflows > 0) {
            std::string part = say(text::kLossOverflowed, {root, std::to_string(c.overflows)});
            if (c.rescans > 0)
                part += " " + say(text::kLossRescanned);
            // The queue hint depends on whether the backend's name is exactly "inotify".
            part += " " + say(drive.backend == "inotify" ? text::kLossQueueHintInotify : text::kLossQueueHintOther);
            paragraph(part);
        }
        if (c.blindDirectories > 0) {
            std::string part = say(text::kLossBlind, {root, std::to_string(c.blindDirectories)});
            // A known limit lets the text show the current value and a ready sysctl command with
            // suggestedWatchLimit's figure. A limit of 0 gives the text for an unknown limit
            // instead.
            if (directoryWatchLimit > 0) {
                const std::uint64_t suggested = suggestedWatchLimit(directoryWatchLimit, c.blindDirectories);
                part += " " + say(text::kLossRaiseLimit,
                                  {std::to_string(directoryWatchLimit),
                                   "sudo sysctl fs.inotify.max_user_watches=" + std::to_string(suggested)});
            } else {
                part += " " + say(text::kLossRaiseLimitUnknown);
            }
            part += " " + say(text::kLossWatchedWhenFree);
            paragraph(part);
        }
        if (c.unreadableDirectories > 0) {
            // The first ones, their hidden characters shown; an ellipsis when there are more.
            std::string named;
            for (const std::string& folder : drive.firstUnreadable)
                named += (named.empty() ? "" : ", ") + base::visibly(folder);
            // With 5 unreadable folders and 3 kept in firstUnreadable, the text reads "a, b, c,
            // …".
            if (c.unreadableDirectories > drive.firstUnreadable.size())
                named += ", \xE2\x80\xA6";
            paragraph(say(text::kLossUnreadable, {root, std::to_string(c.unreadableDirectories), named}));
        }
        if (c.unreadDirectories > 0)
            paragraph(say(text::kLossUnread, {root, std::to_string(c.unreadDirectories)}));
        if (c.namesTooLong > 0)
            paragraph(say(text::kLossNamesTooLong, {root, std::to_string(c.namesTooLong)}));
        if (c.droppedByHelper > 0)
            paragraph(say(text::kLossDroppedByHelper, {root, std::to_string(c.droppedByHelper)}));
    }
    return explanation;
}

std::string lossMessage(const std::vector<DriveLosses>& drives, std::uint64_t directoryWatchLimit,
                        lang::Localizer& localizer)
{
    const std::string explanation = lossExplanation(drives, directoryWatchLimit, localizer);
    const std::string label = lossLabelText(drives, localizer);
    // An empty explanation gives an empty message. An empty label leaves the explanation alone,
    // without the leading blank line.
    if (explanation.empty() || label.empty())
        return explanation;
    return label + "\n\n" + explanation;
}

}  // namespace s::file::gui::dialogs::fileaccess
