#include "history/HistorySchema.h"

#include "history/Database.h"

#include <sqlite3.h>

#include <array>
#include <string>

namespace s::history {

namespace {

// Version 1. A change is one row of `entries` (the columns queries look at first come first: a
// row's record is read from its start): a rename is one row with its old name (kind 4);
// a lone half of a rename keeps its one path in folder and name (kind 3: the old name alone; kind
// 4 without an old name: the new name alone). kind is the change kind (0 created, 1 deleted,
// 2 written, 3 and 4 renamed) plus 8 for a folder; size is null when not known. Folders, names
// and processes are kept once each per generation and referred to (`generations`: the first
// entry id and dictionary ids of each; a generation's dictionary rows serve its entries only, so
// they go with them); programs once each. `spans` sums up runs of consecutive ids within one hour
// of the clock: where an id range lies in time, and its count of each kind.
constexpr const char* kCreateVersion1 = R"sql(
CREATE TABLE properties(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
CREATE TABLE generations(first_id INTEGER PRIMARY KEY, first_folder INTEGER NOT NULL, first_name INTEGER NOT NULL,
  first_process INTEGER NOT NULL);
CREATE TABLE folders(id INTEGER PRIMARY KEY, path TEXT NOT NULL);
CREATE INDEX folders_by_path ON folders(path);
CREATE TABLE names(id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE programs(id INTEGER PRIMARY KEY, name TEXT NOT NULL, exe TEXT NOT NULL, UNIQUE(name, exe));
CREATE TABLE processes(id INTEGER PRIMARY KEY, pid INTEGER NOT NULL, program INTEGER NOT NULL, user TEXT NOT NULL);
CREATE TABLE entries(id INTEGER PRIMARY KEY, time INTEGER NOT NULL, process INTEGER, folder INTEGER NOT NULL,
  name INTEGER NOT NULL, kind INTEGER NOT NULL, size INTEGER, old_folder INTEGER, old_name INTEGER);
CREATE TABLE spans(first_id INTEGER PRIMARY KEY, last_id INTEGER NOT NULL, min_time INTEGER NOT NULL,
  max_time INTEGER NOT NULL, created INTEGER NOT NULL, deleted INTEGER NOT NULL, written INTEGER NOT NULL,
  renamed INTEGER NOT NULL);
CREATE VIEW changes AS
SELECT e.id AS id,
  strftime('%Y-%m-%dT%H:%M:%fZ', e.time / 1000.0, 'unixepoch') AS time,
  CASE e.kind & 7 WHEN 0 THEN 'created' WHEN 1 THEN 'deleted' WHEN 2 THEN 'written' ELSE 'renamed' END AS change,
  CASE WHEN e.kind & 7 = 3 THEN NULL
       ELSE CASE f.path WHEN '' THEN n.name WHEN '/' THEN '/' || n.name ELSE f.path || '/' || n.name END
  END AS path,
  CASE WHEN e.kind & 7 = 3
       THEN CASE f.path WHEN '' THEN n.name WHEN '/' THEN '/' || n.name ELSE f.path || '/' || n.name END
       ELSE CASE o.path WHEN '' THEN m.name WHEN '/' THEN '/' || m.name ELSE o.path || '/' || m.name END
  END AS old_path,
  e.size AS size,
  e.kind >> 3 AS is_dir,
  p.pid AS pid,
  g.name AS process,
  g.exe AS exe,
  p.user AS user
FROM entries e
JOIN folders f ON f.id = e.folder
JOIN names n ON n.id = e.name
LEFT JOIN folders o ON o.id = e.old_folder
LEFT JOIN names m ON m.id = e.old_name
LEFT JOIN processes p ON p.id = e.process
LEFT JOIN programs g ON g.id = p.program;
)sql";

// The steps from each earlier version to the next: kMigrations[v - 1] brings version v to v + 1.
// Version 1 is the first, so there are none yet.
constexpr std::array<const char*, kSchemaVersion - 1> kMigrations{};

int setVersion(Database& db, int version)
{
    const std::string sql = "PRAGMA user_version = " + std::to_string(version);
    return db.exec(sql.c_str());
}

}  // namespace

int readSchemaState(Database& db, SchemaState& state, int& version)
{
    state = SchemaState::Foreign;
    version = 0;
    std::int64_t applicationId = 0;
    std::int64_t userVersion = 0;
    std::int64_t tables = 0;
    int result = db.queryInt("PRAGMA application_id", applicationId);
    if (result == SQLITE_OK)
        result = db.queryInt("PRAGMA user_version", userVersion);
    if (result == SQLITE_OK)
        result = db.queryInt("SELECT count(*) FROM sqlite_schema", tables);
    if (result != SQLITE_OK)
        return result;
    version = static_cast<int>(userVersion);
    if (applicationId == 0 && userVersion == 0 && tables == 0)
        state = SchemaState::Empty;
    else if (applicationId != kApplicationId || userVersion < 1)
        state = SchemaState::Foreign;
    else if (userVersion > kSchemaVersion)
        state = SchemaState::Newer;
    else if (userVersion < kSchemaVersion)
        state = SchemaState::Older;
    else
        state = SchemaState::Current;
    return SQLITE_OK;
}

int createSchema(Database& db)
{
    // Pages freed by expiry are reused by later changes; incremental vacuum can give them back to
    // the file system when the bound is lowered. Both must be set before the first table.
    int result = db.exec("PRAGMA auto_vacuum = INCREMENTAL");
    if (result == SQLITE_OK) {
        std::int64_t ignored = 0;
        result = db.queryInt("PRAGMA journal_mode = WAL", ignored);
    }
    if (result != SQLITE_OK)
        return result;
    const std::string identity = "PRAGMA application_id = " + std::to_string(kApplicationId);
    return db.transaction([&] {
        int step = db.exec(kCreateVersion1);
        if (step == SQLITE_OK)
            step = db.exec(identity.c_str());
        return step == SQLITE_OK ? setVersion(db, kSchemaVersion) : step;
    });
}

int migrateSchema(Database& db, int fromVersion)
{
    if (fromVersion < 1 || fromVersion >= kSchemaVersion)
        return fromVersion == kSchemaVersion ? SQLITE_OK : SQLITE_MISMATCH;
    return db.transaction([&] {
        int step = SQLITE_OK;
        for (int version = fromVersion; step == SQLITE_OK && version < kSchemaVersion; ++version)
            step = db.exec(kMigrations[static_cast<std::size_t>(version - 1)]);
        return step == SQLITE_OK ? setVersion(db, kSchemaVersion) : step;
    });
}

int configureConnection(Database& db, int cacheKiB)
{
    const std::string cache = "PRAGMA cache_size = -" + std::to_string(cacheKiB);
    int result = db.exec("PRAGMA synchronous = NORMAL");
    if (result == SQLITE_OK)
        result = db.exec("PRAGMA journal_size_limit = 8388608");
    if (result == SQLITE_OK)
        result = db.exec(cache.c_str());
    if (result == SQLITE_OK)
        result = db.exec("PRAGMA temp_store = MEMORY");
    return result;
}

}  // namespace s::history
