#pragma once

#include "changelog/Exclusions.h"

#include <string_view>
#include <vector>

namespace s::map {
class IMappedData;
}

namespace s::file::session {

using file::gui::dialogs::fileaccess::Exclusion;

// The exclusions kept in a settings group (the window's is "<window>\View\Exclusions"): "length"
// and "_0", "_1" ... each "folder ", "name " or "program " followed by the rule's text, escaped as
// the program's output lines are (a file name may hold any byte but '/' and NUL).

// At most kMaxExclusions rules, each checked as the command line checks it: a stored rule that
// cannot be used (damaged, too long, not canonical) is left out, and what was left out is
// reported once.
std::vector<Exclusion> readExclusions(map::IMappedData& settings, std::string_view path);
// Replaces the stored rules.
void storeExclusions(map::IMappedData& settings, std::string_view path, const std::vector<Exclusion>& rules);

// The rules a change offers in the list's menu: its folder; "*.ext" (case-folded) for a name with
// an extension (false when it has none, or the pattern cannot be a rule).
bool folderExclusionOf(std::string_view path, Exclusion& rule);
bool extensionExclusionOf(std::string_view path, Exclusion& rule);
// Adds the rule unless it is there already or the list is full; whether it was added.
bool addExclusion(std::vector<Exclusion>& rules, Exclusion rule);

}  // namespace s::file::session
