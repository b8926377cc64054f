#include "history/RowSelection.h"

#include "changelog/ChangeFilters.h"
#include "history/HistoryQuery.h"

#include <sqlite3.h>

#include <algorithm>

namespace s::history {

namespace {

// Ids past this are not remembered (a damaged or hostile file could hold any number).
constexpr std::int64_t kLargestRemembered = std::int64_t{1} << 26;

void maySelectFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    auto* selection = static_cast<RowSelection*>(sqlite3_user_data(context));
    const auto id = [&](int index) {
        return index < count && sqlite3_value_type(values[index]) != SQLITE_NULL ? sqlite3_value_int64(values[index])
                                                                                 : std::int64_t{0};
    };
    sqlite3_result_int(context, selection->maySelect(id(1), id(2), id(3), id(4), id(5)) ? 1 : 0);
}

}  // namespace

RowSelection::RowSelection(const HistoryQuery& query, TextLookup lookup)
    : m_filter(query.filter), m_roots(query.roots), m_programs(query.programs), m_lookup(std::move(lookup))
{
    // A filter that every change may match needs no look at the parts.
    m_narrowsWords = !m_filter.mayMatch(0);
}

int RowSelection::registerWith(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "ostrel_may_select", 6, SQLITE_UTF8 | SQLITE_DIRECTONLY, this,
                                      &maySelectFunction, nullptr, nullptr, nullptr);
}

RowSelection::Entry RowSelection::entry(Memo& memo, std::int64_t id)
{
    if (id <= 0 || id > kLargestRemembered) {
        m_spareWords = 0;
        m_spareFlags = 0;
        return {m_spareWords, m_spareFlags};
    }
    const auto index = static_cast<std::size_t>(id);
    if (index >= memo.words.size()) {
        const std::size_t size = std::max(index + 1, memo.words.size() * 2);
        memo.words.resize(size, 0);
        memo.flags.resize(size, 0);
    }
    return {memo.words[index], memo.flags[index]};
}

RowSelection::Entry RowSelection::folder(std::int64_t id)
{
    Entry known = entry(m_folders, id);
    if ((known.flags & kKnown) != 0)
        return known;
    known.flags = kKnown;
    if (!m_lookup(Dictionary::Folders, id, m_text))
        return known;
    if (m_narrowsWords)
        known.words = m_filter.wordsHeldBy(m_text);
    const bool inRoot = std::any_of(m_roots.begin(), m_roots.end(), [&](const std::string& root) {
        // The root itself changed: its folder is the root's parent.
        const std::size_t slash = root.rfind('/');
        const std::string_view parent = slash == 0 ? std::string_view("/") : std::string_view(root).substr(0, slash);
        return file::gui::dialogs::fileaccess::isUnderRoot(root, m_text) || m_text == parent;
    });
    if (inRoot)
        known.flags |= kChosen;
    return known;
}

std::uint64_t RowSelection::nameWords(std::int64_t id)
{
    if (!m_narrowsWords)
        return 0;
    Entry known = entry(m_names, id);
    if ((known.flags & kKnown) == 0) {
        known.flags = kKnown;
        if (m_lookup(Dictionary::Names, id, m_text))
            known.words = m_filter.wordsHeldBy(m_text);
    }
    return known.words;
}

RowSelection::Entry RowSelection::process(std::int64_t id)
{
    Entry known = entry(m_processes, id);
    if ((known.flags & kKnown) != 0)
        return known;
    known.flags = kKnown;
    const bool found = id > 0 && m_lookup(Dictionary::Processes, id, m_text);
    if (found && m_narrowsWords)
        known.words = m_filter.wordsHeldBy(m_text);
    if (m_programs.empty() || (found && std::find(m_programs.begin(), m_programs.end(), m_text) != m_programs.end()))
        known.flags |= kChosen;
    return known;
}

bool RowSelection::halfMaySelect(std::int64_t folderId, std::int64_t name, std::uint64_t processWords)
{
    const Entry place = folder(folderId);
    if (!m_roots.empty() && (place.flags & kChosen) == 0)
        return false;
    if (!m_narrowsWords)
        return true;
    return m_filter.mayMatch(place.words | nameWords(name) | processWords);
}

bool RowSelection::maySelect(std::int64_t folderId, std::int64_t name, std::int64_t oldFolder, std::int64_t oldName,
                             std::int64_t processId)
{
    const Entry program = process(processId);
    if ((program.flags & kChosen) == 0)
        return false;
    const std::uint64_t words = program.words;
    return halfMaySelect(folderId, name, words) || (oldFolder > 0 && halfMaySelect(oldFolder, oldName, words));
}

}  // namespace s::history
