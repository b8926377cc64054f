/*
 * Finds, checks, locks and opens the SQLite file a history is recorded in, and opens one for
 * reading without changing it. openForRecording takes a per-path process lock, then open looks at
 * the file and its -wal and -shm companions without following links, checks the first page's
 * header with readHeader, and opens and checks the schema, moving anything in the way aside
 * through setAside before making a new private file. Every step writes into one Report, which
 * gathers notices and, on failure, an errno or SQLite code. close shuts the connection before it
 * releases the lock.
 */
#include "history/HistoryFile.h"

#include "history/HistorySchema.h"
#include "platform/FileStatus.h"
#include "platform/Files.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace s::history {

namespace {

// The page cache of the recorder's connection: enough for the pages a batch touches.
constexpr int kRecorderCacheKiB = 4096;

// Only an answer of Missing counts as absent; any other status is taken as something present.
bool isMissing(const std::string& path)
{
    return platform::linkStatus(path).result == platform::LinkStatus::Result::Missing;
}

// Whether something other than a regular file (a symbolic link above all) is at path.
bool isNotRegular(const platform::LinkStatus& status)
{
    return status.result == platform::LinkStatus::Result::Found && !status.isRegularFile;
}

// Empty is a zero-length file, which SQLite takes as a new database; Unreadable is one that cannot
// be opened to read its header.
enum class HeaderState { Empty, Fine, NotSqlite, Truncated, Unreadable };

// Reads count bytes most significant first: bytes 0x10 0x00 give 4096.
std::uint32_t bigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The first page's header says what an SQLite file is and how long it must be. A file shorter
// than its pages is truncated; that is told only when no log holds pages that could make up for it.
HeaderState readHeader(const std::string& path, std::int64_t size, bool hasLog)
{
    if (size == 0)
        return HeaderState::Empty;
    std::array<unsigned char, 100> header{};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return HeaderState::Unreadable;
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    // A non-empty file shorter than the 100-byte header cannot be an SQLite database.
    if (in.gcount() < static_cast<std::streamsize>(header.size()))
        return HeaderState::NotSqlite;
    static constexpr char kMagic[] = "SQLite format 3";
    // sizeof kMagic counts the terminating nul, so all 16 bytes of the header string are compared.
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        return HeaderState::NotSqlite;
    // The page size sits at offset 16; the value 1 stands for 65536, which two bytes cannot hold,
    // and any other value must be a power of two from 512 up.
    std::uint32_t pageSize = bigEndian(&header[16], 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return HeaderState::NotSqlite;
    const std::uint32_t pages = bigEndian(&header[28], 4);
    // The page count at offset 28 is trusted only when the change counter at offset 24 equals the
    // version-valid-for number at offset 92, as SQLite writes them together.
    const bool pagesValid = pages != 0 && bigEndian(&header[24], 4) == bigEndian(&header[92], 4);
    // Example: 10 pages of 4096 bytes need 40960 bytes, so a file of 36864 is Truncated unless a
    // non-empty log could hold the rest.
    if (!hasLog && pagesValid && std::int64_t{pages} * pageSize > size)
        return HeaderState::Truncated;
    // A size that is not a whole number of pages is truncated whatever the count says, again only
    // without a log.
    if (size % pageSize != 0 && !hasLog)
        return HeaderState::Truncated;
    return HeaderState::Fine;
}

std::string systemText(int error)
{
    return std::strerror(error);
}

}  // namespace

HistoryFile::~HistoryFile()
{
    close();
}

// An empty stateHome gives an empty path, which openForRecording reports as having no home folder.
std::string HistoryFile::defaultPath()
{
    const std::string state = platform::stateHome();
    return state.empty() ? std::string() : state + "/ostrel/history.sqlite";
}

bool HistoryFile::setAside(const std::string& suffix, const std::string& why, Report& report)
{
    // The connection is closed first so this process no longer holds the file open while it is
    // moved.
    m_db.close();
    std::string used;
    // used receives the name moveAside actually kept the file under; the companions and the notice
    // follow that name.
    const platform::FileResult moved = platform::moveAside(m_path, m_path + suffix, &used);
    if (!moved.ok()) {
        report.outcome = Outcome::Failed;
        report.error = moved.error;
        report.errorIsSystem = true;
        report.message = "the history " + m_path + " " + why + ", and it cannot be set aside: " +
                         systemText(moved.error);
        return false;
    }
    // Its log and shared memory belong to it: they go with it, so that it can still be read,
    // and the new file does not take them for its own.
    for (const char* companion : {"-wal", "-shm"}) {
        // A companion that cannot be moved is not reported, since the file itself has already
        // moved.
        if (!isMissing(m_path + companion))
            platform::moveAside(m_path + companion, used + companion);
    }
    report.notices.push_back("the history " + m_path + " " + why + "; it is kept as " + used +
                             " and a new history is made");
    return true;
}

HistoryFile::Report HistoryFile::openForRecording(const std::string& path)
{
    // Any earlier file and lock are let go, and the report's outcome stays Failed until open
    // succeeds.
    close();
    m_path = path;
    Report report;
    if (path.empty()) {
        report.message = "there is no home folder to keep the history in";
        report.error = ENOENT;
        report.errorIsSystem = true;
        return report;
    }
    // Only the default path gets its folder made; a path the caller chose must already have one.
    if (path == defaultPath()) {
        const std::string folder = path.substr(0, path.rfind('/'));
        if (const platform::FileResult made = platform::makeFolders(folder); !made.ok()) {
            report.error = made.error;
            report.errorIsSystem = true;
            report.message = "cannot make the folder " + folder + ": " + systemText(made.error);
            return report;
        }
    }
    const std::string lockPath = path + ".lock";
    platform::ProcessLock::Result locked = m_lock.take(lockPath);
    // ELOOP from taking the lock means a symbolic link stands in the lock file's place; it is
    // moved to .link and the lock is tried once more.
    if (locked.state == platform::ProcessLock::State::Failed && locked.error == ELOOP) {
        // A link planted in the lock's place is set aside like one in the file's.
        std::string used;
        if (platform::moveAside(lockPath, lockPath + ".link", &used).ok()) {
            report.notices.push_back("a symbolic link was in the place of " + lockPath + "; it is kept as " + used);
            locked = m_lock.take(lockPath);
        }
    }
    // otherPid can be 0 when the holder is not known, hence the two messages.
    if (locked.state == platform::ProcessLock::State::HeldByOther) {
        report.outcome = Outcome::HeldByOther;
        report.otherPid = locked.otherPid;
        report.message = locked.otherPid > 0
                             ? "the history " + path + " is recorded by process " + std::to_string(locked.otherPid)
                             : "the history " + path + " is recorded by another process";
        return report;
    }
    if (locked.state != platform::ProcessLock::State::Held) {
        report.error = locked.error;
        report.errorIsSystem = true;
        report.message = "cannot lock the history " + path + ": " + systemText(locked.error);
        return report;
    }
    // open runs only once the lock reports Held.
    return open(std::move(report));
}

HistoryFile::Report HistoryFile::replaceDamaged()
{
    Report report;
    // The lock is kept: only the file moves, then open runs the same checks a first open does.
    if (!setAside(".broken", "is damaged", report))
        return report;
    return open(std::move(report));
}

HistoryFile::Report HistoryFile::open(Report report)
{
    // What stands in the file's place and beside it, seen without following links.
    for (const char* companion : {"-wal", "-shm"}) {
        const std::string other = m_path + companion;
        // A companion that is not a regular file is moved to .link rather than deleted; when it
        // cannot be moved, opening stops, since SQLite would take it for the file's log or shared
        // memory.
        if (isNotRegular(platform::linkStatus(other))) {
            std::string used;
            if (!platform::moveAside(other, other + ".link", &used).ok()) {
                report.message = "something that is not a file is in the place of " + other;
                report.error = EEXIST;
                report.errorIsSystem = true;
                return report;
            }
            report.notices.push_back("something that is not a file was in the place of " + other +
                                     "; it is kept as " + used);
        }
    }
    const platform::LinkStatus status = platform::linkStatus(m_path);
    // After a non-regular file is set aside, status still describes it, so the header check below
    // is skipped and a new file is made.
    if (isNotRegular(status) && !setAside(".link", "is not a file (a symbolic link is never followed)", report))
        return report;
    if (status.result == platform::LinkStatus::Result::Found && status.isRegularFile) {
        const platform::LinkStatus log = platform::linkStatus(m_path + "-wal");
        // An empty log holds no pages to make up for a short file, so it counts as none.
        const bool hasLog = log.result == platform::LinkStatus::Result::Found && log.size > 0;
        switch (readHeader(m_path, status.size, hasLog)) {
        case HeaderState::NotSqlite:
            if (!setAside(".foreign", "is not a history", report))
                return report;
            break;
        case HeaderState::Truncated:
            if (!setAside(".broken", "is truncated", report))
                return report;
            break;
        case HeaderState::Empty:
        case HeaderState::Fine:
        // An unreadable header is left for SQLite to report when it opens the file.
        case HeaderState::Unreadable:
            break;
        }
    }

    // SQLite would make it as the umask allows; a history is the user's alone (its log and shared
    // memory take the file's mode).
    if (const platform::FileResult made = platform::makePrivateFile(m_path); !made.ok()) {
        report.error = made.error;
        report.errorIsSystem = true;
        report.message = "cannot make the history " + m_path + ": " + systemText(made.error);
        return report;
    }
    int result = m_db.open(m_path, Database::Access::ReadWrite);
    if (result != SQLITE_OK) {
        report.error = result;
        report.message = "cannot open the history " + m_path + ": " + m_db.errorText();
        return report;
    }
    // The system's reason, where there is one, says more than SQLite's (a full disk is an I/O
    // error to SQLite when the log cannot be made).
    const auto failed = [&](int code) {
        const int error = m_db.systemError();
        report.error = error != 0 ? error : code;
        report.errorIsSystem = error != 0;
        report.message = "cannot open the history " + m_path + ": " +
                         (error != 0 ? systemText(error) : m_db.errorText());
        // The connection is closed so the caller never keeps a half-configured one; the lock stays
        // held.
        m_db.close();
        return report;
    };
    // Starts as Foreign so a state that was never read is not taken as usable.
    SchemaState state = SchemaState::Foreign;
    int version = 0;
    result = readSchemaState(m_db, state, version);
    // Damage, a foreign schema and a later version each set the file aside and make a fresh one;
    // any other read failure falls through to failed.
    if (isDamage(result) || (result == SQLITE_OK && state == SchemaState::Foreign) ||
        (result == SQLITE_OK && state == SchemaState::Newer)) {
        const bool newer = result == SQLITE_OK && state == SchemaState::Newer;
        const bool damaged = result != SQLITE_OK;
        // Suffix and reason are chosen together: .newer with the version, .broken for damage,
        // .foreign otherwise.
        if (!setAside(newer ? ".newer" : damaged ? ".broken" : ".foreign",
                      newer ? "was made by a later version of Ostrel (version " + std::to_string(version) + ")"
                            : damaged ? "is damaged" : "is not a history",
                      report))
            return report;
        const platform::FileResult made = platform::makePrivateFile(m_path);
        // The schema state is read again so state and version describe the new file, not the one
        // set aside.
        result = made.ok() ? m_db.open(m_path, Database::Access::ReadWrite) : SQLITE_CANTOPEN;
        if (result == SQLITE_OK)
            result = readSchemaState(m_db, state, version);
    }
    if (result == SQLITE_OK)
        result = configureConnection(m_db, kRecorderCacheKiB);
    // An empty file gets the schema and an older one is migrated from version; Current needs
    // neither.
    if (result == SQLITE_OK && state == SchemaState::Empty)
        result = createSchema(m_db);
    else if (result == SQLITE_OK && state == SchemaState::Older)
        result = migrateSchema(m_db, version);
    if (result == SQLITE_OK) {
        std::int64_t ignored = 0;
        // A file made elsewhere may be in another journal mode; the log is what lets readers
        // read while the recorder writes.
        result = m_db.queryInt("PRAGMA journal_mode = WAL", ignored);
    }
    if (result != SQLITE_OK)
        return failed(result);
    report.outcome = Outcome::Opened;
    return report;
}

void HistoryFile::close()
{
    m_db.close();
    m_lock.release();
}

// Creates, moves and locks nothing; db is left open only when Readable is returned.
HistoryFile::ReadState HistoryFile::openForReading(const std::string& path, Database& db, std::string& message)
{
    const platform::LinkStatus status = platform::linkStatus(path);
    if (status.result == platform::LinkStatus::Result::Missing) {
        message = "there is no history at " + path;
        return ReadState::Missing;
    }
    if (status.result != platform::LinkStatus::Result::Found) {
        message = "cannot read the history " + path;
        return ReadState::Failed;
    }
    if (!status.isRegularFile) {
        message = path + " is not a history: it is not a file (a symbolic link is never followed)";
        return ReadState::NotHistory;
    }
    const platform::LinkStatus log = platform::linkStatus(path + "-wal");
    const bool hasLog = log.result == platform::LinkStatus::Result::Found && log.size > 0;
    switch (readHeader(path, status.size, hasLog)) {
    // An empty file is refused here, whereas recording would make it into a history.
    case HeaderState::Empty:
    case HeaderState::NotSqlite:
        message = path + " is not a history";
        return ReadState::NotHistory;
    case HeaderState::Truncated:
        message = path + " is not a history: it is truncated";
        return ReadState::NotHistory;
    case HeaderState::Unreadable:
        message = "cannot read the history " + path;
        return ReadState::Failed;
    case HeaderState::Fine:
        break;
    }
    int result = db.open(path, Database::Access::ReadOnly);
    SchemaState state = SchemaState::Foreign;
    int version = 0;
    if (result == SQLITE_OK)
        result = readSchemaState(db, state, version);
    // A query reads many pages once: mapped, they are not copied into the page cache.
    if (result == SQLITE_OK)
        result = db.exec("PRAGMA cache_size = -65536; PRAGMA mmap_size = 1073741824");
    // Empty also counts as not a history when reading, as there is nothing recorded to show.
    if (isDamage(result) || (result == SQLITE_OK && (state == SchemaState::Foreign || state == SchemaState::Empty))) {
        message = path + " is not a history" + (result != SQLITE_OK ? ": " + db.errorText() : std::string());
        db.close();
        return ReadState::NotHistory;
    }
    // Any state other than Current, Older included, is reported as Newer with the file's version,
    // since a file opened read-only is not migrated.
    if (result == SQLITE_OK && state != SchemaState::Current) {
        message = "the history " + path + " is of version " + std::to_string(version) + "; this program reads version " +
                  std::to_string(kSchemaVersion);
        db.close();
        return ReadState::Newer;
    }
    if (result != SQLITE_OK) {
        message = "cannot read the history " + path + ": " + db.errorText();
        db.close();
        return ReadState::Failed;
    }
    return ReadState::Readable;
}

}  // namespace s::history
