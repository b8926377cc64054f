#pragma once

#include "changelog/Change.h"
#include "foundation/IPoolable.h"
#include "platform/ChangeProcess.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace s::history {

class Database;
struct HistoryQuery;
class RowSelection;

// One recorded change read back as the log held it: one record, or a rename's two halves (the
// old name, then the new), each with whether the query selects it (the halves of a rename are
// selected one by one, as the live log shows them).
struct HistoryRow {
    std::int64_t id = 0;
    std::array<file::gui::dialogs::fileaccess::Change*, 2> changes{};
    std::array<bool, 2> selected{};
    int count = 0;
};

// The changes of one hour of the clock (UTC), by kind.
struct HourCounts {
    // Milliseconds since 1970 at the hour's start.
    std::int64_t hour = 0;
    // Created, deleted, written, renamed.
    std::array<std::int64_t, 4> counts{};
};

// Runs queries over an open history. The database narrows the rows by id, time and kind, and by
// what the folders, names and programs hold (each looked at once per query); every row it gives
// is then decided whole by the same rules as a live change.
class HistoryReader {
public:
    explicit HistoryReader(Database& db);
    ~HistoryReader();
    HistoryReader(const HistoryReader&) = delete;
    HistoryReader& operator=(const HistoryReader&) = delete;

    // Calls visit with each selected row, in the query's order, until the limit or until visit
    // returns false. The row's records are valid during the call. SQLite's result code.
    int run(const HistoryQuery& query, const std::function<bool(const HistoryRow&)>& visit);

    // How many changes of each kind each hour holds from since up to until (not included), the
    // hours in order, those without changes left out. Whole hours come from the spans' counts,
    // only the edges of the range from the changes themselves.
    int countsPerHour(std::int64_t since, std::int64_t until, std::vector<HourCounts>& out);

    // The SQLite error of the last failure.
    std::string errorText() const;

private:
    struct Texts;

    int idRange(const HistoryQuery& query, std::int64_t& low, std::int64_t& high, bool& any);
    bool text(int table, std::int64_t id, std::string& out);
    platform::ProcessRef process(std::int64_t id);

    Database& m_db;
    std::unique_ptr<Texts> m_texts;
    std::unordered_map<std::int64_t, platform::ProcessRef> m_processes;
    thread::PooledPtr<file::gui::dialogs::fileaccess::Change> m_halves[2];
};

}  // namespace s::history
