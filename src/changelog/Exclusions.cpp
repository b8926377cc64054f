/*
 * Checks exclusion rules given as text and compiles a list of them into an ExclusionSet, indexed
 * so that each change costs a few look-ups. Program names and the files they run go into one hash
 * set. Folders are sorted, with nested ones dropped, and found by binary search. Plain names and
 * "*suffix" patterns are hashed, with a bitmap of last bytes as a prefilter, and other wildcards
 * carry first and last byte guards. Exclusions keeps the current set behind a mutex-guarded
 * shared_ptr. set builds a whole new set and swaps it in, and readers check against a copied
 * pointer without holding the lock.
 */
#include "changelog/Exclusions.h"

#include "changelog/FoldedText.h"
#include "foundation/Wildcard.h"
#include "platform/ChangeProcess.h"
#include "platform/Files.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

namespace {

// The tests run in order (empty, too long, NUL) and only the first failure is reported, with what
// prefixed to the message.
bool checkLength(std::string_view text, std::string_view what, std::string& error)
{
    if (text.empty()) {
        error = std::string(what) + " is empty";
        return false;
    }
    if (text.size() > kMaxExclusionBytes) {
        error = std::string(what) + " is longer than " + std::to_string(kMaxExclusionBytes) + " bytes";
        return false;
    }
    if (text.find('\0') != std::string_view::npos) {
        error = std::string(what) + " holds a NUL byte";
        return false;
    }
    return true;
}

// The folder without repeated or trailing '/'; false for a "." or ".." component.
bool canonicalFolder(std::string_view folder, std::string& out)
{
    // For example, "//home//me/" becomes "/home/me", and "/" or "///" gives the empty text, which
    // the caller rejects.
    out.clear();
    std::size_t at = 0;
    while (at < folder.size()) {
        while (at < folder.size() && folder[at] == '/')
            ++at;
        const std::size_t end = std::min(folder.find('/', at), folder.size());
        const std::string_view part = folder.substr(at, end - at);
        at = end;
        if (part.empty())
            continue;
        // Dot components are refused rather than resolved, so a stored folder is always a plain
        // prefix of the paths it covers.
        if (part == "." || part == "..")
            return false;
        out += '/';
        out += part;
    }
    return true;
}

// Compares a stored folder (with its trailing '/') with path + '/', without making the latter.
bool notAfterPathWithSlash(std::string_view folder, std::string_view path)
{
    // The result is whether folder <= path + '/' in byte order. With folder "/a/b/", path "/a/b"
    // gives equal prefixes, next is '/' and the sizes match, so true. Path "/a/bc" gives '/' <
    // 'c', so true. Folder "/a/b/c/" against path "/a/b" gives false, because it sorts after
    // "/a/b/".
    const std::size_t common = std::min(folder.size(), path.size());
    const int order = folder.substr(0, common).compare(path.substr(0, common));
    if (order != 0)
        return order < 0;
    // The folder is a prefix of path, so it sorts before path + '/'.
    if (folder.size() <= path.size())
        return true;
    const char next = folder[path.size()];
    if (next != '/')
        return next < '/';
    return folder.size() == path.size() + 1;
}

// The byte folded when it is ASCII; 0 for a byte that is not (its folding needs the whole
// character).
unsigned char foldedAscii(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
        return 0;
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// The file name of an absolute path: what follows its last '/'.
std::string_view nameOf(std::string_view path)
{
    // A text with no '/' is returned whole.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool parseExclusionPattern(std::string_view pattern, Exclusion& out, std::string& error)
{
    if (!checkLength(pattern, "the pattern", error))
        return false;
    // A pattern without '/' is always a Name rule. Only patterns made entirely of '*' are refused,
    // such as "*" or "**".
    if (pattern.find('/') == std::string_view::npos) {
        if (pattern.find_first_not_of('*') == std::string_view::npos) {
            error = "'" + std::string(pattern) + "' matches every file name and would leave out every change";
            return false;
        }
        out = Exclusion{Exclusion::Kind::Name, std::string(pattern)};
        return true;
    }
    if (pattern.front() != '/') {
        error = "'" + std::string(pattern) +
                "' is a relative folder: give an absolute folder (/home/me/.cache) or a file name pattern "
                "without '/' (*.tmp)";
        return false;
    }
    std::string folder;
    if (!canonicalFolder(pattern, folder)) {
        error = "'" + std::string(pattern) + "' holds a '.' or '..' component: give the folder's own path";
        return false;
    }
    // Only a pattern made of slashes alone canonicalises to empty.
    if (folder.empty()) {
        error = "excluding '/' would leave out every change";
        return false;
    }
    out = Exclusion{Exclusion::Kind::Folder, std::move(folder)};
    return true;
}

bool parseExcludedProgram(std::string_view name, Exclusion& out, std::string& error)
{
    if (!checkLength(name, "the program's name", error))
        return false;
    if (name.find('/') != std::string_view::npos) {
        error = "'" + std::string(name) + "' is not a program's name: give the name alone, without a folder";
        return false;
    }
    out = Exclusion{Exclusion::Kind::Program, std::string(name)};
    return true;
}

bool checkExclusion(const Exclusion& exclusion, Exclusion& out, std::string& error)
{
    // The kind is checked against the text's form first, because parseExclusionPattern chooses the
    // kind from the text alone. A Folder text without a leading '/' would otherwise come back as a
    // Name rule.
    switch (exclusion.kind) {
    case Exclusion::Kind::Folder:
        if (exclusion.text.empty() || exclusion.text.front() != '/') {
            error = "'" + exclusion.text + "' is not an absolute folder";
            return false;
        }
        return parseExclusionPattern(exclusion.text, out, error);
    case Exclusion::Kind::Name:
        if (exclusion.text.find('/') != std::string::npos) {
            error = "'" + exclusion.text + "' is not a file name pattern: it holds a '/'";
            return false;
        }
        return parseExclusionPattern(exclusion.text, out, error);
    case Exclusion::Kind::Program:
        return parseExcludedProgram(exclusion.text, out, error);
    }
    // Reached only for a kind value outside the enumerators.
    error = "unknown kind of exclusion";
    return false;
}

ExclusionSet::ExclusionSet(std::vector<Exclusion> rules, ProgramFiles programFiles) : m_rules(std::move(rules))
{
    // Without a lookup function the platform's programFileName is used, so programFiles is never
    // null below.
    if (programFiles == nullptr)
        programFiles = platform::programFileName;
    for (const Exclusion& rule : m_rules) {
        switch (rule.kind) {
        case Exclusion::Kind::Folder:
            // The trailing '/' stops "/a/b" from matching "/a/bc" as a plain prefix.
            m_folders.push_back(rule.text + '/');
            break;
        case Exclusion::Kind::Program:
            m_programs.insert(rule.text);
            // A program that ended before its name could be read is known by its executable: the
            // command's own file (dash for sh) is that program too.
            if (std::string file = programFiles(rule.text); !file.empty())
                m_programs.insert(std::move(file));
            break;
        case Exclusion::Kind::Name: {
            std::string pattern = folded(rule.text);
            // rest is the pattern after its first byte: the suffix when the pattern is "*suffix".
            const std::string_view rest = std::string_view(pattern).substr(pattern.empty() ? 0 : 1);
            const bool plain = !base::hasWildcard(pattern);
            if (plain || (pattern.front() == '*' && !base::hasWildcard(rest))) {
                // A plain name uses its last byte, and a "*suffix" pattern needs a non-empty
                // suffix. A non-ASCII last byte yields 0 and sets m_anyLastByte, which disables
                // the prefilter for every name.
                const unsigned char last = pattern.size() > (plain ? 0 : 1) ? foldedAscii(pattern.back()) : 0;
                if (last == 0)
                    m_anyLastByte = true;
                else
                    m_lastBytes.set(last);
            }
            if (plain) {
                m_names.insert(std::move(pattern));
            } else if (pattern.front() == '*' && !base::hasWildcard(rest)) {
                // Suffixes are grouped by length, so a name is checked with one hash look-up of
                // its tail per distinct length.
                auto group = std::find_if(m_suffixes.begin(), m_suffixes.end(),
                                          [&](const Suffixes& s) { return s.length == rest.size(); });
                if (group == m_suffixes.end()) {
                    m_suffixes.push_back(Suffixes{rest.size(), {}});
                    group = m_suffixes.end() - 1;
                }
                group->texts.emplace(rest);
            } else {
                // A leading or trailing '*' or '?' gives 0, meaning that end may be any byte.
                const auto literal = [](char c) { return c == '*' || c == '?' ? 0 : foldedAscii(c); };
                const unsigned char first = literal(pattern.front());
                const unsigned char last = literal(pattern.back());
                m_wildcards.push_back(Wildcard{std::move(pattern), first, last});
            }
            break;
        }
        }
    }
    // A folder below another adds nothing, and would hide the other from the search.
    std::sort(m_folders.begin(), m_folders.end());
    // After sorting, every folder below a kept one sorts right after it and starts with it, so it
    // is dropped, and so are duplicates. For example, "/a/b/", "/a/" and "/ab/" keep "/a/" and
    // "/ab/".
    std::vector<std::string> kept;
    for (std::string& folder : m_folders) {
        if (kept.empty() || !folder.starts_with(kept.back()))
            kept.push_back(std::move(folder));
    }
    m_folders = std::move(kept);
}

bool ExclusionSet::excludes(std::string_view path, std::string_view program, std::string_view executable) const
{
    if (!m_programs.empty()) {
        // The program's name must equal a stored text exactly. The executable is compared by its
        // file name as platform::executableFileName gives it.
        if (!program.empty() && m_programs.find(program) != m_programs.end())
            return true;
        if (!executable.empty() && m_programs.find(platform::executableFileName(executable)) != m_programs.end())
            return true;
    }
    if (!m_folders.empty() && excludesFolder(path))
        return true;
    // Without name rules the file name is not even extracted.
    if (m_names.empty() && m_suffixes.empty() && m_wildcards.empty())
        return false;
    return excludesName(nameOf(path));
}

bool ExclusionSet::excludesFolder(std::string_view path) const
{
    // The last folder not after path + '/' is the only one that can be its prefix: any folder
    // between a prefix and the path starts with that prefix, and none lies below another.
    const auto after = std::partition_point(m_folders.begin(), m_folders.end(), [path](const std::string& folder) {
        return notAfterPathWithSlash(folder, path);
    });
    // No folder sorts at or before path + '/', so none can be a prefix of path.
    if (after == m_folders.begin())
        return false;
    const std::string_view folder = *(after - 1);
    const std::string_view inside = folder.substr(0, folder.size() - 1);
    // The path matches when it is the folder itself or continues with '/'. With folders "/a/" and
    // "/c/" and the path "/a/x", the candidate is "/a/", inside is "/a", and the next byte is '/',
    // so the path is excluded.
    return path.starts_with(inside) && (path.size() == inside.size() || path[inside.size()] == '/');
}

bool ExclusionSet::excludesName(std::string_view name) const
{
    // A path ending in '/' has an empty name, which no name rule matches.
    if (name.empty())
        return false;
    // Most names are ruled out by their first and last bytes alone, without folding.
    const unsigned char first = foldedAscii(name.front());
    const unsigned char last = foldedAscii(name.back());
    // A name whose last byte is non-ASCII (0 here) cannot be ruled out by the bitmap.
    const bool mayEndAsOne = (!m_names.empty() || !m_suffixes.empty()) &&
                             (m_anyLastByte || last == 0 || m_lastBytes.test(last));
    const auto mayMatch = [first, last](const Wildcard& w) {
        return (w.first == 0 || first == 0 || w.first == first) && (w.last == 0 || last == 0 || w.last == last);
    };
    if (!mayEndAsOne && std::none_of(m_wildcards.begin(), m_wildcards.end(), mayMatch))
        return false;

    // Each watching thread folds into its own buffer, which grows once.
    thread_local std::string foldedName;
    foldedName.clear();
    appendFolded(foldedName, name);
    const std::string_view text = foldedName;
    if (mayEndAsOne) {
        if (!m_names.empty() && m_names.find(text) != m_names.end())
            return true;
        for (const Suffixes& group : m_suffixes) {
            // For example, the group of length 4 holding ".tmp" matches "a.tmp" by its last four
            // folded bytes.
            if (text.size() >= group.length &&
                group.texts.find(text.substr(text.size() - group.length)) != group.texts.end())
                return true;
        }
    }
    for (const Wildcard& wildcard : m_wildcards) {
        // The byte guard is applied again here, so the full wildcard match runs only where both
        // ends can agree.
        if (mayMatch(wildcard) && base::matchesWildcard(wildcard.pattern, text))
            return true;
    }
    return false;
}

// The object starts with an empty set, so current never returns null.
Exclusions::Exclusions(ExclusionSet::ProgramFiles programFiles)
    : m_set(std::make_shared<const ExclusionSet>()), m_programFiles(programFiles)
{
}

std::shared_ptr<const ExclusionSet> Exclusions::current() const
{
    std::lock_guard hold(m_lock);
    // The copy keeps this set alive for the caller, even if set swaps in another one meanwhile.
    return m_set;
}

void Exclusions::set(std::vector<Exclusion> rules)
{
    // Built outside the lock; the old set is let go outside it too.
    std::shared_ptr<const ExclusionSet> next = std::make_shared<const ExclusionSet>(std::move(rules), m_programFiles);
    {
        std::lock_guard hold(m_lock);
        // After the swap, next holds the old set. Readers that copied it keep it alive until they
        // finish.
        m_set.swap(next);
    }
}

std::vector<Exclusion> Exclusions::rules() const
{
    return current()->rules();
}

bool Exclusions::excludes(std::string_view path, std::string_view program, std::string_view executable) const
{
    const std::shared_ptr<const ExclusionSet> set = current();
    // An empty set answers at once, without any look-up.
    return !set->empty() && set->excludes(path, program, executable);
}

}  // namespace s::file::gui::dialogs::fileaccess
