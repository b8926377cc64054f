/*
 * Keeps exclusion rules in a settings group as "length" and numbered values, and builds folder and
 * extension rules from a changed path. Each value is a kind word followed by the rule's escaped
 * text. Reading checks each value as the command line would, drops repeats and anything past
 * kMaxExclusions, and reports what it left out. Storing rewrites the whole group with a single
 * save. addExclusion keeps the limit and the no-repeat rule, both for reading and for the
 * session's rules in force.
 */
#include "session/ExclusionSettings.h"

#include "changelog/FoldedText.h"
#include "changelog/LineText.h"
#include "settings/IMappedData.h"

#include <algorithm>
#include <array>

namespace s::file::session {

// The rules, their checks and the texts they are kept as are the change log's.
using namespace file::gui::dialogs::fileaccess;

namespace {

// Each word ends in a space, so no word is a prefix of another and the rule's text starts right
// after it.
struct KindWord {
    Exclusion::Kind kind;
    std::string_view word;
};
constexpr std::array<KindWord, 3> kKindWords{{
    {Exclusion::Kind::Folder, "folder "},
    {Exclusion::Kind::Name, "name "},
    {Exclusion::Kind::Program, "program "},
}};

// Index 3 gives "_3".
std::string valueName(std::size_t index)
{
    return "_" + std::to_string(index);
}

// A stored value as a rule; false when it is not one.
bool ruleOf(std::string_view stored, Exclusion& rule)
{
    // Escaping at most quadruples a byte.
    if (stored.size() > 4 * kMaxExclusionBytes + 16)
        return false;
    for (const KindWord& kind : kKindWords) {
        if (!stored.starts_with(kind.word))
            continue;
        Exclusion read{kind.kind, {}};
        std::string error;
        // A value counts only if its text unescapes and then passes the same check as a
        // command-line rule.
        return unescape(stored.substr(kind.word.size()), read.text) && checkExclusion(read, rule, error);
    }
    return false;
}

}  // namespace

std::vector<Exclusion> readExclusions(map::IMappedData& settings, std::string_view path)
{
    std::vector<Exclusion> rules;
    // A missing length reads as 0, which gives no rules.
    const std::int32_t length = settings.getS32(path, "length", 0);
    if (length <= 0)
        return rules;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), kMaxExclusions);
    std::size_t unusable = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Exclusion rule;
        // A missing value reads as empty, matches no kind word and counts as unusable, and so does
        // a repeat.
        if (ruleOf(settings.getString(path, valueName(i), {}, nullptr, false), rule) && addExclusion(rules, rule))
            continue;
        ++unusable;
    }
    if (static_cast<std::size_t>(length) > count)
        settings.reportReplacedValue(std::to_string(length) + " exclusions under " + std::string(path) +
                                     "; only the first " + std::to_string(kMaxExclusions) + " are used");
    if (unusable > 0)
        settings.reportReplacedValue(std::to_string(unusable) + " exclusions under " + std::string(path) +
                                     " that cannot be used (missing, damaged, repeated or longer than " +
                                     std::to_string(kMaxExclusionBytes) + " bytes); they are left out");
    return rules;
}

void storeExclusions(map::IMappedData& settings, std::string_view path, const std::vector<Exclusion>& rules)
{
    // One write of the file for the whole list.
    const bool autoSave = settings.getAutoSave();
    settings.setAutoSave(false);
    // Removed first, so that values left from an older, longer list do not stay behind.
    settings.removePath(path);
    const std::size_t count = std::min(rules.size(), kMaxExclusions);
    settings.setS32(path, "length", static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const auto kind = std::find_if(kKindWords.begin(), kKindWords.end(),
                                       [&](const KindWord& k) { return k.kind == rules[i].kind; });
        std::string value(kind->word);
        appendEscaped(value, rules[i].text);
        settings.setString(path, valueName(i), value);
    }
    // The earlier auto-save setting comes back, and the file is written once, only when that
    // setting is on.
    settings.setAutoSave(autoSave);
    if (autoSave)
        settings.save();
}

bool folderExclusionOf(std::string_view path, Exclusion& rule)
{
    // "/a/b/x.txt" gives "/a/b", "/x" gives "/", and a path without a slash gives false.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return false;
    std::string error;
    return parseExclusionPattern(slash == 0 ? std::string_view("/") : path.substr(0, slash), rule, error);
}

bool extensionExclusionOf(std::string_view path, Exclusion& rule)
{
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    // "Photo.JPG" gives "*.jpg"; ".bashrc" and "a." give false.
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return false;
    std::string error;
    // Lower-cased as the Extension column shows it; the rule ignores case anyway.
    return parseExclusionPattern("*" + folded(name.substr(dot)), rule, error);
}

bool addExclusion(std::vector<Exclusion>& rules, Exclusion rule)
{
    if (rules.size() >= kMaxExclusions || std::find(rules.begin(), rules.end(), rule) != rules.end())
        return false;
    rules.push_back(std::move(rule));
    return true;
}

}  // namespace s::file::session
