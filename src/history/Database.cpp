/*
 * Holds one SQLite connection and turns its work into result codes: open sets flags and a busy
 * wait, exec, transaction and queryInt run statements on the handle, and errorText and systemError
 * explain the last failure. The free functions sort extended codes by their primary code into
 * damage and write failures.
 */
#include "history/Database.h"

#include <sqlite3.h>

namespace s::history {

Database::~Database()
{
    close();
}

int Database::open(const std::string& path, Access access)
{
    close();
    // EXRESCODE makes calls return extended codes, which isDamage and isWriteFailure mask back to
    // primary ones; NOFOLLOW refuses a symbolic link at path.
    const int flags = (access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int result = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (result != SQLITE_OK) {
        // A failed open usually still yields a handle holding the message, else only the code's
        // generic text is left; the text is saved because close clears the handle errorText would
        // ask.
        m_openError = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(result);
        close();
        return result;
    }
    // Another connection writing (a checkpoint, a query while the recorder commits) holds the
    // file for milliseconds at most.
    sqlite3_busy_timeout(m_db, 2000);
    return result;
}

void Database::close()
{
    if (m_db == nullptr)
        return;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int Database::exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int Database::transaction(const std::function<int()>& work)
{
    // IMMEDIATE takes the write lock at once, so a busy file fails here, before work has done
    // anything.
    int result = exec("BEGIN IMMEDIATE");
    if (result != SQLITE_OK)
        return result;
    result = work();
    if (result == SQLITE_OK)
        result = exec("COMMIT");
    // ROLLBACK's own result is dropped: the caller gets the code of the step that failed.
    if (result != SQLITE_OK)
        exec("ROLLBACK");
    return result;
}

int Database::queryInt(const char* sql, std::int64_t& value, std::int64_t fallback)
{
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    // Set before stepping, so value holds fallback on any failure, on no row and on a NULL column;
    // only the first row is read.
    value = fallback;
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
                value = sqlite3_column_int64(statement, 0);
            result = SQLITE_OK;
        } else if (result == SQLITE_DONE) {
            result = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return result;
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

std::string Database::errorText() const
{
    return m_db != nullptr ? std::string(sqlite3_errmsg(m_db)) : m_openError;
}

int Database::systemError() const
{
    return m_db != nullptr ? sqlite3_system_errno(m_db) : 0;
}

static_assert(succeeded(SQLITE_OK));

bool isDamage(int code)
{
    // Example: SQLITE_IOERR_WRITE, 778, masks to 10, SQLITE_IOERR.
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isWriteFailure(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_FULL || primary == SQLITE_READONLY || primary == SQLITE_IOERR ||
           primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

std::string resultText(int code)
{
    return sqlite3_errstr(code);
}

}  // namespace s::history
