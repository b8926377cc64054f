#pragma once

#include "changelog/TextFilter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace s::history {

// What a row's dictionary ids tell before the row is read whole: whether its folder (or its old
// name's) is one of the folders chosen (those in the --watch roots), whether its process is one
// of the processes chosen (those of the --process programs), and the filter box's words its
// folders, names and program's name hold (TextFilter::wordsHeldBy, so the words mean what they
// mean in the box; each folder, name and process is looked at once per query, when a row first
// refers to it). It answers "cannot match" or "may match"; the rows that may are decided whole
// afterwards. Offered to SQL as ostrel_may_match(folder, name, old_folder, old_name, process):
// one call per row, a few bit look-ups.
class RowSelection {
public:
    enum class Dictionary { Folders, Names, Processes };
    // The text of a dictionary's entry (for a process: its program's name); false when missing.
    using TextLookup = std::function<bool(Dictionary, std::int64_t, std::string&)>;

    RowSelection(const file::gui::dialogs::fileaccess::TextFilter& filter, TextLookup lookup);

    // Only rows of these folders (or whose old name is in one), and of these processes, may match;
    // each is called once per id before the rows are asked for.
    void chooseFolder(std::int64_t id);
    void chooseProcess(std::int64_t id);
    // Rows of no folder or no process chosen may match no more: the choice is on, even when
    // nothing was chosen.
    void restrictFolders() { m_folderChoice = true; }
    void restrictProcesses() { m_processChoice = true; }

    // Whether anything is ruled out: when not, the SQL leaves the function out.
    bool narrows() const { return m_narrows || m_folderChoice || m_processChoice; }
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
    static void choose(std::vector<bool>& chosen, std::int64_t id);
    static bool isChosen(const std::vector<bool>& chosen, std::int64_t id);
    bool halfMayMatch(std::int64_t folder, std::int64_t name, std::uint64_t programWords);

    const file::gui::dialogs::fileaccess::TextFilter& m_filter;
    bool m_narrows = false;
    TextLookup m_lookup;
    Memo m_folderWords;
    Memo m_names;
    Memo m_processes;
    std::vector<bool> m_folders;
    std::vector<bool> m_chosenProcesses;
    bool m_folderChoice = false;
    bool m_processChoice = false;
    std::string m_text;
};

}  // namespace s::history
