/*
 * Reads recorded changes back out of a history database for a HistoryQuery and hands them one row
 * at a time to a caller's visit function. run narrows the entries table in SQL first, by an id
 * range taken from the hourly spans, by kind, and by the folder and process ids RowSelection is
 * given, then decides each row exactly with the exclusions, roots, kinds and filter used for live
 * changes. Folder, name and program texts come from lookups kept in Texts, and processes are
 * cached by id. countsPerHour serves per-hour totals from the spans, counting entries only where
 * the window cuts a span.
 */
#include "history/HistoryReader.h"

#include "changelog/ChangeFilters.h"
#include "changelog/KindTable.h"
#include "changelog/MakeChange.h"
#include "history/Database.h"
#include "history/HistoryQuery.h"
#include "history/RowSelection.h"
#include "history/Statement.h"

#include <sqlite3.h>

#include <algorithm>

namespace s::history {

namespace fa = file::gui::dialogs::fileaccess;

namespace {

// Processes remembered by a reader at most (a run over a whole file meets many).
constexpr std::size_t kProcessMemory = 65536;

// An empty folder gives the bare name and the root folder adds no second slash: ("/", "etc") gives
// "/etc", ("/home", "a") gives "/home/a".
std::string pathOf(std::string_view folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string path(folder);
    if (folder != "/")
        path += '/';
    path += name;
    return path;
}

}  // namespace

// The three dictionary lookups, prepared on the first run and reused for every row after.
struct HistoryReader::Texts {
    Statement folder;
    Statement name;
    Statement process;
};

HistoryReader::HistoryReader(Database& db) : m_db(db), m_texts(std::make_unique<Texts>()) {}

HistoryReader::~HistoryReader() = default;

std::string HistoryReader::errorText() const
{
    return m_db.errorText();
}

// table is 0 for folders, 1 for names and anything else for processes, as run passes
// RowSelection's dictionaries. The statement is reset after each lookup so it can be bound again;
// an unknown id clears out and returns false.
bool HistoryReader::text(int table, std::int64_t id, std::string& out)
{
    Statement& statement = table == 0 ? m_texts->folder : table == 1 ? m_texts->name : m_texts->process;
    statement.bind(1, id);
    const bool found = statement.step() == SQLITE_ROW;
    if (found)
        out.assign(statement.columnText(0));
    else
        out.clear();
    statement.reset();
    return found;
}

platform::ProcessRef HistoryReader::process(std::int64_t id)
{
    // Ids of 0 or less mean no process and give an empty reference.
    if (id <= 0)
        return {};
    if (const auto known = m_processes.find(id); known != m_processes.end())
        return known->second;
    // A full cache is emptied whole rather than trimmed, which bounds memory over a long run.
    if (m_processes.size() >= kProcessMemory)
        m_processes.clear();
    Statement statement;
    if (statement.prepare(m_db.handle(), "SELECT p.pid, p.user, g.name, g.exe FROM processes p "
                                         "LEFT JOIN programs g ON g.id = p.program WHERE p.id = ?1") != SQLITE_OK)
        return {};
    statement.bind(1, id);
    platform::ProcessRef made;
    // An id with no row still caches its empty reference, so it is not looked up again.
    if (statement.step() == SQLITE_ROW) {
        auto* info = new platform::ProcessInfo();
        made = platform::ProcessRef::adopt(info);
        info->pid = static_cast<int>(statement.columnInt(0));
        info->user = std::string(statement.columnText(1));
        // A NULL program name, where the LEFT JOIN found no program, marks the process Exited.
        info->state = statement.columnIsNull(2) ? platform::ProcessState::Exited : platform::ProcessState::Known;
        info->name = std::string(statement.columnText(2));
        info->exe = std::string(statement.columnText(3));
    }
    m_processes.emplace(id, made);
    return made;
}

int HistoryReader::idRange(const HistoryQuery& query, std::int64_t& low, std::int64_t& high, bool& any)
{
    // Without a time range the ids run from just after afterId to the largest possible.
    any = true;
    low = query.afterId + 1;
    high = INT64_MAX;
    if (!query.since && !query.until)
        return SQLITE_OK;
    // The spans say which ids lie in the time range: each holds the changes of one hour.
    Statement spans;
    // A span overlaps [since, until) when its latest time is at or after since and its earliest is
    // before until.
    int result = spans.prepare(m_db.handle(), "SELECT min(first_id), max(last_id) FROM spans "
                                              "WHERE max_time >= ?1 AND min_time < ?2");
    if (result != SQLITE_OK)
        return result;
    spans.bind(1, query.since.value_or(INT64_MIN));
    spans.bind(2, query.until.value_or(INT64_MAX));
    result = spans.step();
    if (result != SQLITE_ROW)
        return result == SQLITE_DONE ? SQLITE_OK : result;
    // min over no rows is NULL: no span overlaps the range, so any is false and run yields
    // nothing.
    if (spans.columnIsNull(0)) {
        any = false;
        return SQLITE_OK;
    }
    // afterId still holds when it lies beyond the first matching span's id.
    low = std::max(low, spans.columnInt(0));
    high = spans.columnInt(1);
    return SQLITE_OK;
}

int HistoryReader::countsPerHour(std::int64_t since, std::int64_t until, std::vector<HourCounts>& out)
{
    out.clear();
    constexpr std::int64_t kHourMs = 3600 * 1000;
    Statement spans;
    Statement edge;
    int result = spans.prepare(m_db.handle(), "SELECT first_id, last_id, min_time, max_time, created, deleted, "
                                              "written, renamed FROM spans WHERE max_time >= ?1 AND min_time < ?2");
    if (result == SQLITE_OK)
        result = edge.prepare(m_db.handle(), "SELECT kind & 7, count(*) FROM entries WHERE id BETWEEN ?1 AND ?2 "
                                             "AND time >= ?3 AND time < ?4 GROUP BY 1");
    if (result != SQLITE_OK)
        return result;
    spans.bind(1, since);
    spans.bind(2, until);
    std::vector<HourCounts> hours;
    while ((result = spans.step()) == SQLITE_ROW) {
        // The floor below also holds before 1970: minTime -1 gives (-1 - 3599999) / 3600000 = -1,
        // so hour -3600000, where plain division would give 0.
        const std::int64_t minTime = spans.columnInt(2);
        HourCounts counts;
        // A span lies within one hour.
        counts.hour = (minTime >= 0 ? minTime / kHourMs : (minTime - kHourMs + 1) / kHourMs) * kHourMs;
        // A span wholly inside the window uses its stored counts; one the window cuts has its
        // entries counted, limited to its own id range and the window's times.
        if (minTime >= since && spans.columnInt(3) < until) {
            for (std::size_t kind = 0; kind < 4; ++kind)
                counts.counts[kind] = spans.columnInt(static_cast<int>(4 + kind));
        } else {
            edge.bind(1, spans.columnInt(0));
            edge.bind(2, spans.columnInt(1));
            edge.bind(3, since);
            edge.bind(4, until);
            while ((result = edge.step()) == SQLITE_ROW) {
                const std::int64_t kind = edge.columnInt(0);
                // Stored kinds 3 and 4 both land in the renamed slot; kind & 7 has already dropped
                // the folder bit.
                const std::size_t index = kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 2 : 3;
                counts.counts[index] += edge.columnInt(1);
            }
            edge.reset();
            if (result != SQLITE_DONE)
                return result;
        }
        hours.push_back(counts);
    }
    if (result != SQLITE_DONE)
        return result;
    // Several spans can share an hour: after sorting they lie together and are summed into one
    // entry, and a span is only added as a new entry when its counts are not all zero.
    std::sort(hours.begin(), hours.end(), [](const HourCounts& a, const HourCounts& b) { return a.hour < b.hour; });
    for (const HourCounts& counts : hours) {
        if (!out.empty() && out.back().hour == counts.hour) {
            for (std::size_t kind = 0; kind < 4; ++kind)
                out.back().counts[kind] += counts.counts[kind];
        } else if (counts.counts != std::array<std::int64_t, 4>{}) {
            out.push_back(counts);
        }
    }
    return SQLITE_OK;
}

int HistoryReader::run(const HistoryQuery& query, const std::function<bool(const HistoryRow&)>& visit)
{
    sqlite3* db = m_db.handle();
    int result = SQLITE_OK;
    // The lookups are prepared on the first run only and kept for later runs.
    if (!m_texts->folder.isPrepared()) {
        result = m_texts->folder.prepare(db, "SELECT path FROM folders WHERE id = ?1");
        if (result == SQLITE_OK)
            result = m_texts->name.prepare(db, "SELECT name FROM names WHERE id = ?1");
        if (result == SQLITE_OK)
            result = m_texts->process.prepare(db, "SELECT g.name FROM processes p JOIN programs g ON g.id = p.program "
                                                  "WHERE p.id = ?1");
        if (result != SQLITE_OK)
            return result;
    }
    // The whole query reads one state of the file, however long the printing takes.
    result = m_db.exec("BEGIN");
    if (result != SQLITE_OK)
        return result;
    // EndRead commits on every return below, the early ones included; the transaction only reads,
    // so COMMIT just ends it.
    struct EndRead {
        Database& db;
        ~EndRead() { db.exec("COMMIT"); }
    } endRead{m_db};

    std::int64_t low = 0;
    std::int64_t high = 0;
    bool any = true;
    result = idRange(query, low, high, any);
    // No span overlaps the time range, so no row can match.
    if (result != SQLITE_OK || !any)
        return result;

    const fa::TextFilter filter(query.filter);
    // RowSelection reaches the dictionaries through text, passing its Dictionary as the table
    // number.
    RowSelection selection(filter, [this](RowSelection::Dictionary dictionary, std::int64_t id, std::string& out) {
        return text(static_cast<int>(dictionary), id, out);
    });
    std::string sql = "SELECT id, time, kind, folder, name, old_folder, old_name, size, process FROM entries "
                      "WHERE id BETWEEN ?1 AND ?2";
    // Placeholders 3 and 4 appear only when used, so the binds below keep the same numbers.
    if (query.since)
        sql += " AND time >= ?3";
    if (query.until)
        sql += " AND time < ?4";
    // Stored kinds: 0 created, 1 deleted, 2 written, 3 and 4 renamed (plus 8 for a folder).
    std::string kinds;
    const auto addKind = [&](bool fa::KindFlags::*flag, const char* values) {
        if (query.kinds.*flag)
            kinds += kinds.empty() ? values : std::string(", ") + values;
    };
    addKind(&fa::KindFlags::created, "0");
    addKind(&fa::KindFlags::deleted, "1");
    addKind(&fa::KindFlags::written, "2");
    addKind(&fa::KindFlags::renamed, "3, 4");
    // No kind is asked for, so nothing can match.
    if (kinds.empty())
        return SQLITE_OK;
    if (!(query.kinds == fa::KindFlags{}))
        sql += " AND (kind & 7) IN (" + kinds + ")";
    // The folders in the roots, and the processes of the programs, are found in their
    // dictionaries once; a row's own folder (or its old name's) and process are then looked up
    // among them. A root's parent is among them for the root's own changes; the rows are decided
    // exactly afterwards.
    const bool everywhere = std::find(query.roots.begin(), query.roots.end(), "/") != query.roots.end();
    // A root of "/" covers every folder, so then no folder restriction is made.
    if (!query.roots.empty() && !everywhere) {
        Statement folders;
        // Matches the root, every folder below it, and its parent: '0' is the character after '/',
        // so paths from root + "/" up to root + "0" are those starting with root + "/". Example:
        // root /home/a gives /home/a/ to /home/a0 and parent /home; root /x has parent /.
        result = folders.prepare(db, "SELECT id FROM folders WHERE path = ?1 OR (path >= ?2 AND path < ?3) OR path = ?4");
        selection.restrictFolders();
        for (const std::string& root : query.roots) {
            const std::size_t slash = root.rfind('/');
            const std::string inside = root + "/";
            const std::string after = root + "0";
            const std::string parent = slash == 0 ? "/" : root.substr(0, slash);
            folders.bind(1, std::string_view(root));
            folders.bind(2, std::string_view(inside));
            folders.bind(3, std::string_view(after));
            folders.bind(4, std::string_view(parent));
            // The loop stops at the first failure, and one root's SQLITE_DONE turns back into
            // SQLITE_OK so the next root runs.
            while (result == SQLITE_OK && (result = folders.step()) == SQLITE_ROW) {
                selection.chooseFolder(folders.columnInt(0));
                result = SQLITE_OK;
            }
            result = result == SQLITE_DONE ? SQLITE_OK : result;
            folders.reset();
        }
        if (result != SQLITE_OK)
            return result;
    }
    if (!query.programs.empty()) {
        Statement processes;
        result = processes.prepare(db, "SELECT p.id FROM processes p JOIN programs g ON g.id = p.program "
                                       "WHERE g.name = ?1");
        selection.restrictProcesses();
        for (const std::string& program : query.programs) {
            processes.bind(1, std::string_view(program));
            while (result == SQLITE_OK && (result = processes.step()) == SQLITE_ROW) {
                selection.chooseProcess(processes.columnInt(0));
                result = SQLITE_OK;
            }
            result = result == SQLITE_DONE ? SQLITE_OK : result;
            processes.reset();
        }
        if (result != SQLITE_OK)
            return result;
    }
    std::string conditions;
    // registerWith fills conditions, which are appended as they are to the WHERE clause.
    result = selection.registerWith(db, conditions);
    if (result != SQLITE_OK)
        return result;
    sql += conditions;
    // Ordering by id gives recording order; limit and visit can stop the walk early.
    sql += query.order == HistoryQuery::Order::OldestFirst ? " ORDER BY id" : " ORDER BY id DESC";

    Statement rows;
    result = rows.prepare(db, sql);
    if (result != SQLITE_OK)
        return result;
    rows.bind(1, low);
    rows.bind(2, high);
    if (query.since)
        rows.bind(3, *query.since);
    if (query.until)
        rows.bind(4, *query.until);

    // given counts rows handed to visit, so a rename counts once.
    std::uint64_t given = 0;
    std::string folder;
    std::string name;
    std::string oldFolder;
    std::string oldName;
    for (;;) {
        result = rows.step();
        if (result != SQLITE_ROW)
            break;
        HistoryRow row;
        row.id = rows.columnInt(0);
        const std::int64_t time = rows.columnInt(1);
        const int stored = static_cast<int>(rows.columnInt(2));
        const int kind = stored & 7;
        const bool isDirectory = (stored & 8) != 0;
        const std::int64_t size = rows.columnIsNull(7) ? -1 : rows.columnInt(7);
        const bool hasOld = !rows.columnIsNull(5);
        // A stored kind above 4, or an id missing from its dictionary, leaves the row out rather
        // than failing the run.
        if (kind > 4 || !text(0, rows.columnInt(3), folder) || !text(1, rows.columnInt(4), name) ||
            (hasOld && (!text(0, rows.columnInt(5), oldFolder) || !text(1, rows.columnInt(6), oldName))))
            continue;
        const platform::ProcessRef program = process(rows.columnIsNull(8) ? 0 : rows.columnInt(8));

        // The records as the log held them: a rename's old name first.
        const auto fill = [&](int half, fa::ChangeKind changeKind, const std::string& path) {
            // Each half reuses a Change the reader owns, reset for every row, so the pointers in
            // row last only until the next row is read.
            if (!m_halves[half])
                m_halves[half].reset(thread::take<fa::Change>());
            fa::Change& change = *m_halves[half];
            change.reset();
            change.setTime(time);
            change.setKind(changeKind);
            change.setDirectory(isDirectory);
            // A rename's old name carries no size.
            change.setSize(changeKind == fa::ChangeKind::RenamedFrom ? -1 : size);
            change.setProcess(program);
            fa::setSplitPath(change, path);
            row.changes[static_cast<std::size_t>(half)] = &change;
        };
        if (hasOld) {
            fill(0, fa::ChangeKind::RenamedFrom, pathOf(oldFolder, oldName));
            fill(1, fa::ChangeKind::RenamedTo, pathOf(folder, name));
            row.count = 2;
        } else {
            fill(0, static_cast<fa::ChangeKind>(kind), pathOf(folder, name));
            row.count = 1;
        }

        // Left out whole as the exclusions leave a change out (a rename when both names are).
        bool excluded = !query.exclusions.empty();
        // A row is excluded only when exclusions exist and every half is excluded.
        for (int half = 0; excluded && half < row.count; ++half) {
            const fa::Change& change = *row.changes[static_cast<std::size_t>(half)];
            excluded = query.exclusions.excludes(change.getFullPath(), change.getProcessName());
        }
        if (excluded)
            continue;
        // Both halves share one process, so the first half's program name decides for the row.
        const bool programChosen =
            query.programs.empty() ||
            std::find(query.programs.begin(), query.programs.end(),
                      row.changes[0]->getProcessName()) != query.programs.end();
        bool anySelected = false;
        for (int half = 0; half < row.count; ++half) {
            const fa::Change& change = *row.changes[static_cast<std::size_t>(half)];
            const bool inRoots = query.roots.empty() ||
                                 std::any_of(query.roots.begin(), query.roots.end(), [&](const std::string& root) {
                                     return fa::isUnderRoot(root, change.getFullPath());
                                 });
            const bool inTime = (!query.since || time >= *query.since) && (!query.until || time < *query.until);
            // The SQL narrowed rows only roughly; these are the exact tests, per half, so a rename
            // can have one name selected and the other not.
            row.selected[static_cast<std::size_t>(half)] = programChosen && inRoots && inTime &&
                                                           query.kinds.governs(change.getKind()) &&
                                                           filter.matches(fa::matchSubjectOf(change));
            anySelected = anySelected || row.selected[static_cast<std::size_t>(half)];
        }
        if (!anySelected)
            continue;
        // visit returning false stops the walk; SQLITE_DONE then becomes SQLITE_OK on return.
        if (!visit(row)) {
            result = SQLITE_DONE;
            break;
        }
        // A limit of 0 means no limit.
        if (query.limit != 0 && ++given >= query.limit) {
            result = SQLITE_DONE;
            break;
        }
    }
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

}  // namespace s::history
