#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace s::file::gui::dialogs::fileaccess {

// What a change is matched by: its whole path, its file name (the path's last component) and the
// name of the program that made it (empty when it is not known).
struct MatchSubject {
    std::string_view path;
    std::string_view name;
    std::string_view program;
};

// The filter box's text as rules, matched without regard to case. Words are separated by
// spaces; every word must hold:
//   word      the path or the program's name contains it
//   -word     neither contains it
//   a*b, a?b  a word with '*' or '?' is a wildcard on the file name (with '-': must not match)
// A lone "-" asks nothing (it is a word being typed). The text is cut to kMaxBytes, so a huge
// paste costs a bounded amount per change.
class TextFilter {
public:
    static constexpr std::size_t kMaxBytes = 4096;

    TextFilter() = default;
    explicit TextFilter(std::string_view text);

    // No words: everything matches.
    bool empty() const { return m_words.empty(); }
    const std::string& text() const { return m_text; }

    // Uses a buffer of its own: one thread at a time (each thread its own copy).
    bool matches(const MatchSubject& subject) const;

    // For a search over the parts of changes kept apart (folders, names and programs' names, each
    // once) before whole changes are matched: which words that every match needs the text holds,
    // one bit each. Those are the plain words that are not negated and hold no '/' (such a word
    // lies within the folder or the name of a path, never across them), the first 64 of them.
    std::uint64_t wordsHeldBy(std::string_view text) const;
    // Whether a change whose parts together hold these words (wordsHeldBy of its folder, its name
    // and its program's name, or'ed) can match; false only when it cannot.
    bool mayMatch(std::uint64_t held) const { return (held & m_needed) == m_needed; }

    // The same rules (texts that differ only in spaces are the same filter).
    bool operator==(const TextFilter& other) const { return m_words == other.m_words; }

private:
    struct Word {
        // Case-folded.
        std::string text;
        bool negated = false;
        bool wildcard = false;

        bool operator==(const Word&) const = default;
    };

    std::string m_text;
    std::vector<Word> m_words;
    // The words wordsHeldBy looks for, by their bits (bit i: m_words[i]).
    std::uint64_t m_needed = 0;
    bool m_anyWildcard = false;
    bool m_anyPlain = false;
    mutable std::string m_path;
    mutable std::string m_program;
    mutable std::string m_name;
};

}  // namespace s::file::gui::dialogs::fileaccess
