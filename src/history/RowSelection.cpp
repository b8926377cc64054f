/*
 * Rules rows out by their dictionary ids alone, for a TextFilter and the folder and process
 * choices. registerWith installs only the SQL functions the query needs, with this object as their
 * user data, and returns their WHERE text. SQLite then calls the wrappers below, which unpack the
 * arguments for the member tests. Each remembered id's words are looked up once and kept in one
 * memo per dictionary.
 */
#include "history/RowSelection.h"

#include <sqlite3.h>

#include <algorithm>

namespace s::history {

namespace {

// Ids past this are not remembered (a damaged or hostile file could hold any number).
constexpr std::int64_t kLargestRemembered = std::int64_t{1} << 26;

// A row's id argument; 0 for null (no process, no old name).
std::int64_t idArgument(int count, sqlite3_value** values, int index)
{
    // Missing and NULL arguments both read as 0, which isChosen never accepts and wordsOf turns
    // into no words.
    return index < count && sqlite3_value_type(values[index]) != SQLITE_NULL ? sqlite3_value_int64(values[index])
                                                                             : std::int64_t{0};
}

void mayMatchFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    // This is the selection passed as user data in registerWith, so it must outlive every
    // statement that calls these functions.
    auto* selection = static_cast<RowSelection*>(sqlite3_user_data(context));
    const auto id = [&](int index) { return idArgument(count, values, index); };
    sqlite3_result_int(context, selection->mayMatch(id(0), id(1), id(2), id(3), id(4)) ? 1 : 0);
}

void chosenProcessFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    const auto* selection = static_cast<const RowSelection*>(sqlite3_user_data(context));
    sqlite3_result_int(context, selection->isChosenProcess(idArgument(count, values, 0)) ? 1 : 0);
}

void chosenFolderFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    const auto* selection = static_cast<const RowSelection*>(sqlite3_user_data(context));
    sqlite3_result_int(
        context, selection->isChosenFolder(idArgument(count, values, 0), idArgument(count, values, 1)) ? 1 : 0);
}

}  // namespace

// A filter that may match a row holding none of its words narrows nothing, so ostrel_may_match is
// then left out.
RowSelection::RowSelection(const file::gui::dialogs::fileaccess::TextFilter& filter, TextLookup lookup)
    : m_filter(filter), m_narrows(!filter.mayMatch(0)), m_lookup(std::move(lookup))
{
}

int RowSelection::registerWith(sqlite3* db, std::string& conditions)
{
    // Cleared first, so after a failure it holds only the conditions of the functions already
    // registered.
    conditions.clear();
    const struct {
        bool wanted;
        const char* name;
        int arguments;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
        const char* condition;
    } functions[] = {
        // The cheapest and most selective first: SQLite tries them in this order.
        {m_processChoice, "ostrel_chosen_process", 1, &chosenProcessFunction, " AND ostrel_chosen_process(process)"},
        {m_folderChoice, "ostrel_chosen_folder", 2, &chosenFolderFunction,
         " AND ostrel_chosen_folder(folder, old_folder)"},
        {m_narrows, "ostrel_may_match", 5, &mayMatchFunction,
         " AND ostrel_may_match(folder, name, old_folder, old_name, process)"},
    };
    for (const auto& function : functions) {
        if (!function.wanted)
            continue;
        // SQLITE_DIRECTONLY keeps the functions out of triggers and views, so they run only from
        // statements written with these conditions.
        const int result = sqlite3_create_function_v2(db, function.name, function.arguments,
                                                      SQLITE_UTF8 | SQLITE_DIRECTONLY, this, function.function,
                                                      nullptr, nullptr, nullptr);
        if (result != SQLITE_OK)
            return result;
        conditions += function.condition;
    }
    return SQLITE_OK;
}

std::uint64_t RowSelection::wordsOf(Memo& memo, Dictionary dictionary, std::int64_t id)
{
    // Ids from 1 to 2^26 are memoised. Larger ids are looked up on every call, and ids of 0 or
    // less hold no words without any lookup.
    const bool remembered = id > 0 && id <= kLargestRemembered;
    const auto index = static_cast<std::size_t>(remembered ? id : 0);
    if (remembered && index < memo.known.size() && memo.known[index])
        return memo.words[index];
    // A failed lookup counts as holding no words, and that answer is memoised like any other.
    const std::uint64_t words = id > 0 && m_lookup(dictionary, id, m_text) ? m_filter.wordsHeldBy(m_text) : 0;
    if (remembered) {
        if (index >= memo.known.size()) {
            const std::size_t size = std::max(index + 1, memo.known.size() * 2);
            memo.words.resize(size, 0);
            memo.known.resize(size, false);
        }
        memo.words[index] = words;
        memo.known[index] = true;
    }
    return words;
}

void RowSelection::choose(std::vector<bool>& chosen, std::int64_t id)
{
    // Ids outside 1 to 2^26 are dropped, so isChosen never finds them.
    if (id <= 0 || id > kLargestRemembered)
        return;
    const auto index = static_cast<std::size_t>(id);
    if (index >= chosen.size())
        chosen.resize(std::max(index + 1, chosen.size() * 2), false);
    chosen[index] = true;
}

bool RowSelection::isChosen(const std::vector<bool>& chosen, std::int64_t id)
{
    return id > 0 && static_cast<std::size_t>(id) < chosen.size() && chosen[static_cast<std::size_t>(id)];
}

void RowSelection::chooseFolder(std::int64_t id)
{
    m_folderChoice = true;
    choose(m_folders, id);
}

void RowSelection::chooseProcess(std::int64_t id)
{
    m_processChoice = true;
    choose(m_chosenProcesses, id);
}

bool RowSelection::halfMayMatch(std::int64_t folder, std::int64_t name, std::uint64_t programWords)
{
    // The word sets of program, folder and name are OR-ed, so the filter judges the three texts as
    // one.
    return m_filter.mayMatch(programWords | wordsOf(m_folderWords, Dictionary::Folders, folder) |
                             wordsOf(m_names, Dictionary::Names, name));
}

bool RowSelection::mayMatch(std::int64_t folder, std::int64_t name, std::int64_t oldFolder, std::int64_t oldName,
                            std::int64_t process)
{
    // The program's words are fetched once and shared by both halves. The old half is tried only
    // when the row has an old folder and the new half cannot match.
    const std::uint64_t program = wordsOf(m_processes, Dictionary::Processes, process);
    return halfMayMatch(folder, name, program) || (oldFolder > 0 && halfMayMatch(oldFolder, oldName, program));
}

}  // namespace s::history
