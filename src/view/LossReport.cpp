#include "view/LossReport.h"

#include "access/WatchSetup.h"
#include "foundation/HiddenCharacters.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"

namespace s::file::gui::dialogs::fileaccess {
namespace {

namespace text = lang::text;
using lang::fillIn;

void join(std::string& line, const std::string& part)
{
    if (!line.empty())
        line += " \xC2\xB7 ";
    line += part;
}

}  // namespace

std::string lossLabelText(const std::vector<DriveLosses>& drives, lang::Localizer& localizer)
{
    // Counts go in after a colon in every language, so no text depends on a plural form.
    const auto say = [&localizer](int id, std::string_view value, std::string_view second = {}) {
        return fillIn(localizer.getText(id), {value, second});
    };
    std::uint64_t overflows = 0;
    std::uint64_t blind = 0;
    std::uint64_t unreadable = 0;
    std::uint64_t unseen = 0;
    std::vector<const DriveLosses*> unwatched;
    std::vector<const DriveLosses*> lesser;
    for (const DriveLosses& drive : drives) {
        if (drive.watchError != 0) {
            unwatched.push_back(&drive);
            continue;
        }
        if (!drive.backendNote.empty())
            lesser.push_back(&drive);
        overflows += drive.counts.overflows;
        blind += drive.counts.blindDirectories;
        unreadable += drive.counts.unreadableDirectories;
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
    for (const DriveLosses& drive : drives) {
        // A mount point is a name like any other: its hidden characters are shown.
        const std::string root = base::visibly(drive.root);
        if (drive.watchError != 0) {
            paragraph(say(text::kLossCannotWatch, {root, watchErrorText(drive.watchError)}));
            continue;
        }
        if (!drive.backendNote.empty())
            paragraph(say(text::kLossLesserWatch, {root, drive.backend, drive.backendNote}));
        const WatchLossCounts& c = drive.counts;
        if (c.overflows > 0) {
            std::string part = say(text::kLossOverflowed, {root, std::to_string(c.overflows)});
            if (c.rescans > 0)
                part += " " + say(text::kLossRescanned);
            part += " " + say(drive.backend == "inotify" ? text::kLossQueueHintInotify : text::kLossQueueHintOther);
            paragraph(part);
        }
        if (c.blindDirectories > 0) {
            std::string part = say(text::kLossBlind, {root, std::to_string(c.blindDirectories)});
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
    if (explanation.empty() || label.empty())
        return explanation;
    return label + "\n\n" + explanation;
}

}  // namespace s::file::gui::dialogs::fileaccess
