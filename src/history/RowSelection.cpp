#include "history/RowSelection.h"

#include <sqlite3.h>

#include <algorithm>

namespace s::history {

namespace {

// Ids past this are not remembered (a damaged or hostile file could hold any number).
constexpr std::int64_t kLargestRemembered = std::int64_t{1} << 26;

void mayMatchFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    auto* selection = static_cast<RowSelection*>(sqlite3_user_data(context));
    const auto id = [&](int index) {
        return index < count && sqlite3_value_type(values[index]) != SQLITE_NULL ? sqlite3_value_int64(values[index])
                                                                                 : std::int64_t{0};
    };
    sqlite3_result_int(context, selection->mayMatch(id(0), id(1), id(2), id(3), id(4)) ? 1 : 0);
}

}  // namespace

RowSelection::RowSelection(const file::gui::dialogs::fileaccess::TextFilter& filter, TextLookup lookup)
    : m_filter(filter), m_narrows(!filter.mayMatch(0)), m_lookup(std::move(lookup))
{
}

int RowSelection::registerWith(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "ostrel_may_match", 5, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
                                      &mayMatchFunction, nullptr, nullptr, nullptr);
}

std::uint64_t RowSelection::wordsOf(Memo& memo, Dictionary dictionary, std::int64_t id)
{
    const bool remembered = id > 0 && id <= kLargestRemembered;
    const auto index = static_cast<std::size_t>(remembered ? id : 0);
    if (remembered && index < memo.known.size() && memo.known[index])
        return memo.words[index];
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
    if (m_folderChoice && !isChosen(m_folders, folder))
        return false;
    return !m_narrows || m_filter.mayMatch(programWords | wordsOf(m_folderWords, Dictionary::Folders, folder) |
                                           wordsOf(m_names, Dictionary::Names, name));
}

bool RowSelection::mayMatch(std::int64_t folder, std::int64_t name, std::int64_t oldFolder, std::int64_t oldName,
                            std::int64_t process)
{
    if (m_processChoice && !isChosen(m_chosenProcesses, process))
        return false;
    const std::uint64_t program = m_narrows ? wordsOf(m_processes, Dictionary::Processes, process) : 0;
    return halfMayMatch(folder, name, program) || (oldFolder > 0 && halfMayMatch(oldFolder, oldName, program));
}

}  // namespace s::history
