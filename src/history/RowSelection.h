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
// afterwards. Offered to SQL as three functions, so that a row's record is read only as far as
// the question needs: ostrel_chosen_process(process), ostrel_chosen_folder(folder, old_folder)
// and ostrel_may_match(folder, name, old_folder, old_name, process) for the words.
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

    // The conditions to add to a query's WHERE for what is ruled out ("" for nothing), each
    // " AND ..."; their functions call this object on db. SQLite's result code.
    int registerWith(sqlite3* db, std::string& conditions);

    bool isChosenProcess(std::int64_t process) const { return isChosen(m_chosenProcesses, process); }
    bool isChosenFolder(std::int64_t folder, std::int64_t oldFolder) const
    {
        return isChosen(m_folders, folder) || isChosen(m_folders, oldFolder);
    }
    // The words: whether the row's folder, name and program (or its old name's) may hold them all.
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
