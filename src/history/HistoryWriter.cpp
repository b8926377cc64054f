/*
 * Records batches of file changes into an SQLite history and deletes the oldest of them again.
 * Folder paths, names, processes and programs are stored once in dictionary tables, and each
 * change row points to them by id. Each batch is one transaction: dictionary ids are resolved,
 * rows are queued and flushed 32 at a time, the current span (a per-hour summary of up to
 * kSpanEntries ids) is saved, and next_id is stored. Generations split the dictionaries' ids, so a
 * generation's dictionary rows can be deleted once none of its changes is left. Any failed
 * transaction ends in recover(), which drops every queue and cache and reads the file's state
 * again.
 */
#include "history/HistoryWriter.h"

#include "changelog/ChangeKind.h"
#include "history/Database.h"
#include "history/RecordBatch.h"

#include <sqlite3.h>

#include <algorithm>

namespace s::history {

namespace {

namespace fa = file::gui::dialogs::fileaccess;

// How many of each dictionary the writer remembers (twice this at most).
constexpr std::size_t kFolderMemory = 16384;
constexpr std::size_t kNameMemory = 32768;
constexpr std::size_t kProcessMemory = 4096;
constexpr std::size_t kProgramMemory = 1024;

// Spans are cut at clock hours, so each span row covers changes of a single hour.
constexpr std::int64_t kHourMs = 3600 * 1000;

// Rounds toward minus infinity, unlike plain division: time -1 gives -((1 + 3599999) / 3600000) =
// -1, and 3600000 gives 1, so hour -1 is exactly -3600000 to -1.
std::int64_t hourOf(std::int64_t time)
{
    return time >= 0 ? time / kHourMs : -((-time + kHourMs - 1) / kHourMs);
}

// The stored kind of a change: its kind, plus 8 for a folder.
int storedKind(int kind, bool isDirectory)
{
    return kind + (isDirectory ? 8 : 0);
}

// The index of a stored kind's count in a span: created, deleted, written, renamed.
std::size_t countIndex(int kind)
{
    // The mask drops the folder's 8 that storedKind adds, so a folder and a file of the same kind
    // share one count; every value above 2 counts as renamed.
    switch (kind & 7) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 3;
    }
}

int stepDone(int result)
{
    // Turns both ends of a step into SQLITE_OK, so callers only compare against SQLITE_OK; a row
    // returned by a write statement counts as success.
    return result == SQLITE_DONE || result == SQLITE_ROW ? SQLITE_OK : result;
}

}  // namespace

// A generation is sized from the size bound: 256 MiB gives 268435456 / 64 / 8 = 524288 changes,
// and a bound of 0 is clamped up to 4096.
HistoryWriter::HistoryWriter(Database& db, Retention retention)
    : m_db(db),
      m_retention(retention),
      m_generationEntries(std::clamp(retention.maxBytes / 64 / 8, kShortestGeneration, kLongestGeneration)),
      m_folders(kFolderMemory), m_names(kNameMemory), m_processes(kProcessMemory), m_programs(kProgramMemory)
{
}

int HistoryWriter::prepare()
{
    sqlite3* db = m_db.handle();
    const std::pair<Statement*, const char*> statements[] = {
        {&m_insertEntry, "INSERT INTO entries(id, time, kind, folder, name, old_folder, old_name, size, process) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
        {&m_insertFolder, "INSERT INTO folders(path) VALUES(?1)"},
        {&m_insertName, "INSERT INTO names(id, name) VALUES(?1, ?2)"},
        {&m_findProgram, "SELECT id FROM programs WHERE name = ?1 AND exe = ?2"},
        {&m_insertProgram, "INSERT INTO programs(name, exe) VALUES(?1, ?2)"},
        {&m_insertProcess, "INSERT INTO processes(pid, program, user) VALUES(?1, ?2, ?3)"},
        {&m_saveSpan, "INSERT OR REPLACE INTO spans(first_id, last_id, min_time, max_time, created, deleted, written, "
                      "renamed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"},
        {&m_setProperty, "INSERT OR REPLACE INTO properties(key, value) VALUES(?1, ?2)"},
        {&m_insertGeneration, "INSERT OR REPLACE INTO generations(first_id, first_folder, first_name, first_process) "
                              "VALUES(?1, (SELECT coalesce(max(id), 0) + 1 FROM folders), "
                              "(SELECT coalesce(max(id), 0) + 1 FROM names), "
                              "(SELECT coalesce(max(id), 0) + 1 FROM processes))"},
        {&m_oldestSpan, "SELECT first_id, last_id, max_time FROM spans ORDER BY first_id LIMIT 1"},
        {&m_deleteEntries, "DELETE FROM entries WHERE id BETWEEN ?1 AND ?2"},
        {&m_deleteSpan, "DELETE FROM spans WHERE first_id = ?1"},
    };
    // Statements that are already prepared are skipped, so a second begin() costs nothing here.
    for (const auto& [statement, sql] : statements) {
        if (statement->isPrepared())
            continue;
        if (const int result = statement->prepare(db, sql); result != SQLITE_OK)
            return result;
    }
    // m_insertEntries is prepared last, so once it is ready the name statement before it is ready
    // as well.
    if (m_insertEntries.isPrepared())
        return SQLITE_OK;
    // 32 groups of "(?, ?)", 64 parameters; flushNames binds row r at 2r+1 and 2r+2.
    std::string names = "INSERT INTO names(id, name) VALUES";
    for (int row = 0; row < kEntriesPerInsert; ++row)
        names += row == 0 ? " (?, ?)" : ", (?, ?)";
    if (const int result = m_insertNames.prepare(db, names); result != SQLITE_OK)
        return result;
    // 32 groups of 9 placeholders, 288 parameters; flushEntries binds row r, column c at r*9+c+1.
    std::string many = "INSERT INTO entries(id, time, kind, folder, name, old_folder, old_name, size, process) VALUES";
    for (int row = 0; row < kEntriesPerInsert; ++row) {
        many += row == 0 ? " (" : ", (";
        for (int column = 0; column < kEntryColumns; ++column)
            many += column == 0 ? "?" : ", ?";
        many += ')';
    }
    return m_insertEntries.prepare(db, many);
}

int HistoryWriter::load()
{
    std::int64_t stored = 1;
    std::int64_t last = 0;
    // next_id outlives the deleted rows: after clear() or expiry, max(id) can fall below ids
    // already given out, and taking the larger of the two keeps ids from being reused.
    int result = m_db.queryInt("SELECT value FROM properties WHERE key = 'next_id'", stored, 1);
    if (result == SQLITE_OK)
        result = m_db.queryInt("SELECT max(id) FROM entries", last, 0);
    if (result == SQLITE_OK)
        result = m_db.queryInt("SELECT max(first_id) FROM generations", m_generationStart, 1);
    std::int64_t lastName = 0;
    if (result == SQLITE_OK)
        result = m_db.queryInt("SELECT max(id) FROM names", lastName, 0);
    m_nextNameId = lastName + 1;
    // Example: next_id 700 with the largest entry at 800 gives 801; next_id 500 with no entries
    // left gives 500.
    m_nextId = std::max<std::int64_t>({stored, last + 1, 1});
    // The span in the file is left as it stands; the next change opens a new span row.
    m_span = Span{};
    m_spanDirty = false;
    return result;
}

int HistoryWriter::begin(int pid, int& uncleanPid)
{
    m_pid = pid;
    uncleanPid = 0;
    int result = prepare();
    if (result == SQLITE_OK)
        result = load();
    std::int64_t previous = 0;
    if (result == SQLITE_OK)
        result = m_db.queryInt("SELECT value FROM properties WHERE key = 'recorder_pid'", previous, 0);
    if (result != SQLITE_OK)
        return result;
    // A pid left there means the run that wrote it never reached end(), which writes 0.
    uncleanPid = static_cast<int>(previous);
    // A new generation is started on each begin because the dictionary caches start empty, and
    // entries must not point to dictionary rows of an older generation.
    result = m_db.transaction([&] {
        const int started = startGeneration();
        return started == SQLITE_OK ? setProperty("recorder_pid", pid) : started;
    });
    if (result != SQLITE_OK)
        recover();
    return result;
}

int HistoryWriter::end()
{
    return m_db.transaction([&] { return setProperty("recorder_pid", 0); });
}

int HistoryWriter::startGeneration()
{
    // The row's first_folder, first_name and first_process are each table's largest id plus one,
    // taken by the SQL itself, so this generation owns every dictionary id from there on.
    m_insertGeneration.bind(1, m_nextId);
    const int result = stepDone(m_insertGeneration.step());
    m_insertGeneration.reset();
    if (result != SQLITE_OK)
        return result;
    m_generationStart = m_nextId;
    // Forgetting the dictionaries makes later changes get new rows, so none of them points to a
    // row that expiring the older generation deletes. m_programs is kept because programs belong
    // to no generation.
    m_folders.clear();
    m_names.clear();
    m_processes.clear();
    m_lastProcess = {};
    m_lastProcessId = 0;
    return SQLITE_OK;
}

int HistoryWriter::write(const RecordBatch& batch, std::size_t first, std::size_t end, std::size_t& next,
                         std::uint64_t& written)
{
    written = 0;
    next = first;
    if (first >= end)
        return SQLITE_OK;
    // Kept so that a rolled-back batch gives its ids out again.
    const std::int64_t firstId = m_nextId;
    const int result = m_db.transaction([&] {
        int step = SQLITE_OK;
        // The check runs once per batch, so a generation can pass m_generationEntries by up to one
        // batch. Example: start 1, 4096 entries, m_nextId 4097 starts a generation at 4097.
        if (m_nextId - m_generationStart >= m_generationEntries)
            step = startGeneration();
        if (step == SQLITE_OK)
            step = writeEntries(batch, first, end, next, written);
        // Saves the open span as it stands, so the committed file always holds the counts for
        // every row it has.
        if (step == SQLITE_OK)
            step = saveSpan();
        return step == SQLITE_OK ? setProperty("next_id", m_nextId) : step;
    });
    if (result != SQLITE_OK) {
        written = 0;
        next = first;
        m_nextId = firstId;
        recover();
    }
    return result;
}

int HistoryWriter::writeEntries(const RecordBatch& batch, std::size_t first, std::size_t end, std::size_t& next,
                                std::uint64_t& written)
{
    const auto& entries = batch.entries();
    end = std::min(end, entries.size());
    for (std::size_t i = first; i < end; ++i) {
        const RecordBatch::Entry& entry = entries[i];
        const RecordBatch::Entry* from = nullptr;
        const RecordBatch::Entry* change = &entry;
        // A RenamedFrom followed by RenamedTo becomes one row: old folder and name from the first
        // half, everything else from the second. The test uses entries.size(), not end, so a pair
        // whose second half sits at end is still written whole. A RenamedFrom without a RenamedTo
        // after it is written as a row of its own.
        if (entry.kind == fa::ChangeKind::RenamedFrom && i + 1 < entries.size() &&
            entries[i + 1].kind == fa::ChangeKind::RenamedTo) {
            from = &entry;
            change = &entries[++i];
        }
        std::int64_t folder = 0;
        std::int64_t name = 0;
        std::int64_t oldFolder = 0;
        std::int64_t oldName = 0;
        std::int64_t process = 0;
        int result = folderId(batch.folder(*change), folder);
        if (result == SQLITE_OK)
            result = nameId(batch.name(*change), name);
        if (result == SQLITE_OK && from != nullptr)
            result = folderId(batch.folder(*from), oldFolder);
        if (result == SQLITE_OK && from != nullptr)
            result = nameId(batch.name(*from), oldName);
        if (result == SQLITE_OK)
            result = processId(change->process, process);
        if (result != SQLITE_OK)
            return result;
        const int kind = storedKind(static_cast<int>(change->kind), change->isDirectory);
        result = insertEntry(change->time, kind, folder, name, from != nullptr ? &oldFolder : nullptr,
                             from != nullptr ? &oldName : nullptr, change->size, process);
        if (result != SQLITE_OK)
            return result;
        ++written;
        // After a pair, next points past its second half.
        next = i + 1;
    }
    // Fewer than 32 rows of each kind can still be queued; they have to reach the file before the
    // transaction commits, or the saved next_id and span would count rows the file lacks.
    const int result = flushNames();
    return result == SQLITE_OK ? flushEntries() : result;
}

int HistoryWriter::insertEntry(std::int64_t time, int kind, std::int64_t folder, std::int64_t name,
                               const std::int64_t* oldFolder, const std::int64_t* oldName, std::int64_t size,
                               std::int64_t process)
{
    // The open span closes when the new change falls in another hour than its earliest or latest
    // change, or when it is full. Example: ids 100 to 4195 are 4096 entries, so id 4196 starts a
    // new span.
    if (m_span.firstId >= 0 &&
        (hourOf(time) != hourOf(m_span.minTime) || hourOf(time) != hourOf(m_span.maxTime) ||
         m_span.lastId - m_span.firstId + 1 >= kSpanEntries)) {
        if (const int result = saveSpan(); result != SQLITE_OK)
            return result;
        m_span = Span{};
    }
    const std::int64_t id = m_nextId;
    EntryRow& row = m_rows[static_cast<std::size_t>(m_rowCount)];
    row.values = {id, time, kind, folder, name, oldFolder != nullptr ? *oldFolder : 0, oldName != nullptr ? *oldName : 0,
                  size, process};
    // Bit 0 old_folder, bit 1 old_name, bit 2 a negative size, bit 3 no process (id 0 or less);
    // each set bit is stored as NULL.
    row.nulls = (oldFolder == nullptr ? 1u : 0u) | (oldName == nullptr ? 2u : 0u) | (size < 0 ? 4u : 0u) |
                (process <= 0 ? 8u : 0u);
    if (++m_rowCount == kEntriesPerInsert) {
        if (const int result = flushEntries(); result != SQLITE_OK)
            return result;
    }
    // The id is taken before the flush, and m_nextId only moves on once the row is safely queued.
    ++m_nextId;
    countInSpan(id, time, kind);
    return SQLITE_OK;
}

int HistoryWriter::flushEntries()
{
    const int count = m_rowCount;
    // The queue is emptied before the steps, so rows of a failed flush are never bound a second
    // time.
    m_rowCount = 0;
    if (count == 0)
        return SQLITE_OK;
    // A full set of rows in one statement, else each row in one of its own. Every parameter is
    // bound each time: nothing to clear.
    Statement& statement = count == kEntriesPerInsert ? m_insertEntries : m_insertEntry;
    int result = SQLITE_OK;
    for (int first = 0; first < count && result == SQLITE_OK;) {
        const int rows = count == kEntriesPerInsert ? count : 1;
        for (int row = 0; row < rows; ++row) {
            const EntryRow& entry = m_rows[static_cast<std::size_t>(first + row)];
            for (int column = 0; column < kEntryColumns; ++column) {
                const int index = row * kEntryColumns + column + 1;
                // Columns 5 to 8 map to null bits 0 to 3: column 7 (size) checks bit 2.
                if (column >= 5 && (entry.nulls & (1u << (column - 5))) != 0)
                    statement.bindNull(index);
                else
                    statement.bind(index, entry.values[static_cast<std::size_t>(column)]);
            }
        }
        result = stepDone(statement.step());
        statement.rewind();
        first += rows;
    }
    return result;
}

void HistoryWriter::countInSpan(std::int64_t id, std::int64_t time, int kind)
{
    if (m_span.firstId < 0) {
        m_span.firstId = id;
        m_span.minTime = time;
        m_span.maxTime = time;
    }
    m_span.lastId = id;
    m_span.minTime = std::min(m_span.minTime, time);
    m_span.maxTime = std::max(m_span.maxTime, time);
    ++m_span.counts[countIndex(kind)];
    m_spanDirty = true;
}

int HistoryWriter::saveSpan()
{
    // Nothing new since the last save, or no span open yet: no row to write.
    if (!m_spanDirty || m_span.firstId < 0)
        return SQLITE_OK;
    // INSERT OR REPLACE on the same first_id overwrites the span's earlier row, so a span that
    // grows across batches keeps a single row.
    m_saveSpan.bind(1, m_span.firstId);
    m_saveSpan.bind(2, m_span.lastId);
    m_saveSpan.bind(3, m_span.minTime);
    m_saveSpan.bind(4, m_span.maxTime);
    for (std::size_t i = 0; i < m_span.counts.size(); ++i)
        m_saveSpan.bind(static_cast<int>(5 + i), m_span.counts[i]);
    const int result = stepDone(m_saveSpan.step());
    m_saveSpan.reset();
    if (result == SQLITE_OK)
        m_spanDirty = false;
    return result;
}

int HistoryWriter::folderId(std::string_view folder, std::int64_t& id)
{
    id = m_folders.find(folder);
    // A cached id is positive, so 0 or less means not remembered.
    if (id > 0)
        return SQLITE_OK;
    // Folders are inserted at once, because their id comes from the file (lastInsertId). There is
    // no lookup by path, so a path the cache forgot gets a new row.
    m_insertFolder.bind(1, folder);
    const int result = stepDone(m_insertFolder.step());
    m_insertFolder.rewind();
    if (result != SQLITE_OK)
        return result;
    id = m_db.lastInsertId();
    m_folders.add(folder, id);
    return SQLITE_OK;
}

int HistoryWriter::nameId(std::string_view name, std::int64_t& id)
{
    id = m_names.find(name);
    if (id > 0)
        return SQLITE_OK;
    // Names get their ids from the writer, so they can wait and be inserted 32 to a statement;
    // only the view is stored, and it must stay valid until the flush.
    id = m_nextNameId++;
    m_names.add(name, id);
    m_newNames[static_cast<std::size_t>(m_newNameCount)] = name;
    return ++m_newNameCount == kEntriesPerInsert ? flushNames() : SQLITE_OK;
}

int HistoryWriter::flushNames()
{
    const int count = m_newNameCount;
    m_newNameCount = 0;
    // Queued names hold the last count ids given out, one after another: m_nextNameId 105 with 5
    // queued gives ids 100 to 104.
    const std::int64_t firstId = m_nextNameId - count;
    int result = SQLITE_OK;
    for (int first = 0; first < count && result == SQLITE_OK;) {
        const int rows = count == kEntriesPerInsert ? count : 1;
        Statement& statement = rows == kEntriesPerInsert ? m_insertNames : m_insertName;
        for (int row = 0; row < rows; ++row) {
            statement.bind(2 * row + 1, firstId + first + row);
            statement.bind(2 * row + 2, m_newNames[static_cast<std::size_t>(first + row)]);
        }
        result = stepDone(statement.step());
        statement.rewind();
        first += rows;
    }
    return result;
}

int HistoryWriter::programId(const platform::ProcessInfo& process, std::int64_t& id)
{
    // The NUL separator keeps name "ab" with exe "c" apart from name "a" with exe "bc".
    m_key.assign(process.name);
    m_key += '\0';
    m_key += process.exe;
    id = m_programs.find(m_key);
    if (id > 0)
        return SQLITE_OK;
    // Unlike folders and processes, a program the cache lacks is looked up in the file first, so
    // each name and exe pair keeps one row.
    m_findProgram.bind(1, std::string_view(process.name));
    m_findProgram.bind(2, std::string_view(process.exe));
    int result = m_findProgram.step();
    if (result == SQLITE_ROW)
        id = m_findProgram.columnInt(0);
    m_findProgram.reset();
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        return result;
    if (id <= 0) {
        m_insertProgram.bind(1, std::string_view(process.name));
        m_insertProgram.bind(2, std::string_view(process.exe));
        result = stepDone(m_insertProgram.step());
        m_insertProgram.reset();
        if (result != SQLITE_OK)
            return result;
        id = m_db.lastInsertId();
    }
    m_programs.add(m_key, id);
    return SQLITE_OK;
}

int HistoryWriter::processId(const platform::ProcessRef& process, std::int64_t& id)
{
    id = 0;
    // No process, or one in state None, gives id 0, which insertEntry stores as NULL.
    if (!process || process->state == platform::ProcessState::None)
        return SQLITE_OK;
    // Consecutive changes usually come from the same process, so the same reference skips building
    // the key and the cache lookup.
    if (process.get() == m_lastProcess.get()) {
        id = m_lastProcessId;
        return SQLITE_OK;
    }
    const bool known = process->state == platform::ProcessState::Known;
    std::int64_t program = 0;
    // A program is looked up only for a Known process; otherwise program is stored as 0.
    if (known) {
        if (const int result = programId(*process, program); result != SQLITE_OK)
            return result;
    }
    m_key.assign(std::to_string(process->pid));
    m_key += '\0';
    m_key += std::to_string(program);
    m_key += '\0';
    m_key += process->user;
    id = m_processes.find(m_key);
    if (id <= 0) {
        m_insertProcess.bind(1, std::int64_t{process->pid});
        m_insertProcess.bind(2, program);
        m_insertProcess.bind(3, std::string_view(process->user));
        const int result = stepDone(m_insertProcess.step());
        m_insertProcess.reset();
        if (result != SQLITE_OK)
            return result;
        id = m_db.lastInsertId();
        m_processes.add(m_key, id);
    }
    m_lastProcess = process;
    m_lastProcessId = id;
    return SQLITE_OK;
}

int HistoryWriter::setProperty(std::string_view key, std::int64_t value)
{
    m_setProperty.bind(1, key);
    m_setProperty.bind(2, value);
    const int result = stepDone(m_setProperty.step());
    m_setProperty.reset();
    return result;
}

void HistoryWriter::recover()
{
    // The rolled-back transaction may have created the rows these caches and queues refer to, so
    // all of them are dropped; load() then reads the ids and counters back from the file.
    m_rowCount = 0;
    m_newNameCount = 0;
    m_folders.clear();
    m_names.clear();
    m_processes.clear();
    m_programs.clear();
    m_lastProcess = {};
    m_lastProcessId = 0;
    load();
}

int HistoryWriter::pageBytes(std::int64_t& total, std::int64_t& used)
{
    std::int64_t pages = 0;
    std::int64_t pageSize = 0;
    std::int64_t free = 0;
    int result = m_db.queryInt("PRAGMA page_count", pages);
    if (result == SQLITE_OK)
        result = m_db.queryInt("PRAGMA page_size", pageSize);
    if (result == SQLITE_OK)
        result = m_db.queryInt("PRAGMA freelist_count", free);
    // Example: 1000 pages of 4096 bytes with 100 free gives total 4096000 and used 3686400; freed
    // pages still count in total until they are vacuumed.
    total = pages * pageSize;
    used = (pages - free) * pageSize;
    return result;
}

bool HistoryWriter::overSize()
{
    std::int64_t total = 0;
    std::int64_t used = 0;
    // Room left for a slice of changes (some 8192 of them, a megabyte at most) to come before the
    // next step, so that the file never passes its bound.
    const std::int64_t room = std::max(m_retention.maxBytes / 16, std::int64_t{1} << 20);
    // Example: a bound of 64 MiB leaves 4 MiB of room, so a step is due above 60 MiB; a bound of 1
    // MiB gives max(0, 512 KiB), so above 512 KiB. A failed query reads as not over.
    return pageBytes(total, used) == SQLITE_OK && used > std::max(m_retention.maxBytes - room, m_retention.maxBytes / 2);
}

bool HistoryWriter::overAge(std::int64_t nowMs)
{
    // A bound of 0 or less turns the age check off.
    if (m_retention.maxAgeMs <= 0)
        return false;
    bool over = false;
    if (m_oldestSpan.step() == SQLITE_ROW)
        over = m_oldestSpan.columnInt(2) < nowMs - m_retention.maxAgeMs;
    m_oldestSpan.reset();
    return over;
}

bool HistoryWriter::expiryDue(std::int64_t nowMs)
{
    std::int64_t secondGeneration = 0;
    std::int64_t oldestEntry = 0;
    m_db.queryInt("SELECT first_id FROM generations ORDER BY first_id LIMIT 1 OFFSET 1", secondGeneration, 0);
    m_db.queryInt("SELECT min(id) FROM entries", oldestEntry, m_nextId);
    // The oldest entry at or past the second generation's first id means the oldest generation has
    // no changes left, so its dictionaries wait to be deleted.
    if (secondGeneration > 0 && oldestEntry >= secondGeneration)
        return true;
    // oldestEntry below m_nextId means some change is left to delete.
    return oldestEntry < m_nextId && (overSize() || overAge(nowMs));
}

int HistoryWriter::expireStep(std::int64_t nowMs, std::uint64_t& deleted)
{
    deleted = 0;
    const int result = m_db.transaction([&] {
        bool done = false;
        int step = expireGeneration(done);
        // One step does one piece of work: either a piece of a generation, or else (when the
        // generation had nothing to do) a span, and only while over a bound.
        if (step == SQLITE_OK && !done && (overSize() || overAge(nowMs)))
            step = expireOldestSpan(deleted);
        return step;
    });
    if (result != SQLITE_OK) {
        deleted = 0;
        recover();
    }
    return result;
}

int HistoryWriter::expireOldestSpan(std::uint64_t& deleted)
{
    std::int64_t first = -1;
    std::int64_t last = -1;
    int result = m_oldestSpan.step();
    if (result == SQLITE_ROW) {
        first = m_oldestSpan.columnInt(0);
        last = m_oldestSpan.columnInt(1);
    }
    m_oldestSpan.reset();
    // No span at all: stepDone turns SQLITE_DONE into success, with nothing deleted.
    if (result != SQLITE_ROW)
        return stepDone(result);
    m_deleteEntries.bind(1, first);
    m_deleteEntries.bind(2, last);
    result = stepDone(m_deleteEntries.step());
    m_deleteEntries.reset();
    if (result != SQLITE_OK)
        return result;
    // Read before the span delete, which would replace this count.
    deleted = static_cast<std::uint64_t>(sqlite3_changes(m_db.handle()));
    m_deleteSpan.bind(1, first);
    result = stepDone(m_deleteSpan.step());
    m_deleteSpan.reset();
    // Forgetting the in-memory span means a later save cannot write back a row for changes that
    // are gone; the next change opens a new span.
    if (first == m_span.firstId)
        m_span = Span{};
    return result;
}

// The oldest generation, once none of its changes is left: its dictionaries a chunk at a time,
// then itself (and the programs no process names any more).
int HistoryWriter::expireGeneration(bool& done)
{
    done = false;
    Statement generations;
    int result = generations.prepare(m_db.handle(),
                                     "SELECT first_id, first_folder, first_name, first_process FROM generations "
                                     "ORDER BY first_id LIMIT 2");
    if (result != SQLITE_OK)
        return result;
    std::int64_t rows[2][4] = {};
    int count = 0;
    // Only the two oldest generations are needed: the first to expire, and the second, whose first
    // ids bound it.
    while (count < 2 && (result = generations.step()) == SQLITE_ROW) {
        for (int column = 0; column < 4; ++column)
            rows[count][column] = generations.columnInt(column);
        ++count;
    }
    generations.finalize();
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        return result;
    std::int64_t oldestEntry = 0;
    result = m_db.queryInt("SELECT min(id) FROM entries", oldestEntry, m_nextId);
    // With a single generation, or with changes of the oldest one still left, there is nothing to
    // do and done stays false.
    if (result != SQLITE_OK || count < 2 || oldestEntry < rows[1][0])
        return result;
    done = true;
    static constexpr const char* kTables[] = {"folders", "names", "processes"};
    static constexpr const char* kColumns[] = {"first_folder", "first_name", "first_process"};
    for (int table = 0; table < 3; ++table) {
        const std::int64_t from = rows[0][table + 1];
        // A chunk runs from the generation's first id up to the next generation's first id, capped
        // at 4096 rows. Example: first_folder 1 and next 10001 delete 1 to 4096 and then 4097 to
        // 8192; 8193 to 10000 ends the folders.
        const std::int64_t to = std::min(rows[1][table + 1], from + kDictionaryStep);
        if (from >= rows[1][table + 1])
            continue;
        const std::string sql = std::string("DELETE FROM ") + kTables[table] + " WHERE id >= " + std::to_string(from) +
                                " AND id < " + std::to_string(to) + "; UPDATE generations SET " + kColumns[table] +
                                " = " + std::to_string(to) + " WHERE first_id = " + std::to_string(rows[0][0]);
        // Only one table's chunk per step, so each step stays short.
        return m_db.exec(sql.c_str());
    }
    // Every dictionary of the generation is gone.
    const std::string sql = "DELETE FROM generations WHERE first_id = " + std::to_string(rows[0][0]) +
                            "; DELETE FROM programs WHERE id NOT IN (SELECT program FROM processes)";
    result = m_db.exec(sql.c_str());
    // Program rows may be gone, so their cached ids would be stale.
    m_programs.clear();
    return result;
}

int HistoryWriter::clear()
{
    int result = m_db.transaction([&] {
        const int deleted = m_db.exec("DELETE FROM entries; DELETE FROM spans; DELETE FROM generations; "
                                      "DELETE FROM folders; DELETE FROM names; DELETE FROM processes; "
                                      "DELETE FROM programs;");
        // next_id is stored, not reset, so the ids go on.
        return deleted == SQLITE_OK ? setProperty("next_id", m_nextId) : deleted;
    });
    if (result != SQLITE_OK) {
        recover();
        return result;
    }
    m_programs.clear();
    // The span rows were deleted, so the open span must not be saved again.
    m_span = Span{};
    m_spanDirty = false;
    // The pages of the cleared changes go back to the file system, and the log with them.
    m_db.exec("PRAGMA incremental_vacuum");
    std::int64_t ignored = 0;
    m_db.queryInt("PRAGMA wal_checkpoint(TRUNCATE)", ignored);
    // The generations table is empty now, so a new generation is inserted at m_nextId.
    result = m_db.transaction([&] { return startGeneration(); });
    if (result != SQLITE_OK)
        recover();
    return result;
}

}  // namespace s::history
