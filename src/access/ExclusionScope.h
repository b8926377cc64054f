#pragma once

#include "changelog/Exclusions.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

// The watched folder (one of roots) that the rule would leave out whole, because the rule's folder
// is that folder or holds it; empty when every watched folder keeps changes the rule lets through.
// Only folder rules can: a name or a program leaves out some changes anywhere, never a whole tree.
std::string_view watchedFolderHiddenBy(const Exclusion& rule, const std::vector<std::string>& roots);

// Why such a rule is refused, in words for standard error: "'/tmp' holds the watched folder
// /tmp/w: excluding it would leave out every change there".
std::string hiddenWatchedFolderText(const Exclusion& rule, std::string_view watchedFolder);

// At most this many rules are named in the start-up lines; the others are counted.
inline constexpr std::size_t kMostReportedExclusions = 20;

// Tells, on out, the exclusions in force at the start, so that changes they leave out are not
// missed without a word: a line for each rule ("ostrel: leaving out changes in /home/me/.cache",
// "... of files named *.tmp", "... made by updatedb"), the rules escaped as output lines are; at
// most kMostReportedExclusions of them and how many more. Nothing when there are none.
void reportExclusions(const std::vector<Exclusion>& rules, std::FILE* out);

}  // namespace s::file::gui::dialogs::fileaccess
