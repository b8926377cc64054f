#pragma once

#include "changelog/TextFilter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace s::history {

struct HistoryQuery;

// The part of a query that a row's dictionary ids can decide before the row is read whole: its
// folders against the roots, its folders, names and program against the filter box's words
// (TextFilter::wordsHeldBy, so the words mean what they mean in the box), its program against the
// programs asked for. Each folder, name and process is looked at once per query, when a row first
// refers to it. It answers "cannot match" or "may match"; the rows that may are decided whole
// afterwards. Offered to SQL as ostrel_may_select(kind, folder, name, old_folder, old_name, process).
class RowSelection {
public:
    enum class Dictionary { Folders, Names, Processes };
    // The text of a dictionary's entry (for a process: its program's name); false when missing.
    using TextLookup = std::function<bool(Dictionary, std::int64_t, std::string&)>;

    RowSelection(const HistoryQuery& query, TextLookup lookup);

    // Whether the function narrows anything: when not, the SQL leaves it out.
    bool narrows() const { return !m_roots.empty() || !m_programs.empty() || m_narrowsWords; }
    // Makes ostrel_may_select call this object on db; SQLite's result code.
    int registerWith(sqlite3* db);

    bool maySelect(std::int64_t folder, std::int64_t name, std::int64_t oldFolder, std::int64_t oldName,
                   std::int64_t process);

private:
    // What is known of one dictionary's entries, by id: the words each holds, and flags.
    struct Memo {
        std::vector<std::uint64_t> words;
        std::vector<std::uint8_t> flags;
    };
    struct Entry {
        std::uint64_t& words;
        std::uint8_t& flags;
    };
    // Set once an entry was looked at.
    static constexpr std::uint8_t kKnown = 1;
    // A folder that lies in a root or holds a root's own name (its parent); a process of a
    // program asked for (or any process, when none is asked for).
    static constexpr std::uint8_t kChosen = 2;

    Entry entry(Memo& memo, std::int64_t id);
    Entry folder(std::int64_t id);
    std::uint64_t nameWords(std::int64_t id);
    Entry process(std::int64_t id);
    bool halfMaySelect(std::int64_t folder, std::int64_t name, std::uint64_t processWords);

    file::gui::dialogs::fileaccess::TextFilter m_filter;
    std::vector<std::string> m_roots;
    std::vector<std::string> m_programs;
    bool m_narrowsWords = false;
    TextLookup m_lookup;
    Memo m_folders;
    Memo m_names;
    Memo m_processes;
    std::string m_text;
    // Out-of-range ids share this entry, looked at each time.
    std::uint64_t m_spareWords = 0;
    std::uint8_t m_spareFlags = 0;
};

}  // namespace s::history
