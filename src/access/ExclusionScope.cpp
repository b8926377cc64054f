/*
 * Decides whether a folder exclusion would leave out a whole watched folder, words that refusal,
 * and prints the start-up lines that name each exclusion in force. Only folder rules are compared
 * with the roots, through isUnderRoot. Rule texts pass through escaped before they reach any
 * message.
 */
#include "access/ExclusionScope.h"

#include "changelog/ChangeFilters.h"
#include "changelog/LineText.h"

namespace s::file::gui::dialogs::fileaccess {

std::string_view watchedFolderHiddenBy(const Exclusion& rule, const std::vector<std::string>& roots)
{
    if (rule.kind != Exclusion::Kind::Folder)
        return {};
    // The first matching root, in the order given, is returned. When several roots match, only
    // that one is named.
    for (const std::string& root : roots) {
        if (isUnderRoot(rule.text, root))
            return root;
    }
    return {};
}

std::string hiddenWatchedFolderText(const Exclusion& rule, std::string_view watchedFolder)
{
    const std::string folder = "'" + escaped(rule.text) + "'";
    // An exact match gets its own wording. Any other match is worded as the rule's folder holding
    // the watched one.
    if (rule.text == watchedFolder)
        return folder + " is a watched folder: excluding it would leave out every change there";
    return folder + " holds the watched folder " + escaped(watchedFolder) +
           ": excluding it would leave out every change there";
}

void reportExclusions(const std::vector<Exclusion>& rules, std::FILE* out)
{
    std::size_t told = 0;
    for (const Exclusion& rule : rules) {
        // With 25 rules, the first 20 (kMostReportedExclusions) get a line each, and the closing
        // line tells of 5 more.
        if (told == kMostReportedExclusions)
            break;
        const std::string text = escaped(rule.text);
        switch (rule.kind) {
        case Exclusion::Kind::Folder:
            std::fprintf(out, "ostrel: leaving out changes in %s\n", text.c_str());
            break;
        case Exclusion::Kind::Name:
            std::fprintf(out, "ostrel: leaving out changes of files named %s\n", text.c_str());
            break;
        case Exclusion::Kind::Program:
            std::fprintf(out, "ostrel: leaving out changes made by %s\n", text.c_str());
            break;
        }
        ++told;
    }
    // Reached only when rules are left over. An empty list prints nothing at all.
    if (rules.size() > told)
        std::fprintf(out, "ostrel: leaving out what %zu more exclusions name\n", rules.size() - told);
}

}  // namespace s::file::gui::dialogs::fileaccess
