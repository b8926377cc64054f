// The watcher on real directories, with each change-report backend.
#include "MonitorTestSupport.h"

#include "monitor/CDelayedNotificationThread.h"
#include "platform/ChangeSource.h"
#include "platform/ErrorCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace monitor_test;
namespace fs = std::filesystem;
using s::platform::ChangeBackend;
using s::platform::ChangeSourceOptions;
using testing::ElementsAreArray;
using testing::UnorderedElementsAreArray;

struct Backend {
    const char* name;
    ChangeSourceOptions options;
    const char* expected;
};

ChangeSourceOptions fanotifyWith(bool renameEvents, bool targetIds, bool unlimitedQueue = true)
{
    ChangeSourceOptions options;
    options.fanotifyRenameEvents = renameEvents;
    options.fanotifyTargetIds = targetIds;
    options.fanotifyUnlimitedQueue = unlimitedQueue;
    return options;
}

ChangeSourceOptions inotifyOnly()
{
    ChangeSourceOptions options;
    options.backend = ChangeBackend::Inotify;
    return options;
}

ChangeSourceOptions throughTheHelper()
{
    ChangeSourceOptions options;
    options.backend = ChangeBackend::Helper;
    options.helperPath = OSTREL_WATCHER_EXECUTABLE;
    return options;
}

// The fanotify variants take the ways older kernels make the reader take: rename events as two
// move events, and no handle of the changed entry. "helper" is fanotify read by ostrel-watcher
// and streamed to this process: it must give exactly what fanotify gives here.
const Backend kBackends[] = {
    {"inotify", inotifyOnly(), "inotify"},
    {"fanotify", fanotifyWith(true, true), "fanotify"},
    {"fanotify_moves", fanotifyWith(false, true), "fanotify"},
    {"fanotify_without_targets", fanotifyWith(true, false), "fanotify"},
    {"helper", throughTheHelper(), "ostrel-watcher"},
};

void PrintTo(const Backend& backend, std::ostream* out)
{
    *out << backend.name;
}

bool isFanotify(const Backend& backend)
{
    return std::string(backend.expected) != "inotify";
}

// Changes made while the worker is held, and what they must give once it reads them all.
struct HeldCase {
    const char* what;
    // Made (and reported) before the worker is held; may be empty.
    std::function<void(const fs::path& top, const fs::path& elsewhere)> before;
    std::function<void(const fs::path& top, const fs::path& elsewhere)> act;
    // Names relative to the watched directory.
    std::vector<monitor_test::Call> expected;
    // By backend, where it cannot do better: what it gives instead.
    std::map<std::string, std::vector<monitor_test::Call>> otherwise;
};

class BackendTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (isFanotify(GetParam()) && !s::platform::hasChangeReportPrivileges())
            GTEST_SKIP() << "fanotify needs CAP_SYS_ADMIN and CAP_DAC_READ_SEARCH; run the tests as root to cover it";
        ASSERT_FALSE(m_dir.path().empty());
        m_sources = std::make_unique<s::platform::SystemChangeSources>(GetParam().options);
        m_watcher.setChangeSourceFactory(m_sources.get());
    }

    fs::path path(const std::string& relative) const { return m_dir.path() / relative; }
    std::string full(const std::string& relative) const { return path(relative).string(); }

    void startWatch()
    {
        ASSERT_EQ(m_watcher.addWatch(m_dir.string(), m_handler.get()), 0);
        ASSERT_EQ(m_watcher.getWatchBackend(m_dir.string()), GetParam().expected);
        ASSERT_TRUE(m_handler->waitFor(Call{"started", m_dir.string()}));
    }

    // Returns once changes in `relative` are reported: the first scan of a tree runs after
    // addWatch has returned.
    void settle(const std::string& relative = {})
    {
        for (int i = 0; i < 100; ++i) {
            const fs::path probe = m_dir.path() / relative / ("probe-" + std::to_string(m_probes++));
            touch(probe);
            if (m_handler->waitFor(Call{"added", probe.string()}, 200ms)) {
                m_handler->clear();
                return;
            }
        }
        FAIL() << "changes in '" << relative << "' were never reported";
    }

    // The calls before a sentinel file made now, with paths relative to the watched directory
    // and repeated modifications of one name shown once.
    std::vector<Call> callsUntilSentinel()
    {
        const fs::path sentinel = path("sentinel-" + std::to_string(m_probes++));
        touch(sentinel);
        EXPECT_TRUE(m_handler->waitFor(Call{"added", sentinel.string()}));
        std::vector<Call> result;
        for (Call call : m_handler->calls()) {
            if (call.kind == "added" && call.path == sentinel.string())
                break;
            call.path = relative(call.path);
            call.newPath = relative(call.newPath);
            call.thread = 0;
            if (call.kind == "modified" && !result.empty() && result.back() == call)
                continue;
            result.push_back(call);
        }
        m_handler->clear();
        return result;
    }

    // Runs each case on the watch, holding the worker while the case acts.
    void runHeld(const std::vector<HeldCase>& cases)
    {
        startWatch();
        settle();
        TempFolder scratch;
        for (const HeldCase& c : cases) {
            if (c.before) {
                c.before(m_dir.path(), m_elsewhere.path());
                // Reports of the set-up are left out, and new directories are watched by then.
                settle();
                callsUntilSentinel();
            }
            WorkerBlocker blocker(m_watcher, scratch.string());
            blocker.block();
            c.act(m_dir.path(), m_elsewhere.path());
            blocker.release();
            const auto other = c.otherwise.find(GetParam().name);
            EXPECT_THAT(callsUntilSentinel(), ElementsAreArray(other != c.otherwise.end() ? other->second : c.expected))
                << c.what;
        }
    }

    std::string relative(const std::string& full) const
    {
        const std::string prefix = m_dir.string() + "/";
        return full.rfind(prefix, 0) == 0 ? full.substr(prefix.size()) : full;
    }

    TempFolder m_dir;
    TempFolder m_elsewhere;
    std::unique_ptr<s::platform::SystemChangeSources> m_sources;
    HandlerRef<> m_handler;
    CDirectoryChangeWatcher m_watcher;
    int m_probes = 0;
};

Call added(const std::string& name)
{
    return {"added", name};
}
Call removed(const std::string& name)
{
    return {"removed", name};
}
Call modified(const std::string& name)
{
    return {"modified", name};
}
Call renamed(const std::string& from, const std::string& to)
{
    return {"renamed", from, to};
}

TEST_P(BackendTest, ReportsEveryActionInOrder)
{
    startWatch();
    settle();
    touch(path("a"));
    append(path("a"), "text");
    fs::rename(path("a"), path("b"));
    fs::permissions(path("b"), fs::perms::owner_read, fs::perm_options::replace);
    fs::remove(path("b"));
    fs::create_directory(path("d"));
    // Removed before it could be read, inotify would say that it could not look into it.
    ASSERT_TRUE(m_handler->waitFor(Call{"added", full("d")}));
    fs::remove(path("d"));
    EXPECT_THAT(callsUntilSentinel(), ElementsAreArray({added("a"), modified("a"), renamed("a", "b"), modified("b"),
                                                        removed("b"), added("d"), removed("d")}));
}

TEST_P(BackendTest, RenamePairSplitAcrossTwoBuffersIsOneRename)
{
    // Each read holds two of these records: the new name of the rename goes into the next one.
    const std::string oldName(100, 'o');
    const std::string newName(100, 'n');
    m_watcher.setBufferCapacity(256);
    TempFolder scratch;
    WorkerBlocker blocker(m_watcher, scratch.string());
    ASSERT_EQ(blocker.addResult(), 0);
    startWatch();
    settle();
    blocker.block();
    touch(path(oldName));
    fs::rename(path(oldName), path(newName));
    blocker.release();
    EXPECT_THAT(callsUntilSentinel(), ElementsAreArray({added(oldName), renamed(oldName, newName)}));
}

TEST_P(BackendTest, FilesMadeRightAfterTheirDirectoryAreReportedOnce)
{
    startWatch();
    settle();
    TempFolder scratch;
    // Free, the worker may see a directory before or after the files in it are made; held, it
    // sees them all made before it reads the directory's creation.
    for (const std::string round : {"free-", "held-"}) {
        std::optional<WorkerBlocker> blocker;
        if (round == "held-") {
            blocker.emplace(m_watcher, scratch.string());
            blocker->block();
        }
        std::vector<Call> expected{added(round + "sub")};
        fs::create_directory(path(round + "sub"));
        for (int i = 0; i < 50; ++i) {
            touch(path(round + "sub/f" + std::to_string(i)));
            expected.push_back(added(round + "sub/f" + std::to_string(i)));
        }
        fs::create_directories(path(round + "x/y/z"));
        touch(path(round + "x/y/z/deep"));
        for (const char* name : {"x", "x/y", "x/y/z", "x/y/z/deep"})
            expected.push_back(added(round + name));
        if (blocker)
            blocker->release();
        // Scans and events may interleave; each name must come exactly once.
        EXPECT_THAT(callsUntilSentinel(), UnorderedElementsAreArray(expected)) << round;
    }
}



// The entry kind each addition, and each rename by its new name, came with.
std::map<std::string, std::string> entryKindsOf(const std::vector<Call>& calls)
{
    std::map<std::string, std::string> kinds;
    for (const Call& call : calls) {
        if (call.kind == "added")
            kinds[call.path] = entryKindName(call.entry);
        else if (call.kind == "renamed")
            kinds[call.newPath] = entryKindName(call.entry);
    }
    return kinds;
}

TEST_P(BackendTest, AdditionsAndRenamesSayWhetherTheEntryIsADirectory)
{
    fs::create_directory(m_elsewhere.path() / "outside");
    startWatch();
    settle();
    {
        // Held, inotify reads "d" only after what is in it was made: those are found by its scan.
        TempFolder scratch;
        WorkerBlocker blocker(m_watcher, scratch.string());
        blocker.block();
        fs::create_directory(path("d"));
        fs::create_directory(path("d/inner"));
        touch(path("d/file"));
        touch(path("f"));
        // A link to a directory is no directory, as lstat tells.
        fs::create_directory_symlink(path("d"), path("link"));
        blocker.release();
        const std::map<std::string, std::string> expected{{"d", "directory"},
                                                          {"d/inner", "directory"},
                                                          {"d/file", "not a directory"},
                                                          {"f", "not a directory"},
                                                          {"link", "not a directory"}};
        EXPECT_EQ(entryKindsOf(callsUntilSentinel()), expected);
    }
    fs::rename(path("d"), path("e"));
    fs::rename(path("f"), path("g"));
    fs::rename(m_elsewhere.path() / "outside", path("moved-in"));
    const std::map<std::string, std::string> expected{
        {"e", "directory"}, {"g", "not a directory"}, {"moved-in", "directory"}};
    EXPECT_EQ(entryKindsOf(callsUntilSentinel()), expected);
}

TEST_P(BackendTest, ChangesAfterNestedDirectoryRenamesCarryTheNewPaths)
{
    // One tree existed before the watch, one is made while watched.
    fs::create_directories(path("old/b/c"));
    touch(path("old/b/c/f"));
    startWatch();
    settle("old/b/c");
    fs::create_directories(path("new/b/c"));
    touch(path("new/b/c/f"));
    callsUntilSentinel();

    for (const std::string top : {"old", "new"}) {
        fs::rename(path(top), path(top + "2"));
        fs::rename(path(top + "2/b"), path(top + "2/y"));
        fs::rename(path(top + "2/y/c"), path(top + "2/y/z"));
        touch(path(top + "2/y/z/g"));
        append(path(top + "2/y/z/f"), "more");
        EXPECT_THAT(callsUntilSentinel(),
                    ElementsAreArray({renamed(top, top + "2"), renamed(top + "2/b", top + "2/y"),
                                      renamed(top + "2/y/c", top + "2/y/z"), added(top + "2/y/z/g"),
                                      modified(top + "2/y/z/f")}))
            << top;
    }
}

TEST_P(BackendTest, DirectoryDeletedWhileWatchedReportsItsContents)
{
    fs::create_directories(path("tree/sub"));
    touch(path("tree/one"));
    touch(path("tree/sub/two"));
    startWatch();
    settle("tree/sub");
    // Held still, the worker reads the events only after the directories are gone.
    TempFolder scratch;
    WorkerBlocker blocker(m_watcher, scratch.string());
    blocker.block();
    fs::remove_all(path("tree"));
    blocker.release();
    const std::vector<Call> calls = callsUntilSentinel();
    if (std::string(GetParam().name) == "fanotify_without_targets") {
        // Without the handle of a removed entry, events of directories already gone when they
        // are read cannot be placed; the removal of the top of the tree always can.
        EXPECT_THAT(calls, testing::Contains(removed("tree")));
        return;
    }
    const std::set<std::string> removedNames = [&] {
        std::set<std::string> names;
        for (const Call& call : calls)
            if (call.kind == "removed" && call.path.find("probe-") == std::string::npos)
                names.insert(call.path);
        return names;
    }();
    EXPECT_EQ(removedNames, (std::set<std::string>{"tree", "tree/one", "tree/sub", "tree/sub/two"}));
    // A directory's removal comes after the removals of what was in it.
    const auto position = [&](const std::string& name) {
        return std::find(calls.begin(), calls.end(), removed(name)) - calls.begin();
    };
    EXPECT_LT(position("tree/sub/two"), position("tree/sub"));
    EXPECT_LT(position("tree/sub"), position("tree"));
}

TEST_P(BackendTest, FileGoneBeforeItWasReadIsAddedThenRemoved)
{
    startWatch();
    settle();
    TempFolder scratch;
    WorkerBlocker blocker(m_watcher, scratch.string());
    blocker.block();
    touch(path("brief"));
    append(path("brief"), "x");
    fs::remove(path("brief"));
    blocker.release();
    EXPECT_THAT(callsUntilSentinel(), ElementsAreArray({added("brief"), modified("brief"), removed("brief")}));
}

TEST_P(BackendTest, DirectoryMadeAndRemovedBeforeItWasReadGivesWhatWasMadeInside)
{
    // One thread: fanotify merges the directory's creation and removal into one event that
    // stands before the events of what was made inside.
    runHeld({{"made, filled, emptied, removed",
              {},
              [](const fs::path& top, const fs::path&) {
                  fs::create_directory(top / "d");
                  touch(top / "d/f");
                  fs::remove(top / "d/f");
                  fs::remove(top / "d");
              },
              {added("d"), added("d/f"), removed("d/f"), removed("d")},
              // inotify cannot look into a directory gone before its creation was read, and says
              // so; nor can fanotify place events inside it without the handle of the removed entry.
              {{"inotify", {added("d"), removed("d"), Call{"read-error", "d", {}, s::platform::kErrorDeletePending}}},
               {"fanotify_without_targets", {added("d"), removed("d")}}}},
             {"made, removed, made again",
              {},
              [](const fs::path& top, const fs::path&) {
                  fs::create_directory(top / "e");
                  fs::remove(top / "e");
                  fs::create_directory(top / "e");
                  touch(top / "e/g");
              },
              {added("e"), removed("e"), added("e"), added("e/g")},
              // inotify says that it could not look into the first one; without target handles
              // the kernel merges both creations and the removal into one event.
              {{"inotify",
                {added("e"), removed("e"), Call{"read-error", "e", {}, s::platform::kErrorDeletePending}, added("e"),
                 added("e/g")}},
               {"fanotify_without_targets", {added("e"), removed("e"), added("e/g")}}}}});
}

TEST_P(BackendTest, DirectoryMadeFilledAndRenamedBeforeItWasReadGivesItsContents)
{
    runHeld({{"made, filled, renamed",
              {},
              [](const fs::path& top, const fs::path&) {
                  fs::create_directory(top / "d");
                  touch(top / "d/f");
                  fs::rename(top / "d", top / "e");
              },
              {added("d"), added("d/f"), renamed("d", "e")},
              // inotify reads the directory only under its new name, after the rename; without
              // target handles fanotify names the directory of an event by its path now.
              {{"inotify", {added("d"), renamed("d", "e"), added("e/f")}},
               {"fanotify_without_targets", {added("d"), added("e/f"), renamed("d", "e")}}}}});
}

// Files with names long enough that their creations fill more than one read of the kernel's
// queue takes: what follows them is still queued when what precedes them is read.
constexpr int kLongRun = 2000;

std::string longRunName(char run, int i)
{
    return std::string(1, run) + std::to_string(i) + "-" + std::string(190, 'x');
}

void makeLongRun(const fs::path& top, char run)
{
    for (int i = 0; i < kLongRun; ++i)
        touch(top / longRunName(run, i));
}

// The calls with the additions of a long run, when they come whole and in order, shown as the one
// call "added <run>".
std::vector<Call> withLongRunShort(const std::vector<Call>& calls, char run)
{
    std::vector<Call> result;
    int next = 0;
    for (const Call& call : calls) {
        if (call.kind == "added" && next < kLongRun && call.path == longRunName(run, next)) {
            if (next++ == 0)
                result.push_back(added("<" + std::string(1, run) + ">"));
            continue;
        }
        result.push_back(call);
    }
    if (next != kLongRun)
        result.push_back(Call{"long run cut at", std::to_string(next)});
    return result;
}

TEST_P(BackendTest, DirectoriesRenamedFarBehindTheirCreationGiveTheirContentsUnderTheNewPath)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& top)> before;
        std::function<void(const fs::path& top)> act;
        std::vector<Call> expected;
        std::map<std::string, std::vector<Call>> otherwise;
    };
    const Case cases[] = {
        {"made, filled, renamed behind a long queue, its name made again",
         {},
         [](const fs::path& top) {
             // When the first d is read, its name holds the second one.
             fs::create_directory(top / "d");
             touch(top / "d/a");
             makeLongRun(top, 'a');
             fs::rename(top / "d", top / "r");
             fs::create_directory(top / "d");
             touch(top / "d/b");
         },
         {added("d"), added("d/a"), added("<a>"), renamed("d", "r"), added("d"), added("d/b")},
         // inotify reads the first directory only under its new name.
         {{"inotify", {added("d"), added("<a>"), renamed("d", "r"), added("r/a"), added("d"), added("d/b")}},
          // Without target handles the kernel merges both creations of d into one event, and the
          // directory of an event is named by its path now.
          {"fanotify_without_targets", {added("d"), added("r/a"), added("<a>"), renamed("d", "r"), added("d/b")}}}},
        {"made in a directory renamed behind a long queue",
         [](const fs::path& top) { fs::create_directory(top / "p"); },
         [](const fs::path& top) {
             // When s is read, the path p/s leads nowhere.
             fs::create_directory(top / "p/s");
             touch(top / "p/s/g");
             makeLongRun(top, 'b');
             fs::rename(top / "p", top / "q");
         },
         {added("p/s"), added("p/s/g"), added("<b>"), renamed("p", "q")},
         {{"inotify", {added("p/s"), added("<b>"), renamed("p", "q"), added("q/s/g")}},
          {"fanotify_without_targets", {added("q/s"), added("q/s/g"), added("<b>"), renamed("p", "q")}}}},
    };
    startWatch();
    settle();
    TempFolder scratch;
    char run = 'a';
    for (const Case& c : cases) {
        if (c.before) {
            c.before(m_dir.path());
            settle();
            callsUntilSentinel();
        }
        WorkerBlocker blocker(m_watcher, scratch.string());
        blocker.block();
        c.act(m_dir.path());
        blocker.release();
        const auto other = c.otherwise.find(GetParam().name);
        const std::vector<Call>& expected = other != c.otherwise.end() ? other->second : c.expected;
        // A directory whose path did not lead to it is read once the events are handled, which
        // may be after the sentinel's creation was read.
        const Call& last = expected.back();
        m_handler->waitFor(Call{last.kind, full(last.path), last.newPath.empty() ? "" : full(last.newPath)});
        EXPECT_THAT(withLongRunShort(callsUntilSentinel(), run++), ElementsAreArray(expected)) << c.what;
    }
}

TEST_P(BackendTest, AFileWrittenBeforeItsNewDirectoryWasWatchedIsReportedWritten)
{
    runHeld({{"made and written at once",
              {},
              [](const fs::path& top, const fs::path&) {
                  fs::create_directory(top / "d");
                  s::testing::writeWhole((top / "d/f").string(), "data");
              },
              {added("d"), added("d/f"), modified("d/f")},
              {}}});
}

TEST_P(BackendTest, NamesMovedOutOfTheTreeAreRemovedInOrder)
{
    runHeld({{"a file moved out and its name made again",
              [](const fs::path& top, const fs::path&) { touch(top / "a"); },
              [](const fs::path& top, const fs::path& elsewhere) {
                  fs::rename(top / "a", elsewhere / "a");
                  touch(top / "a");
              },
              {removed("a"), added("a")},
              {}},
             {"a file moved out of a directory that is removed then",
              [](const fs::path& top, const fs::path&) {
                  fs::create_directory(top / "b");
                  touch(top / "b/f");
              },
              [](const fs::path& top, const fs::path& elsewhere) {
                  fs::rename(top / "b/f", elsewhere / "f");
                  fs::remove(top / "b");
              },
              {removed("b/f"), removed("b")},
              {}},
             {"a directory moved out and changed there",
              [](const fs::path& top, const fs::path&) { fs::create_directory(top / "c"); },
              [](const fs::path& top, const fs::path& elsewhere) {
                  fs::rename(top / "c", elsewhere / "c");
                  touch(elsewhere / "c/x");
              },
              {removed("c")},
              {}},
             {"a directory moved out and back in under another name",
              [](const fs::path& top, const fs::path&) {
                  fs::create_directories(top / "dd/sub");
                  fs::create_directory(top / "in");
              },
              [](const fs::path& top, const fs::path& elsewhere) {
                  fs::rename(top / "dd", elsewhere / "dd");
                  fs::rename(elsewhere / "dd", top / "in/dd2");
                  // Made before the worker read any of it: only a watch kept all along sees it.
                  touch(top / "in/dd2/sub/x");
              },
              {removed("dd"), added("in/dd2"), added("in/dd2/sub/x")},
              {}}});
}

// Removes a directory tree below parent, however deep, one name at a time.
void removeTree(int parent, const std::string& name)
{
    const int directory = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory >= 0) {
        std::vector<std::pair<std::string, bool>> entries;
        if (DIR* listing = ::fdopendir(::dup(directory))) {
            while (const dirent* entry = ::readdir(listing)) {
                const std::string entryName(entry->d_name);
                if (entryName != "." && entryName != "..")
                    entries.emplace_back(entryName, entry->d_type == DT_DIR);
            }
            ::closedir(listing);
        }
        for (const auto& [entryName, isDirectory] : entries) {
            if (isDirectory)
                removeTree(directory, entryName);
            else
                ::unlinkat(directory, entryName.c_str(), 0);
        }
        ::close(directory);
    }
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

TEST_P(BackendTest, DirectoriesDeeperThanAKernelPathAreWatched)
{
    // Made before the watch, so that the backend has to find their paths itself.
    const std::string component(200, 'd');
    std::string deep;
    int directory = ::open(m_dir.string().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    while (full(deep).size() <= PATH_MAX + 200) {
        ASSERT_EQ(::mkdirat(directory, component.c_str(), 0755), 0);
        const int next = ::openat(directory, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(directory);
        directory = next;
        ASSERT_GE(directory, 0);
        deep += (deep.empty() ? "" : "/") + component;
    }
    startWatch();
    settle();
    bool reported = false;
    for (int i = 0; i < 100 && !reported; ++i) {
        const std::string name = "probe" + std::to_string(i);
        ::close(::openat(directory, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        reported = m_handler->waitFor(added(full(deep + "/" + name)), 200ms);
    }
    ::close(directory);
    EXPECT_TRUE(reported);
    m_watcher.removeAllWatches();
    const int top = ::open(m_dir.string().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removeTree(top, component);
    ::close(top);
}

TEST_P(BackendTest, WatchesComeAndGoWithTheirNoticesOnOneNotificationThread)
{
    ASSERT_EQ(CDelayedNotificationThread::getCarrierCount(), 0);
    HandlerRef<> other;
    startWatch();
    ASSERT_EQ(m_watcher.addWatch(m_elsewhere.string(), other.get()), 0);
    settle();
    touch(m_elsewhere.path() / "there");
    ASSERT_TRUE(other->waitFor(Call{"added", (m_elsewhere.path() / "there").string()}));
    EXPECT_EQ(CDelayedNotificationThread::getCarrierCount(), 2);
    const unsigned thread = CDelayedNotificationThread::getThreadId();
    EXPECT_NE(thread, 0U);
    for (const Call& call : other->calls())
        EXPECT_EQ(call.thread, thread) << call;

    // Removing returns only once the client has had the stop notice.
    std::atomic<bool> delivered{false};
    m_handler->stopHook = [&delivered](const std::string&) {
        std::this_thread::sleep_for(100ms);
        delivered = true;
    };
    EXPECT_TRUE(m_watcher.removeWatch(m_dir.string()));
    EXPECT_TRUE(delivered);
    m_handler->stopHook = nullptr;
    touch(m_elsewhere.path() / "still");
    EXPECT_TRUE(other->waitFor(Call{"added", (m_elsewhere.path() / "still").string()}));

    // Added again, the watch reports again.
    m_handler->clear();
    startWatch();
    settle();

    // The notification thread ends with the last watch and comes back with the next.
    EXPECT_TRUE(m_watcher.removeAllWatches());
    EXPECT_EQ(CDelayedNotificationThread::getCarrierCount(), 0);
    EXPECT_EQ(CDelayedNotificationThread::getThreadId(), 0U);
    m_handler->clear();
    startWatch();
    settle();
    EXPECT_NE(CDelayedNotificationThread::getThreadId(), 0U);
}

TEST_P(BackendTest, MovesIntoAndOutOfTheTree)
{
    fs::create_directories(m_elsewhere.path() / "dir/inner");
    touch(m_elsewhere.path() / "file");
    startWatch();
    settle();
    fs::rename(m_elsewhere.path() / "file", path("file"));
    fs::rename(m_elsewhere.path() / "dir", path("dir"));
    EXPECT_THAT(callsUntilSentinel(), ElementsAreArray({added("file"), added("dir")}));
    // A directory moved in is watched like the rest of the tree.
    settle("dir/inner");
    touch(path("dir/inner/new"));
    EXPECT_THAT(callsUntilSentinel(), ElementsAreArray({added("dir/inner/new")}));
    fs::rename(path("file"), m_elsewhere.path() / "file");
    EXPECT_TRUE(m_handler->waitFor(Call{"removed", full("file")}));
    EXPECT_THAT(callsUntilSentinel(), ElementsAreArray({removed("file")}));
}

TEST_P(BackendTest, MovesAcrossTheTreesEdgeKeepTheirPlaceAmongLaterChanges)
{
    // A name moved out is a removal, one moved in an addition (the other side lies outside what is
    // watched), each where the move happened among the changes: read at once, and read together
    // with what came after it.
    const std::vector<HeldCase> cases = {
        {"a file moved out, then a file made",
         [](const fs::path& top, const fs::path&) { touch(top / "out"); },
         [](const fs::path& top, const fs::path& elsewhere) {
             fs::rename(top / "out", elsewhere / "out");
             touch(top / "after");
         },
         {removed("out"), added("after")},
         {}},
        {"a directory moved out, then a file made",
         [](const fs::path& top, const fs::path&) { fs::create_directories(top / "dir/inner"); },
         [](const fs::path& top, const fs::path& elsewhere) {
             fs::rename(top / "dir", elsewhere / "dir");
             touch(top / "after");
         },
         {removed("dir"), added("after")},
         {}},
        {"files moved out and in by turns",
         [](const fs::path& top, const fs::path& elsewhere) {
             touch(top / "one");
             touch(top / "two");
             touch(elsewhere / "three");
         },
         [](const fs::path& top, const fs::path& elsewhere) {
             fs::rename(top / "one", elsewhere / "one");
             fs::rename(elsewhere / "three", top / "three");
             fs::rename(top / "two", elsewhere / "two");
             append(top / "three", "x");
         },
         {removed("one"), added("three"), removed("two"), modified("three")},
         // Without rename events the kernel merges the write of three into the event of its
         // arrival, which stands before the move of two.
         {{"fanotify_moves", {removed("one"), added("three"), modified("three"), removed("two")}}}},
    };
    startWatch();
    settle();
    for (const HeldCase& c : cases) {
        for (const bool held : {false, true}) {
            fs::remove_all(m_elsewhere.path());
            fs::create_directory(m_elsewhere.path());
            c.before(m_dir.path(), m_elsewhere.path());
            settle();
            callsUntilSentinel();
            TempFolder scratch;
            std::optional<WorkerBlocker> blocker;
            if (held) {
                blocker.emplace(m_watcher, scratch.string());
                blocker->block();
            }
            c.act(m_dir.path(), m_elsewhere.path());
            if (blocker)
                blocker->release();
            const auto other = c.otherwise.find(GetParam().name);
            EXPECT_THAT(callsUntilSentinel(), ElementsAreArray(other != c.otherwise.end() ? other->second : c.expected))
                << c.what << (held ? ", read together" : "");
            for (const char* name : {"after", "three"})
                fs::remove(path(name));
            callsUntilSentinel();
        }
    }
}

TEST_P(BackendTest, AwkwardNamesArriveByteForByteAndWhole)
{
    startWatch();
    settle();
    const std::string newline = "line\nbreak";
    const std::string invalid = "bad\xff\xfe-utf8";
    const std::string longest(255, 'L');
    touch(path(newline));
    touch(path(invalid));
    touch(path(longest));
    EXPECT_THAT(callsUntilSentinel(), ElementsAreArray({added(newline), added(invalid), added(longest)}));

    // A file whose full path is about 4000 bytes long, in directories of 200-byte names.
    std::string deep;
    while (full(deep).size() < 3700)
        deep += (deep.empty() ? "" : "/") + std::string(200, 'd');
    fs::create_directories(path(deep));
    settle(deep);
    const std::string file = deep + "/" + std::string(4000 - full(deep).size() - 1, 'f');
    touch(path(file));
    ASSERT_EQ(full(file).size(), 4000U);
    EXPECT_THAT(callsUntilSentinel(), ElementsAreArray({added(file)}));
}

// Where the watched path leads no more (or not yet) and then leads to a directory again: the
// directory is reported as added, and what is made in it then is reported too.
struct ComingBackCase {
    const char* what;
    // Made before the watch starts; the watched path is parent/ancestor/watched.
    bool existsAtStart;
    std::function<void(const fs::path& parent)> away;
    std::function<void(const fs::path& parent)> back;
    // Back by a move: what came with it is not new, and inotify can see what is made in it only
    // once it is watched again, which its addition tells.
    bool moved = false;
};

const ComingBackCase kComingBack[] = {
    {"removed and made again", true, [](const fs::path& parent) { fs::remove_all(parent / "ancestor/watched"); },
     [](const fs::path& parent) { fs::create_directory(parent / "ancestor/watched"); }},
    {"renamed away and back", true,
     [](const fs::path& parent) { fs::rename(parent / "ancestor/watched", parent / "ancestor/moved"); },
     [](const fs::path& parent) { fs::rename(parent / "ancestor/moved", parent / "ancestor/watched"); }, true},
    {"ancestor renamed away and back", true,
     [](const fs::path& parent) { fs::rename(parent / "ancestor", parent / "moved"); },
     [](const fs::path& parent) { fs::rename(parent / "moved", parent / "ancestor"); }, true},
    {"ancestor removed and both made again", true, [](const fs::path& parent) { fs::remove_all(parent / "ancestor"); },
     [](const fs::path& parent) { fs::create_directories(parent / "ancestor/watched"); }},
    {"not there at start, its ancestor neither", false, nullptr,
     [](const fs::path& parent) { fs::create_directories(parent / "ancestor/watched"); }},
};

TEST_P(BackendTest, WatchedDirectoryThatGoesOrIsNotThereYetIsWatchedFromWhenItIsBack)
{
    for (const ComingBackCase& c : kComingBack) {
        TempFolder parent;
        const fs::path watched = parent.path() / "ancestor/watched";
        if (c.existsAtStart)
            fs::create_directories(watched);
        HandlerRef<> handler;
        ASSERT_EQ(m_watcher.addWatch(watched.string(), handler.get(), CDirectoryChangeWatcher::Missing::WaitForIt), 0)
            << c.what;
        ASSERT_TRUE(handler->waitFor(Call{"started", watched.string()}));
        if (c.existsAtStart) {
            // Wait until the watch reports.
            for (int i = 0; i < 100 && !handler->waitFor([](const Call& call) { return call.kind == "added"; }, 100ms);
                 ++i)
                touch(watched / ("probe" + std::to_string(i)));
            c.away(parent.path());
            EXPECT_TRUE(handler->waitFor(Call{"read-error", watched.string(), {}, s::platform::kErrorPathNotFound}))
                << c.what;
            EXPECT_TRUE(handler->waitFor(Call{"removed", watched.string()})) << c.what;
            EXPECT_TRUE(m_watcher.hasWatch(watched.string()));
        }
        handler->clear();
        c.back(parent.path());
        if (c.moved) {
            EXPECT_TRUE(handler->waitFor(Call{"added", watched.string()})) << c.what;
        }
        touch(watched / "after.txt");
        fs::create_directory(watched / "sub");
        touch(watched / "sub/deeper.txt");
        EXPECT_TRUE(handler->waitFor(Call{"added", (watched / "sub/deeper.txt").string()})) << c.what;
        const std::vector<Call> calls = handler->calls();
        const auto at = [&](const std::string& kind, const fs::path& path) {
            return std::find(calls.begin(), calls.end(), Call{kind, path.string()}) - calls.begin();
        };
        const auto count = static_cast<std::ptrdiff_t>(calls.size());
        EXPECT_LT(at("added", watched), at("added", watched / "after.txt")) << c.what << ": the directory comes first";
        EXPECT_LT(at("added", watched / "after.txt"), count) << c.what;
        EXPECT_LT(at("added", watched / "sub"), count) << c.what;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), Call{"added", (watched / "after.txt").string()}), 1) << c.what;
        EXPECT_TRUE(m_watcher.removeWatch(watched.string()));
        EXPECT_TRUE(handler->waitFor(Call{"stopped", watched.string()}));
    }
}

// Without being asked to wait, a directory that is not there is refused, as before.
TEST_P(BackendTest, MissingDirectoryIsRefusedUnlessTheWatchMayWaitForIt)
{
    TempFolder parent;
    HandlerRef<> handler;
    EXPECT_EQ(m_watcher.addWatch((parent.path() / "missing").string(), handler.get()), s::platform::kErrorBadPathName);
    touch(parent.path() / "file");
    // What is no directory cannot become one by waiting, nor can a path below a file.
    for (const char* name : {"file", "file/below"})
        EXPECT_EQ(m_watcher.addWatch((parent.path() / name).string(), handler.get(),
                                     CDirectoryChangeWatcher::Missing::WaitForIt),
                  s::platform::kErrorBadPathName)
            << name;
}

// Changes made while the worker is held still overflow the kernel's queue (16384 events unless
// the system was set otherwise): the loss is reported and counted, the watch goes on, and a
// directory made while events were dropped is found by a new look at the tree.
TEST(OverflowTest, LostChangesAreReportedCountedAndTheWatchGoesOn)
{
    ChangeSourceOptions limited = fanotifyWith(true, true, false);
    for (const ChangeSourceOptions& options : {inotifyOnly(), limited}) {
        const bool fanotify = options.backend == ChangeBackend::Automatic;
        if (fanotify && !s::platform::hasChangeReportPrivileges())
            GTEST_SKIP() << "fanotify needs CAP_SYS_ADMIN and CAP_DAC_READ_SEARCH";
        TempFolder dir;
        TempFolder scratch;
        s::platform::SystemChangeSources sources(options);
        HandlerRef<> handler;
        CDirectoryChangeWatcher watcher;
        watcher.setChangeSourceFactory(&sources);
        WorkerBlocker blocker(watcher, scratch.string());
        ASSERT_EQ(watcher.addWatch(dir.string(), handler.get()), 0);
        ASSERT_EQ(watcher.getWatchBackend(dir.string()), fanotify ? "fanotify" : "inotify");
        fs::create_directory(dir.path() / "many");
        ASSERT_TRUE(handler->waitFor(Call{"added", (dir.path() / "many").string()}));
        blocker.block();
        for (int i = 0; i < 17000; ++i)
            touch(dir.path() / "many" / std::to_string(i));
        fs::create_directory(dir.path() / "late");
        touch(dir.path() / "late/inside");
        blocker.release();
        const char* backend = fanotify ? "fanotify" : "inotify";
        EXPECT_TRUE(handler->waitFor(Call{"read-error", dir.string(), {}, s::platform::kErrorChangesLost})) << backend;
        EXPECT_GE(watcher.getLostCount(), 1U) << backend;
        // inotify looks at the tree again and reports what it finds unwatched as added.
        if (!fanotify) {
            EXPECT_TRUE(handler->waitFor(Call{"added", (dir.path() / "late/inside").string()}));
        }
        // Whatever was dropped, the watch still reports, in the directory made meanwhile too.
        for (int i = 0; i < 100; ++i) {
            const fs::path probe = dir.path() / "late" / ("after" + std::to_string(i));
            touch(probe);
            if (handler->waitFor(Call{"added", probe.string()}, 200ms))
                break;
        }
        EXPECT_TRUE(handler->waitFor([&](const Call& c) { return c.path.find("/late/after") != std::string::npos; }))
            << backend;
    }
}

// The inotify watch limit, lowered for a user namespace of the test's own (the machine's
// setting is never touched). Directories it leaves unwatched are counted and reported apart from
// overflows; a watch freed, and the limit raised, let them be watched again, and what was made in
// them meanwhile is reported then. The checks run in a child process, since only a
// single-threaded process can enter a new user namespace; its exit status tells the parent which
// failed.
TEST(WatchLimitTest, BlindDirectoriesAreCountedApartAndWatchedWhenWatchesAreFreedOrTheLimitRises)
{
    TempFolder dir;
    enum Outcome {
        kPassed = 0,
        kNoNamespace = 10,
        kNotWatched,
        kBlindNotReported,
        kOverflowCounted,
        kNotWatchedAfterAFreedWatch,
        kNotWatchedAfterTheLimitRose,
        kMadeWhileBlindNotReported,
        kNotWatchedAtLast,
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The watched directory, its ancestors and two directories more fit.
        int depth = 0;
        for (const char c : dir.string())
            depth += c == '/' ? 1 : 0;
        const auto setLimit = [](int limit) {
            return static_cast<bool>(std::ofstream("/proc/sys/user/max_inotify_watches") << limit);
        };
        if (::unshare(CLONE_NEWUSER) != 0 || !setLimit(depth + 2))
            ::_exit(kNoNamespace);
        const auto run = [&]() -> Outcome {
            s::platform::SystemChangeSources sources(inotifyOnly());
            HandlerRef<> handler;
            CDirectoryChangeWatcher watcher;
            watcher.setChangeSourceFactory(&sources);
            if (watcher.addWatch(dir.string(), handler.get()) != 0)
                return kNotWatched;
            const auto blindNow = [&](std::uint64_t count) {
                return handler->waitFor([&](const Call& c) {
                    return c.kind == "read-error" && c.error == s::platform::kErrorWatchLimit &&
                           watcher.getLossCounts().blindDirectories == count;
                });
            };
            // Made one after the other while watched: the first two take the watches left.
            for (const char* name : {"first", "second", "blind0", "blind1", "blind2", "blind3"}) {
                fs::create_directory(dir.path() / name);
                if (!handler->waitFor(Call{"added", (dir.path() / name).string()}))
                    return kNotWatched;
            }
            if (!blindNow(4))
                return kBlindNotReported;
            if (watcher.getLossCounts().overflows != 0 || watcher.getLostCount() != 0)
                return kOverflowCounted;
            // Removing a watched directory frees its watch for one of the others.
            fs::remove(dir.path() / "first");
            if (!blindNow(3))
                return kNotWatchedAfterAFreedWatch;
            for (int i = 0; i < 4; ++i)
                touch(dir.path() / ("blind" + std::to_string(i)) / "made-while-blind");
            if (!setLimit(depth + 20) || !blindNow(0))
                return kNotWatchedAfterTheLimitRose;
            for (int i = 0; i < 4; ++i) {
                const fs::path made = dir.path() / ("blind" + std::to_string(i)) / "made-while-blind";
                if (!handler->waitFor(Call{"added", made.string()}))
                    return kMadeWhileBlindNotReported;
            }
            for (int i = 0; i < 4; ++i) {
                const fs::path after = dir.path() / ("blind" + std::to_string(i)) / "after";
                touch(after);
                if (!handler->waitFor(Call{"added", after.string()}))
                    return kNotWatchedAtLast;
            }
            return watcher.getLossCounts().mostBlindDirectories == 4 ? kPassed : kBlindNotReported;
        };
        ::_exit(run());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == kNoNamespace)
        GTEST_SKIP() << "a user namespace with its own inotify limit cannot be made here";
    EXPECT_EQ(WEXITSTATUS(status), kPassed)
        << "10 no namespace, 11 not watched, 12 blind directories not reported or counted, 13 counted as an "
           "overflow, 14 not watched after a watch was freed, 15 not watched after the limit rose, 16 what was "
           "made while blind not reported, 17 changes after not reported";
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, testing::ValuesIn(kBackends),
                         [](const testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });

}  // namespace
