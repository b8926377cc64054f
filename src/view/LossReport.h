#pragma once

#include "session/DriveLosses.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s::lang {
class Localizer;
}

namespace s::file::gui::dialogs::fileaccess {

using session::DriveLosses;

// The status bar's short text, in the localizer's current language: empty while nothing was lost
// and every drive is watched; else what was lost, such as "Changes lost – queue overflows: 2 ·
// Folders not watched: 40", and which drives are watched folder by folder only ("/ watched with
// inotify"). On the localizer's thread.
std::string lossLabelText(const std::vector<DriveLosses>& drives, lang::Localizer& localizer);

// What a click on the label explains: per drive, the cause and what the user can do about it
// (for a drive watched folder by folder, also why its changes name no program and who sees them).
// directoryWatchLimit is fs.inotify.max_user_watches (0 when unknown).
std::string lossExplanation(const std::vector<DriveLosses>& drives, std::uint64_t directoryWatchLimit,
                            lang::Localizer& localizer);

// What the box a click on the label opens says: the label's whole text (the label itself may end
// in "…"), then the explanation; empty when there is nothing to explain.
std::string lossMessage(const std::vector<DriveLosses>& drives, std::uint64_t directoryWatchLimit,
                        lang::Localizer& localizer);

}  // namespace s::file::gui::dialogs::fileaccess
