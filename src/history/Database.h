#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;

namespace s::history {

// One SQLite connection. Every call reports SQLite's result code (SQLITE_OK, SQLITE_ROW,
// SQLITE_DONE, ...); the text of the last failure is errorText().
class Database {
public:
    enum class Access { ReadWrite, ReadOnly };

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file or makes it (ReadWrite). A symbolic link in the file's place is
    // refused, never followed.
    int open(const std::string& path, Access access);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs statements that return no rows.
    int exec(const char* sql);
    // Runs work (which returns SQLite's result code) in a write transaction: committed when it
    // succeeds, rolled back whole when it or the commit fails.
    int transaction(const std::function<int()>& work);
    // The single integer a statement returns (fallback when it returns none).
    int queryInt(const char* sql, std::int64_t& value, std::int64_t fallback = 0);

    // The rowid of the last row inserted on this connection.
    std::int64_t lastInsertId() const;

    std::string errorText() const;
    // The system's error number behind the last failure (ENOSPC, EROFS, ...), else 0.
    int systemError() const;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::string m_openError;
};

// Whether a result code says that the call did what it was asked (SQLite's SQLITE_OK), for callers
// that do not speak SQLite.
constexpr bool succeeded(int code)
{
    return code == 0;
}
// Whether a result code says that the file is not a database or is damaged.
bool isDamage(int code);
// Whether a result code says that the disk is full or cannot be written.
bool isWriteFailure(int code);
// SQLite's own text for a result code.
std::string resultText(int code);

}  // namespace s::history
