// The recorder: what it writes and counts, how it bounds the file, clears it, and pauses while
// the file cannot be written.
#include "HistoryTestSupport.h"

#include "history/Database.h"
#include "history/HistoryFile.h"
#include "history/HistoryRecorder.h"
#include "history/Statement.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

// run() hands posix_spawnp the test's own environment, so spawned tools see the same PATH.
extern char** environ;

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using s::history::HistoryRecorder;
using s::history::HistoryStatus;

// Milliseconds; the same value as s::testing::kDay0, declared again for this file's helpers.
constexpr std::int64_t kDay0 = 1796083200000;

// Gathers each notice the recorder gives; the lock lets the listener push texts while any() reads
// them.
struct Told {
    std::mutex lock;
    std::vector<std::string> texts;

    std::function<void(const std::string&)> listener()
    {
        return [this](const std::string& text) {
            std::lock_guard guard(lock);
            texts.push_back(text);
        };
    }
    // True when any notice so far contains part as a substring.
    bool any(const std::string& part)
    {
        std::lock_guard guard(lock);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.find(part) != std::string::npos;
        });
    }
};

// Opens the file afresh for each query and returns its single integer result, or -1 when the file
// does not open as Readable.
std::int64_t query(const std::string& path, const char* sql)
{
    s::history::Database db;
    std::string message;
    if (s::history::HistoryFile::openForReading(path, db, message) != s::history::HistoryFile::ReadState::Readable)
        return -1;
    std::int64_t value = -1;
    db.queryInt(sql, value, -1);
    return value;
}

// Returns "ok" for a sound file. Otherwise it returns the open message, or the database's error
// text when the check fails to prepare or to give a row.
std::string integrity(const std::string& path)
{
    s::history::Database db;
    std::string message;
    if (s::history::HistoryFile::openForReading(path, db, message) != s::history::HistoryFile::ReadState::Readable)
        return message;
    s::history::Statement check;
    if (check.prepare(db.handle(), "PRAGMA integrity_check") != 0 || check.step() != 100)
        return db.errorText();
    return std::string(check.columnText(0));
}

// count changes from first on, a millisecond apart, in folders and names that repeat now and then.
void addChanges(s::testing::ChangeList& list, int first, int count, std::int64_t start = kDay0)
{
    // One program is shared by every call. Folders cycle through 97 values, every fifth change is
    // a write, and each size is i. For example, i = 100 gives a Written change to
    // "/home/ann/project3/build/object-file-100.o" at start + 100 ms.
    static const auto program = s::testing::makeProcess(42, "cp", "/usr/bin/cp", "ann");
    for (int i = first; i < first + count; ++i)
        list.add(start + i, i % 5 == 0 ? fa::ChangeKind::Written : fa::ChangeKind::Created,
                 "/home/ann/project" + std::to_string(i % 97) + "/build/object-file-" + std::to_string(i) + ".o",
                 program, i);
}

// Spawns words[0], found through PATH, and waits for it; it is true only when the child exited
// with status 0. The words are copied because argv needs writable char pointers ending in nullptr.
bool run(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    std::vector<std::string> copies = words;
    for (std::string& word : copies)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // Keeps calling waitpid while it fails, until it reports the child.
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A rename's two halves make one row with one id, so 30000 changes plus one rename give 30001
// rows. Both names, a and b, are stored, which makes 30002 names. The folders are the 97 build
// folders plus /home/ann.
TEST(HistoryRecorder, RecordsEveryChangeOnceWithIdsThatGoOnAcrossRunsAndAClear)
{
    s::testing::TempFolder folder;
    HistoryRecorder::Options options;
    options.path = folder.file("history.sqlite");
    {
        HistoryRecorder recorder(options);
        recorder.start();
        s::testing::ChangeList list;
        addChanges(list, 0, 30000);
        list.rename(kDay0 + 40000, "/home/ann/a", "/home/ann/b");
        // Appended in cycles of a few hundred, as the session hands them out.
        for (std::size_t at = 0; at < list.all().size(); at += 300) {
            // The 30002 records go in steps of 300. The last step starts at 30000 and holds both
            // rename halves, so no rename is split between appends.
            const std::size_t end = std::min(list.all().size(), at + 300);
            recorder.append(std::span(list.all().data() + at, end - at));
        }
        recorder.flush();
        const HistoryStatus status = recorder.status();
        EXPECT_EQ(status.state, HistoryStatus::State::Recording);
        EXPECT_EQ(status.recorded, 30001u);
        EXPECT_EQ(status.notRecorded, 0u);
        EXPECT_EQ(status.lastId, 30001);
        EXPECT_GT(status.fileBytes, 0);
    }
    // These queries read the file after the recorder was destroyed at the end of the block above.
    EXPECT_EQ(query(options.path, "SELECT count(*) FROM changes"), 30001);
    EXPECT_EQ(query(options.path, "SELECT count(DISTINCT name) FROM names"), 30002);
    EXPECT_EQ(query(options.path, "SELECT count(*) FROM folders"), 97 + 1);
    // A cleanly closed run leaves recorder_pid at 0; a nonzero mark is what the test for an
    // unclosed run plants.
    EXPECT_EQ(query(options.path, "SELECT value FROM properties WHERE key = 'recorder_pid'"), 0);

    // A second run over the same file carries on the ids, so ten more end at 30011. After clear,
    // the next ids carry on from 30012. The names of the cleared changes are gone, leaving only
    // the ten just appended.
    HistoryRecorder again(options);
    again.start();
    s::testing::ChangeList more;
    addChanges(more, 0, 10);
    again.append(more.all());
    again.flush();
    EXPECT_EQ(again.status().lastId, 30011);
    again.clear();
    again.flush();
    again.append(more.all());
    // stop without a flush still stores the last ten appended, as the counts below show.
    again.stop();
    EXPECT_EQ(query(options.path, "SELECT min(id) FROM changes"), 30012);
    EXPECT_EQ(query(options.path, "SELECT count(*) FROM changes"), 10);
    EXPECT_EQ(query(options.path, "SELECT count(*) FROM names"), 10);
}

TEST(HistoryRecorder, TheFileStaysWithinItsBoundAndReusesItsSpace)
{
    s::testing::TempFolder folder;
    HistoryRecorder::Options options;
    options.path = folder.file("history.sqlite");
    // 4 << 20 is 4 MiB, and forty rounds of 10000 changes write several times that.
    options.retention.maxBytes = 4 << 20;
    HistoryRecorder recorder(options);
    recorder.start();
    // Several times what the bound holds, in cycles.
    for (int round = 0; round < 40; ++round) {
        s::testing::ChangeList list;
        addChanges(list, round * 10000, 10000);
        recorder.append(list.all());
        recorder.flush();
    }
    const HistoryStatus status = recorder.status();
    recorder.stop();
    EXPECT_EQ(status.recorded, 400000u);
    // More than half of the 400000 changes must have expired for the file to stay within the
    // bound.
    EXPECT_GT(status.expired, 200000u);
    const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(options.path));
    // The file may exceed the bound by at most a twentieth of it.
    EXPECT_LE(size, options.retention.maxBytes + options.retention.maxBytes / 20);
    // The newest are kept, the oldest gone, and with them the names only they used.
    EXPECT_EQ(query(options.path, "SELECT max(id) FROM changes"), 400000);
    const std::int64_t kept = query(options.path, "SELECT count(*) FROM changes");
    // The kept ids run without a gap up to the newest, so with kept rows the lowest is 400000 -
    // kept + 1.
    EXPECT_EQ(query(options.path, "SELECT min(id) FROM changes"), 400000 - kept + 1);
    // 2 * (1 << 19) is 1 << 20. Every generated change has its own name, so this bounds how many
    // names of expired changes remain.
    EXPECT_LT(query(options.path, "SELECT count(*) FROM names"), kept + 2 * (std::int64_t{1} << 19));
    EXPECT_EQ(integrity(options.path), "ok");
}

TEST(HistoryRecorder, ChangesOlderThanTheAgeBoundGo)
{
    s::testing::TempFolder folder;
    // static so that the captureless lambda given as options.now can read it; the clock stays
    // fixed at 40 days past kDay0.
    static std::atomic<std::int64_t> now{kDay0 + 40LL * 86400000};
    HistoryRecorder::Options options;
    options.path = folder.file("history.sqlite");
    options.retention.maxAgeMs = 30LL * 86400000;
    options.ageCheck = std::chrono::milliseconds(20);
    options.now = [] { return now.load(); };
    HistoryRecorder recorder(options);
    recorder.start();
    s::testing::ChangeList list;
    // Both calls use first = 0, so the names repeat: ids 1 to 100 get the older time and ids 101
    // to 200 the newer.
    addChanges(list, 0, 100, kDay0);                   // 40 days old
    addChanges(list, 0, 100, kDay0 + 20LL * 86400000);  // 20 days old
    recorder.append(list.all());
    recorder.flush();
    // Polls up to 500 times, 10 ms apart, for the age check, which runs every 20 ms, to drop the
    // first hundred.
    for (int i = 0; i < 500 && query(options.path, "SELECT count(*) FROM changes") != 100; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(query(options.path, "SELECT count(*) FROM changes"), 100);
    // Only the 40-day-old batch, ids 1 to 100, is past the 30-day bound.
    EXPECT_EQ(query(options.path, "SELECT min(id) FROM changes"), 101);
    EXPECT_EQ(recorder.status().expired, 100u);
}

TEST(HistoryRecorder, TheLastRunThatDidNotCloseItsHistoryIsSaid)
{
    s::testing::TempFolder folder;
    const std::string path = folder.file("history.sqlite");
    {
        s::history::HistoryFile file;
        // Opens the file directly, without a recorder, so the planted recorder_pid stays as
        // written.
        ASSERT_EQ(file.openForRecording(path).outcome, s::history::HistoryFile::Outcome::Opened);
        // What a recorder killed in its run leaves: its mark, never taken back.
        ASSERT_EQ(file.database().exec("INSERT OR REPLACE INTO properties(key, value) VALUES('recorder_pid', 4321)"), 0);
    }
    Told told;
    HistoryRecorder::Options options;
    options.path = path;
    options.notice = told.listener();
    HistoryRecorder recorder(options);
    // Starting over the planted mark must yield a notice naming process 4321.
    recorder.start();
    recorder.flush();
    recorder.stop();
    EXPECT_TRUE(told.any("the last run (process 4321) ended without closing the history")) << told.texts.size();
}

// A small file system of its own, loop-mounted (root only), to be filled or made read-only.
class SmallFileSystem {
public:
    // Fails with a reason unless running as root. The 8 MiB image is an empty file resized to that
    // length. mkfs.ext4 gets -m 0, so no blocks are reserved. The image is then loop-mounted at
    // m_root.
    bool mount(std::string& why)
    {
        if (::geteuid() != 0) {
            why = "mounting a file system needs root";
            return false;
        }
        const std::string image = m_base.file("image.ext4");
        m_root = m_base.file("mnt");
        std::filesystem::create_directory(m_root);
        {
            std::ofstream(image).close();
            std::filesystem::resize_file(image, 8 << 20);
        }
        if (!run({"mkfs.ext4", "-q", "-F", "-m", "0", image}) || !run({"mount", "-o", "loop", image, m_root})) {
            why = "mkfs.ext4 or mount -o loop failed";
            return false;
        }
        m_mounted = true;
        return true;
    }
    // Unmounts only what mount() mounted.
    ~SmallFileSystem()
    {
        if (m_mounted)
            run({"umount", m_root});
    }
    const std::string& root() const { return m_root; }
    // The tests pass "ro" or "rw", appended after "remount,".
    bool remount(const char* mode) { return run({"mount", "-o", std::string("remount,") + mode, m_root}); }

private:
    s::testing::TempFolder m_base;
    std::string m_root;
    bool m_mounted = false;
};

TEST(HistoryRecorder, ADiskFullPausesRecordingCountsWhatIsNotRecordedAndResumes)
{
    SmallFileSystem disk;
    std::string why;
    if (!disk.mount(why))
        GTEST_SKIP() << why;
    Told told;
    HistoryRecorder::Options options;
    options.path = disk.root() + "/history.sqlite";
    options.notice = told.listener();
    options.retry = std::chrono::milliseconds(0);
    HistoryRecorder recorder(options);
    recorder.start();
    recorder.flush();
    // A file that takes the disk's room, but for a little.
    const std::string filler = disk.root() + "/filler";
    {
        // Writes 64 KiB blocks until a write fails, leaving the small file system nearly full.
        std::ofstream out(filler, std::ios::binary);
        const std::string block(1 << 16, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    std::uint64_t appended = 0;
    // Runs at most 200 rounds of 2000 changes and stops as soon as the recorder reports Paused;
    // appended counts every change handed over.
    for (int round = 0; round < 200 && recorder.status().state != HistoryStatus::State::Paused; ++round) {
        s::testing::ChangeList list;
        addChanges(list, round * 2000, 2000);
        recorder.append(list.all());
        recorder.flush();
        appended += 2000;
    }
    HistoryStatus status = recorder.status();
    ASSERT_EQ(status.state, HistoryStatus::State::Paused);
    EXPECT_EQ(status.reason, HistoryStatus::Reason::DiskFull) << status.detail;
    EXPECT_GT(status.notRecorded, 0u);
    // Every appended change is counted exactly once, as recorded or as not recorded.
    EXPECT_EQ(status.recorded + status.notRecorded, appended);
    EXPECT_TRUE(told.any("is paused"));

    // Freeing the filler's room is what lets the next append record again.
    std::filesystem::remove(filler);
    s::testing::ChangeList list;
    addChanges(list, 900000, 100);
    recorder.append(list.all());
    recorder.flush();
    status = recorder.status();
    EXPECT_EQ(status.state, HistoryStatus::State::Recording);
    EXPECT_EQ(status.recorded + status.notRecorded, appended + 100);
    EXPECT_TRUE(told.any("again"));
    recorder.stop();
    // The rows in the file match the recorded count, so nothing counted as not recorded was
    // stored.
    EXPECT_EQ(query(options.path, "SELECT count(*) FROM changes"), static_cast<std::int64_t>(status.recorded));
}

TEST(HistoryRecorder, AReadOnlyFileSystemPausesRecordingUntilItIsWritable)
{
    SmallFileSystem disk;
    std::string why;
    if (!disk.mount(why))
        GTEST_SKIP() << why;
    HistoryRecorder::Options options;
    options.path = disk.root() + "/history.sqlite";
    options.retry = std::chrono::milliseconds(0);
    Told told;
    options.notice = told.listener();
    HistoryRecorder recorder(options);
    // The file system is read-only before start, so nothing can be written until the remount to
    // rw.
    ASSERT_TRUE(disk.remount("ro"));
    recorder.start();
    s::testing::ChangeList list;
    addChanges(list, 0, 50);
    recorder.append(list.all());
    recorder.flush();
    HistoryStatus status = recorder.status();
    EXPECT_EQ(status.state, HistoryStatus::State::Paused);
    EXPECT_EQ(status.reason, HistoryStatus::Reason::ReadOnly);
    // All 50 changes appended while read-only are counted as not recorded.
    EXPECT_EQ(status.notRecorded, 50u);
    ASSERT_TRUE(disk.remount("rw"));
    // The same 50 changes are appended again after the remount, and this time all of them are
    // recorded.
    recorder.append(list.all());
    recorder.flush();
    status = recorder.status();
    EXPECT_EQ(status.state, HistoryStatus::State::Recording);
    EXPECT_EQ(status.recorded, 50u);
    recorder.stop();
}

}  // namespace
