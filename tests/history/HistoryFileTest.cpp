// What is found at a history's place: files that are not histories this program can record into
// are set aside and said once, never followed or overwritten; one process records at a time.
#include "HistoryTestSupport.h"

#include "history/Database.h"
#include "history/HistoryFile.h"
#include "history/HistoryRecorder.h"
#include "history/HistorySchema.h"

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using s::history::HistoryFile;
using s::history::HistoryRecorder;
using s::testing::readWhole;
using s::testing::writeWhole;

// A recorder's run over path: the changes appended, then stopped; what it told.
std::vector<std::string> record(const std::string& path, int changes, std::uint64_t* recorded = nullptr)
{
    std::vector<std::string> told;
    // Notices are collected under a lock so that the callback can run on any thread.
    std::mutex lock;
    HistoryRecorder::Options options;
    options.path = path;
    options.notice = [&](const std::string& text) {
        std::lock_guard guard(lock);
        told.push_back(text);
    };
    HistoryRecorder recorder(options);
    recorder.start();
    s::testing::ChangeList list;
    const auto program = s::testing::makeProcess(7, "touch", "/usr/bin/touch", "ann");
    for (int i = 0; i < changes; ++i)
        list.add(1796083200000 + i, fa::ChangeKind::Created, "/home/ann/file" + std::to_string(i), program);
    recorder.append(list.all());
    // The status is read only after stop, and recorded is filled only when the recorder ended in
    // Stopped; otherwise the caller's value stays as it was.
    recorder.stop();
    if (recorder.status().state == s::history::HistoryStatus::State::Stopped && recorded != nullptr)
        *recorded = recorder.status().recorded;
    return told;
}

// Returns the number of rows in changes, or -1 when the file does not open as a readable history.
std::int64_t countRows(const std::string& path)
{
    s::history::Database db;
    std::string message;
    if (HistoryFile::openForReading(path, db, message) != HistoryFile::ReadState::Readable)
        return -1;
    std::int64_t rows = -1;
    db.queryInt("SELECT count(*) FROM changes", rows);
    return rows;
}

// An SQLite file of another program: tables of its own, no application id.
void makeForeignDatabase(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    // An ASSERT in a void helper returns only from the helper, and the calling test carries on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(HistoryFile, WhatCannotBeRecordedIntoIsSetAsideOnceAndANewFileMade)
{
    // Each kind of unusable file comes with the suffix it is renamed to, the text its notice must
    // contain and a function that plants it.
    const struct {
        const char* what;
        const char* suffix;
        const char* said;
        std::function<void(const std::string&)> plant;
    } cases[] = {
        {"a text file", ".foreign", "is not a history",
         [](const std::string& path) { writeWhole(path, "not a history at all\n"); }},
        {"another program's database", ".foreign", "is not a history",
         [](const std::string& path) {
             makeForeignDatabase(path, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                                       "INSERT INTO notes(text) VALUES('keep me');");
         }},
        {"a history of a later version", ".newer", "later version of Ostrel (version 99)",
         [](const std::string& path) {
             // A real history is written first, then given a schema version higher than this
             // program knows.
             record(path, 3);
             makeForeignDatabase(path, "PRAGMA user_version = 99;");
         }},
        {"a truncated history", ".broken", "is truncated",
         [](const std::string& path) {
             // Enough changes are recorded that cutting the file in half cuts into the stored
             // data.
             record(path, 20000);
             const std::string bytes = readWhole(path);
             writeWhole(path, bytes.substr(0, bytes.size() / 2));
         }},
        {"a damaged history", ".broken", "is damaged",
         [](const std::string& path) {
             record(path, 20000);
             std::string bytes = readWhole(path);
             // Every page after the first: the tables' roots among them.
             for (std::size_t at = 4096; at < bytes.size(); ++at)
                 bytes[at] = static_cast<char>(at * 7919 % 251);
             writeWhole(path, bytes);
         }},
    };
    for (const auto& c : cases) {
        s::testing::TempFolder folder;
        const std::string path = folder.file("history.sqlite");
        // Each case gets its own folder, so files set aside by one case cannot meet the next.
        c.plant(path);
        const std::string planted = readWhole(path);
        std::uint64_t recorded = 0;
        // Recording 5 changes over the planted file must give exactly one notice, naming the
        // reason and the path the file was moved to.
        const std::vector<std::string> told = record(path, 5, &recorded);
        ASSERT_EQ(told.size(), 1u) << c.what;
        EXPECT_NE(told[0].find(c.said), std::string::npos) << c.what << ": " << told[0];
        EXPECT_NE(told[0].find(path + c.suffix), std::string::npos) << c.what << ": " << told[0];
        // The planted bytes are moved as they were, neither rewritten nor recorded into.
        EXPECT_EQ(readWhole(path + c.suffix), planted) << c.what << ": set aside as it was";
        EXPECT_EQ(recorded, 5u) << c.what;
        EXPECT_EQ(countRows(path), 5) << c.what << ": a new history";
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The new history may be read and written only by its owner.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << c.what;
        // Said once: the next run finds its own file.
        EXPECT_TRUE(record(path, 1).empty()) << c.what;
    }
}

TEST(HistoryFile, ASymbolicLinkIsNeverFollowed)
{
    s::testing::TempFolder folder;
    const std::string path = folder.file("history.sqlite");
    const std::string target = folder.file("victim");
    writeWhole(target, "precious");
    std::filesystem::create_symlink(target, path);
    // The SQLite write-ahead log's name is also a link, so neither the main file nor its companion
    // may be followed.
    std::filesystem::create_symlink(folder.file("victim-log"), path + "-wal");

    s::history::Database db;
    std::string message;
    EXPECT_EQ(HistoryFile::openForReading(path, db, message), HistoryFile::ReadState::NotHistory);
    EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;

    std::uint64_t recorded = 0;
    const std::vector<std::string> told = record(path, 4, &recorded);
    // Two notices, one for each link that was set aside.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(readWhole(target), "precious");
    // The log link's target is never created.
    EXPECT_FALSE(std::filesystem::exists(folder.file("victim-log")));
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".link"));
    EXPECT_TRUE(std::filesystem::is_symlink(path + "-wal.link"));
    // A regular file now stands where the link was, and it holds the 4 changes.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(countRows(path), 4);
}

TEST(HistoryFile, FilesThatAreNotHistoriesAreNotReadAndSaySo)
{
    s::testing::TempFolder folder;
    s::history::Database db;
    std::string message;
    // A missing file is its own state, apart from NotHistory.
    EXPECT_EQ(HistoryFile::openForReading(folder.file("none"), db, message), HistoryFile::ReadState::Missing);
    EXPECT_NE(message.find("there is no history"), std::string::npos);
    writeWhole(folder.file("text"), "hello\n");
    EXPECT_EQ(HistoryFile::openForReading(folder.file("text"), db, message), HistoryFile::ReadState::NotHistory);
    writeWhole(folder.file("empty"), "");
    // An empty file counts as not a history when it is opened for reading.
    EXPECT_EQ(HistoryFile::openForReading(folder.file("empty"), db, message), HistoryFile::ReadState::NotHistory);
    makeForeignDatabase(folder.file("other"), "CREATE TABLE t(x);");
    EXPECT_EQ(HistoryFile::openForReading(folder.file("other"), db, message), HistoryFile::ReadState::NotHistory);
    record(folder.file("later"), 1);
    makeForeignDatabase(folder.file("later"), "PRAGMA user_version = 7;");
    // A user_version above what this program knows gives Newer, and the message carries that
    // number.
    EXPECT_EQ(HistoryFile::openForReading(folder.file("later"), db, message), HistoryFile::ReadState::Newer);
    EXPECT_NE(message.find("version 7"), std::string::npos) << message;
    // Reading changes nothing of what it refuses.
    EXPECT_EQ(readWhole(folder.file("text")), "hello\n");
    EXPECT_FALSE(std::filesystem::exists(folder.file("text.foreign")));
}

TEST(HistoryFile, OneRecorderAtATimeAndTheOthersLearnWhich)
{
    s::testing::TempFolder folder;
    const std::string path = folder.file("history.sqlite");
    HistoryFile first;
    ASSERT_EQ(first.openForRecording(path).outcome, HistoryFile::Outcome::Opened);
    HistoryFile second;
    const HistoryFile::Report report = second.openForRecording(path);
    EXPECT_EQ(report.outcome, HistoryFile::Outcome::HeldByOther);
    // Both HistoryFile objects are in this one process, so the holder reported is the test's own
    // pid.
    EXPECT_EQ(report.otherPid, ::getpid());
    EXPECT_NE(report.message.find("recorded by process " + std::to_string(::getpid())), std::string::npos);
    // Closing the first frees the file for the second.
    first.close();
    EXPECT_EQ(second.openForRecording(path).outcome, HistoryFile::Outcome::Opened);
}

TEST(HistoryFile, TheDefaultPlaceIsTheUsersStateFolderKeptPrivate)
{
    s::testing::TempFolder folder;
    s::testing::ScopedEnvironment environment({"XDG_STATE_HOME"});
    s::testing::ScopedEnvironment::set("XDG_STATE_HOME", folder.string().c_str());
    const std::string path = HistoryFile::defaultPath();
    // The default path is the state folder followed by ostrel/history.sqlite.
    EXPECT_EQ(path, folder.string() + "/ostrel/history.sqlite");
    HistoryFile file;
    // Opening for recording creates the folder and the file.
    ASSERT_EQ(file.openForRecording(path).outcome, HistoryFile::Outcome::Opened);
    struct stat status {};
    ASSERT_EQ(::stat((folder.string() + "/ostrel").c_str(), &status), 0);
    // The folder is 0700 and the file 0600, so only the owner may enter or read them.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A relative XDG_STATE_HOME is not taken.
    s::testing::ScopedEnvironment::set("XDG_STATE_HOME", "relative/state");
    // A relative value is ignored, so the path chosen has no trace of it.
    EXPECT_EQ(HistoryFile::defaultPath().find("relative"), std::string::npos);
}

}  // namespace
