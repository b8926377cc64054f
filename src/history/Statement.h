#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace s::history {

// A prepared statement, made once and run many times (reset between runs). Texts are bound
// without a copy: they must live until the statement is reset.
class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    // SQLite's result code; SQLITE_OK when it is ready.
    int prepare(sqlite3* db, std::string_view sql);
    bool isPrepared() const { return m_statement != nullptr; }

    // Parameters count from 1.
    void bind(int index, std::int64_t value);
    void bind(int index, std::string_view text);
    void bindNull(int index);
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step();
    // Ready to run again, with the parameters cleared.
    void reset();
    // Ready to run again, keeping the parameters (each run binds them all).
    void rewind();

    // Columns count from 0.
    std::int64_t columnInt(int index) const;
    bool columnIsNull(int index) const;
    // Valid until the next step or reset.
    std::string_view columnText(int index) const;

    void finalize();

private:
    sqlite3_stmt* m_statement = nullptr;
};

}  // namespace s::history
