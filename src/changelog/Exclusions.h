#pragma once

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

// One rule that keeps changes out of the log.
struct Exclusion {
    enum class Kind {
        // An absolute folder, without a trailing '/': the folder and everything below it.
        Folder,
        // A wildcard on the file name (see base::matchesWildcard), without regard to case.
        Name,
        // The program that made the change, by name exactly: its name (what the kernel calls it,
        // at most 15 bytes), its executable's file name, or the file the command of that name
        // runs (sh: dash, where sh is a link to it).
        Program,
    };
    Kind kind = Kind::Folder;
    std::string text;

    bool operator==(const Exclusion&) const = default;
};

// Bounds on what is kept: a settings file can hold any number of any length, and each one costs
// time per change.
inline constexpr std::size_t kMaxExclusionBytes = 4096;
inline constexpr std::size_t kMaxExclusions = 1000;

// A pattern as --exclude and the list's menu give it: an absolute folder (made canonical: no
// repeated or trailing '/') or, without any '/', a wildcard on the file name. False with the
// reason in error for an empty pattern, a relative folder, one with "." or ".." in it, "/" (which
// would leave nothing), a NUL byte, or more than kMaxExclusionBytes bytes.
bool parseExclusionPattern(std::string_view pattern, Exclusion& out, std::string& error);
// A program's name as --exclude-process gives it: not empty, no '/', no NUL, within the bound.
bool parseExcludedProgram(std::string_view name, Exclusion& out, std::string& error);
// Checks a rule of any kind as the two parsers do (the settings' rules are checked again).
bool checkExclusion(const Exclusion& exclusion, Exclusion& out, std::string& error);

// A fixed list of rules, arranged so that a change is checked against all of them in a few
// look-ups: folders by a binary search, name patterns "*SUFFIX" and plain names by hashing per
// length, only other wildcards one by one. Safe to read from any number of threads.
class ExclusionSet {
public:
    // The file name of the program a command name runs, empty when there is none
    // (platform::programFileName).
    using ProgramFiles = std::string (*)(std::string_view command);

    explicit ExclusionSet(std::vector<Exclusion> rules = {}, ProgramFiles programFiles = nullptr);

    const std::vector<Exclusion>& rules() const { return m_rules; }
    bool empty() const { return m_rules.empty(); }
    // Whether a change of path (absolute), made by program (its name, empty when not known) from
    // executable (its path, empty when not known), is left out.
    bool excludes(std::string_view path, std::string_view program, std::string_view executable = {}) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using TextSet = std::unordered_set<std::string, Hash, std::equal_to<>>;
    // Folded suffixes of one length.
    struct Suffixes {
        std::size_t length = 0;
        TextSet texts;
    };

    // A wildcard and the ASCII bytes its name must start and end with (0: any).
    struct Wildcard {
        std::string pattern;
        unsigned char first = 0;
        unsigned char last = 0;
    };

    bool excludesFolder(std::string_view path) const;
    bool excludesName(std::string_view name) const;

    std::vector<Exclusion> m_rules;
    // Each folder with a '/' after it, sorted, none below another.
    std::vector<std::string> m_folders;
    TextSet m_names;
    std::vector<Suffixes> m_suffixes;
    // The last bytes of the folded plain names and suffixes: most names end in none of them and
    // need no folding and no look-up. A non-ASCII last byte is not kept here; it makes every
    // name be looked up.
    std::bitset<128> m_lastBytes;
    bool m_anyLastByte = false;
    // Folded.
    std::vector<Wildcard> m_wildcards;
    // The programs' names and the file names of what they run.
    TextSet m_programs;
};

// The rules in force, shared by the watches (which ask as each change arrives) and the window
// (which changes them): a change of rules swaps in a whole new set, so a check waits at most for
// the swap of a pointer, never for an edit. Counts what it left out.
class Exclusions {
public:
    // programFiles: how a program's command name is followed to its file (null: the system's
    // program folders).
    explicit Exclusions(ExclusionSet::ProgramFiles programFiles = nullptr);

    void set(std::vector<Exclusion> rules);
    std::vector<Exclusion> rules() const;
    bool excludes(std::string_view path, std::string_view program, std::string_view executable = {}) const;
    // Counts changes left out (a rename is left out whole or not at all).
    void countExcluded(std::uint64_t changes) { m_excluded.fetch_add(changes, std::memory_order_relaxed); }
    // Changes left out so far.
    std::uint64_t excludedCount() const { return m_excluded.load(std::memory_order_relaxed); }

private:
    // The set in force, shared with the caller.
    std::shared_ptr<const ExclusionSet> current() const;

    // Held only to copy or swap the pointer. Not std::atomic<std::shared_ptr>: the standard
    // library's one lets go of its lock without ordering the pointer's read before a later swap.
    mutable std::mutex m_lock;
    std::shared_ptr<const ExclusionSet> m_set;
    ExclusionSet::ProgramFiles m_programFiles;
    std::atomic<std::uint64_t> m_excluded{0};
};

}  // namespace s::file::gui::dialogs::fileaccess
