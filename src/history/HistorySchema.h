#pragma once

#include <cstdint>

namespace s::history {

class Database;

// The SQLite file's application id ("Ostr"): what tells a history from any other SQLite file.
inline constexpr std::int64_t kApplicationId = 0x4F737472;
// The version of the tables this program reads and writes (PRAGMA user_version).
inline constexpr int kSchemaVersion = 1;

// What a file holds, as far as its schema tells.
enum class SchemaState {
    // No tables yet: a new or emptied file.
    Empty,
    Current,
    // A history of an earlier version that migrateSchema brings up to date.
    Older,
    // Made by a later version of the program.
    Newer,
    // Another program's file, or a damaged one.
    Foreign,
};

// Reads the file's application id, version and tables. version is the file's user_version.
// An SQLite failure (a damaged file) is returned as its result code with state Foreign.
int readSchemaState(Database& db, SchemaState& state, int& version);

// Makes the tables, the index and the view of the current version in an empty file, and turns
// the write-ahead log on (which a file keeps). One transaction.
int createSchema(Database& db);

// Brings a file of an earlier version up to the current one, a step per version, all in one
// transaction; a failure leaves the file as it was.
int migrateSchema(Database& db, int fromVersion);

// The settings of a connection to a history: normal synchronisation under the write-ahead log
// (a committed batch survives the process being killed; a power cut may lose the last ones,
// never the file's soundness), a bounded log file, and cacheKiB of page cache.
int configureConnection(Database& db, int cacheKiB);

}  // namespace s::history
