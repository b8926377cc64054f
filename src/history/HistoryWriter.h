#pragma once

#include "history/IdCache.h"
#include "history/Retention.h"
#include "history/Statement.h"
#include "platform/ChangeProcess.h"

#include <array>
#include <cstdint>
#include <string>

namespace s::history {

class Database;
class RecordBatch;

// Writes batches of changes into an open history, each batch one transaction, with statements
// prepared once; keeps the spans, the generations and the dictionaries; expires the oldest
// changes in small steps; clears. Used on the recorder's thread alone. Every operation returns
// SQLite's result code; after a failure the transaction is rolled back, nothing of the batch is
// in the file, and what the writer remembered of the file is read again.
class HistoryWriter {
public:
    // Entries of one span at most: an expiry step deletes one span.
    static constexpr std::int64_t kSpanEntries = 4096;
    // Entries of one generation at most and at least: its folders, names and processes go with
    // it. A generation is an eighth of what the size bound holds (at some 64 bytes a change), so
    // that the dictionaries of the oldest changes go soon after them.
    static constexpr std::int64_t kLongestGeneration = std::int64_t{1} << 20;
    static constexpr std::int64_t kShortestGeneration = 4096;
    // Dictionary rows deleted by one expiry step.
    static constexpr std::int64_t kDictionaryStep = 4096;

    explicit HistoryWriter(Database& db, Retention retention = {});

    // Prepares the statements and reads where the file stands; a new generation begins (the
    // dictionaries' memory starts empty). Marks the file as being recorded by pid; the pid that
    // marked it before and never unmarked it (a run that ended without closing) is put in
    // uncleanPid (0 when the last run closed it).
    int begin(int pid, int& uncleanPid);
    // Marks the file as closed by its recorder.
    int end();

    // Writes the batch's entries from first up to end (a rename's two halves, one after the
    // other, as one change: a rename that starts before end is written whole). next is where
    // the next slice starts, written counts the changes (rows) it made.
    int write(const RecordBatch& batch, std::size_t first, std::size_t end, std::size_t& next, std::uint64_t& written);

    // Whether an expiry step is due: the file's pages in use within a sixteenth of the size
    // bound (a megabyte at least: room for the next slice of changes), changes past the age bound (nowMs is the clock), or a generation's dictionaries
    // left over.
    bool expiryDue(std::int64_t nowMs);
    // One step: a chunk of a gone generation's dictionaries, else a span of the oldest changes.
    // deleted counts the changes deleted.
    int expireStep(std::int64_t nowMs, std::uint64_t& deleted);

    // Deletes every change and dictionary, and gives the space back to the file system. Ids go on
    // from where they were, so that a reader who resumes after an id never skips a later change.
    int clear();

    // Bytes of the file's pages, and of those in use.
    int pageBytes(std::int64_t& total, std::int64_t& used);
    // The id the next change will get.
    std::int64_t nextId() const { return m_nextId; }

private:
    struct Span {
        std::int64_t firstId = -1;
        std::int64_t lastId = 0;
        std::int64_t minTime = 0;
        std::int64_t maxTime = 0;
        // created, deleted, written, renamed
        std::array<std::int64_t, 4> counts{};
    };

    int prepare();
    int load();
    int startGeneration();
    int writeEntries(const RecordBatch& batch, std::size_t first, std::size_t end, std::size_t& next,
                     std::uint64_t& written);
    int folderId(std::string_view folder, std::int64_t& id);
    int nameId(std::string_view name, std::int64_t& id);
    int processId(const platform::ProcessRef& process, std::int64_t& id);
    int programId(const platform::ProcessInfo& process, std::int64_t& id);
    // Queues the entry's row; the rows go to the file kEntriesPerInsert at a time (flushEntries).
    int insertEntry(std::int64_t time, int kind, std::int64_t folder, std::int64_t name, const std::int64_t* oldFolder,
                    const std::int64_t* oldName, std::int64_t size, std::int64_t process);
    int flushEntries();
    int flushNames();
    void countInSpan(std::int64_t id, std::int64_t time, int kind);
    int saveSpan();
    int setProperty(std::string_view key, std::int64_t value);
    // Forgets what it remembered of the file after a rollback, and reads it again.
    void recover();
    int expireGeneration(bool& done);
    int expireOldestSpan(std::uint64_t& deleted);

    bool overSize();
    bool overAge(std::int64_t nowMs);

    Database& m_db;
    const Retention m_retention;
    const std::int64_t m_generationEntries;
    // Rows inserted by one statement: one step for many rows costs less than a step for each.
    static constexpr int kEntriesPerInsert = 32;
    static constexpr int kEntryColumns = 9;
    struct EntryRow {
        std::array<std::int64_t, kEntryColumns> values{};
        // Which of old_folder, old_name, size and process are null (bits 0 to 3).
        unsigned nulls = 0;
    };
    Statement m_insertEntry;
    Statement m_insertEntries;
    std::array<EntryRow, kEntriesPerInsert> m_rows;
    int m_rowCount = 0;
    // New names wait the same way, with the ids the writer gives them (the next after the
    // largest); their texts are the batch's, which outlives the write.
    Statement m_insertNames;
    std::array<std::string_view, kEntriesPerInsert> m_newNames;
    int m_newNameCount = 0;
    std::int64_t m_nextNameId = 1;
    Statement m_insertFolder;
    Statement m_insertName;
    Statement m_findProgram;
    Statement m_insertProgram;
    Statement m_insertProcess;
    Statement m_saveSpan;
    Statement m_setProperty;
    Statement m_insertGeneration;
    Statement m_oldestSpan;
    Statement m_deleteEntries;
    Statement m_deleteSpan;

    IdCache m_folders;
    IdCache m_names;
    IdCache m_processes;
    IdCache m_programs;
    // The process of the change before, held so that its address cannot be reused.
    platform::ProcessRef m_lastProcess;
    std::int64_t m_lastProcessId = 0;
    std::string m_key;

    std::int64_t m_nextId = 1;
    std::int64_t m_generationStart = 1;
    Span m_span;
    // Whether the span was saved whole as it stands (a new span needs a new row).
    bool m_spanDirty = false;
    int m_pid = 0;
};

}  // namespace s::history
