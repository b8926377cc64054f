#pragma once

#include "changelog/TextFilter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace s::history {

// What a row's dictionary ids tell of the filter box's words before the row is read whole: the
// words its folders, names and program's name hold (TextFilter::wordsHeldBy, so the words mean
// what they mean in the box). Each folder, name and process is looked at once per query, when a
// row first refers to it. It answers "cannot match" or "may match"; the rows that may are decided
// whole afterwards. Offered to SQL as ostrel_may_match(folder, name, old_folder, old_name, process).
class RowSelection {
public:
    enum class Dictionary { Folders, Names, Processes };
    // The text of a dictionary's entry (for a process: its program's name); false when missing.
    using TextLookup = std::function<bool(Dictionary, std::int64_t, std::string&)>;

    RowSelection(const file::gui::dialogs::fileaccess::TextFilter& filter, TextLookup lookup);

    // Whether the words rule anything out: when not, the SQL leaves the function out.
    bool narrows() const { return m_narrows; }
    // Makes ostrel_may_match call this object on db; SQLite's result code.
    int registerWith(sqlite3* db);

    bool mayMatch(std::int64_t folder, std::int64_t name, std::int64_t oldFolder, std::int64_t oldName,
                  std::int64_t process);

private:
    // The words each entry of one dictionary holds, by id, and whether it was looked at.
    struct Memo {
        std::vector<std::uint64_t> words;
        std::vector<bool> known;
    };

    std::uint64_t wordsOf(Memo& memo, Dictionary dictionary, std::int64_t id);

    const file::gui::dialogs::fileaccess::TextFilter& m_filter;
    bool m_narrows = false;
    TextLookup m_lookup;
    Memo m_folders;
    Memo m_names;
    Memo m_processes;
    std::string m_text;
};

}  // namespace s::history
