/*
 * Owns one sqlite3_stmt and wraps the calls made on it: prepare, bind, step, reset or rewind, read
 * columns, and repeat. Moves hand the handle over and leave the source null. finalize runs from
 * the destructor, from move assignment and from prepare, so a handle is never lost.
 */
#include "history/Statement.h"

#include <sqlite3.h>

#include <utility>

namespace s::history {

Statement::~Statement()
{
    finalize();
}

Statement::Statement(Statement&& other) noexcept : m_statement(std::exchange(other.m_statement, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

int Statement::prepare(sqlite3* db, std::string_view sql)
{
    finalize();
    // The length is passed, so sql needs no terminator; SQLITE_PREPARE_PERSISTENT marks the
    // statement as long-lived.
    return sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_statement,
                              nullptr);
}

void Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void Statement::bind(int index, std::string_view text)
{
    // An empty view may have no data pointer; SQLite reads a null text as NULL.
    sqlite3_bind_text(m_statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
}

int Statement::step()
{
    return sqlite3_step(m_statement);
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void Statement::rewind()
{
    sqlite3_reset(m_statement);
}

std::int64_t Statement::columnInt(int index) const
{
    return sqlite3_column_int64(m_statement, index);
}

bool Statement::columnIsNull(int index) const
{
    return sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

std::string_view Statement::columnText(int index) const
{
    // The text is asked for before its byte count, the order SQLite needs for the count to
    // describe the returned text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    if (text == nullptr)
        return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, index))};
}

void Statement::finalize()
{
    // Null after a failed prepare or a move, so finalize may run any number of times.
    if (m_statement == nullptr)
        return;
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

}  // namespace s::history
