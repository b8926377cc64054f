/*
 * Checks the exact text that LossNotices prints for each kind of lost change on a watched folder:
 * queue overflows, directories past the watch limit, directories gone before they were read,
 * changes dropped by the helper, and directories that cannot be read. Each step pushes notices
 * into the watcher through the test's sources and waits until the handler has seen them. It then
 * hands the watcher's loss counts for the folder to LossNotices::report and reads back only what
 * that call printed. A separate test checks the blind-directory line built by blindLine.
 */
#include "session/LossNotices.h"

#include "monitor/MonitorTestSupport.h"
#include "platform/ErrorCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace monitor_test;
using namespace s::platform;

// What the notices print, collected in memory.
class Collected {
public:
    // open_memstream gives a stream whose buffer it grows itself, and it stores the buffer's
    // address and length in m_text and m_size; the caller owns that buffer.
    Collected() : m_file(::open_memstream(&m_text, &m_size)) {}
    ~Collected()
    {
        // fclose must come before free, because closing is what stores the buffer's final address
        // in m_text.
        std::fclose(m_file);
        std::free(m_text);
    }
    std::FILE* file() const { return m_file; }
    // What was printed since the last call.
    std::string take()
    {
        // m_text and m_size are only current after a flush, so without it the latest prints could
        // be missing from the copy.
        std::fflush(m_file);
        std::string all(m_text, m_size);
        std::string fresh = all.substr(m_taken);
        // m_taken marks how much has already been handed out. If "ab" was printed, take returns
        // "ab" and sets m_taken to 2; after "c" is printed, the next take returns just "c".
        m_taken = all.size();
        return fresh;
    }

private:
    char* m_text = nullptr;
    std::size_t m_size = 0;
    std::size_t m_taken = 0;
    std::FILE* m_file;
};

TEST(LossNotices, EachLossIsToldWithItsTreeAndBlindDirectoriesOnce)
{
    TempFolder dir;
    FakeSources sources;
    CDirectoryChangeWatcher watcher;
    watcher.setChangeSourceFactory(&sources);
    HandlerRef<> handler;
    // addWatch returns 0 on success. Waiting for the "started" call makes sure the pushes below
    // reach a watch that is running.
    ASSERT_EQ(watcher.addWatch(dir.string(), handler.get()), 0);
    ASSERT_TRUE(handler->waitFor(Call{"started", dir.string()}));
    Collected out;
    s::file::session::LossNotices notices({dir.string()}, out.file());
    // Delivers the notices, waits until the handler has recorded one more call per notice, then
    // reports the watcher's losses, so each push is followed by exactly one report.
    const auto push = [&](std::vector<ChangeNotice> list) {
        FakeFill fill;
        fill.notices = std::move(list);
        const std::size_t before = handler->calls().size();
        sources.control(dir.string())->push(fill);
        ASSERT_TRUE(handler->waitForCount(before + fill.notices.size()));
        notices.report({s::file::session::lossesOf(watcher, dir.string(), 0)});
    };
    const std::string root = "ostrel: " + dir.string() + ": ";

    // A report made before any loss prints nothing.
    notices.report({s::file::session::lossesOf(watcher, dir.string(), 0)});
    EXPECT_EQ(out.take(), "");
    // This overflow notice and the one pushed later differ only in their last field, and that
    // field chooses the wording: here the tree is read again, later the changes are simply lost.
    push({ChangeNotice{kErrorChangesLost, true, {}, 0, true}});
    EXPECT_EQ(out.take(), root +
                              "the kernel's queue of changes overflowed (1 so far); the tree is read again for what was "
                              "created or written meanwhile, but what was removed or renamed meanwhile cannot be told\n");
    push({ChangeNotice{kErrorWatchLimit, true, {}, 3, false}});
    const std::string blind = out.take();
    EXPECT_EQ(blind.rfind(root + "3 directories cannot be watched: the limit of inotify watches", 0), 0u) << blind;
    EXPECT_NE(blind.find("fs.inotify.max_user_watches"), std::string::npos) << blind;
    // Told once: more of them later are only counted.
    push({ChangeNotice{kErrorWatchLimit, true, {}, 5, false}});
    EXPECT_EQ(out.take(), "");
    // A watch-limit notice whose second field is false prints the all-watched-again line, and it
    // comes out before the line for the second notice of the same push.
    push({ChangeNotice{kErrorWatchLimit, false, {}, 0, false}, ChangeNotice{kErrorDeletePending, true, "d", 1, false}});
    EXPECT_EQ(out.take(), root + "every directory is watched again\n" + root +
                              "1 directory went before it could be read (1 so far); what was made in it is not known\n");
    push({ChangeNotice{kErrorChangesLost, true, {}, 0, false}});
    EXPECT_EQ(out.take(), root + "the kernel's queue of changes overflowed (2 so far); the changes made meanwhile are "
                                 "lost\n");
    EXPECT_EQ(watcher.getLossCounts().mostBlindDirectories, 5u);
    // The helper serving the watch dropped what this process did not read in time.
    push({ChangeNotice{kErrorChangesDropped, true, {}, 1200, false}});
    push({ChangeNotice{kErrorChangesDropped, true, {}, 34, false}});
    EXPECT_EQ(out.take(), root + "ostrel-watcher dropped 1200 changes this program did not read in time (1200 so far)\n" +
                              root + "ostrel-watcher dropped 34 changes this program did not read in time (1234 so far)\n");
    EXPECT_EQ(watcher.getLossCounts().droppedByHelper, 1234u);
    // Folders that cannot be read: the first ones named with the way to see them, once; more of
    // them later only counted, and one met again not at all.
    push({ChangeNotice{kErrorAccessDenied, false, "locked"}, ChangeNotice{kErrorAccessDenied, false, "b\nc"}});
    EXPECT_EQ(out.take(), root + "2 directories cannot be read by this user, so changes in them are not seen: " +
                              dir.string() + "/locked, " + dir.string() +
                              "/b\\nc. Members of the group ostrel see them through ostrel-watcher (sudo adduser "
                              "$USER ostrel, then log out and in).\n");
    push({ChangeNotice{kErrorAccessDenied, false, "locked"}});
    EXPECT_EQ(out.take(), "");
    push({ChangeNotice{kErrorAccessDenied, false, "third"}});
    EXPECT_EQ(out.take(), root + "1 more directory cannot be read by this user, so changes in it are not seen (3 so "
                                 "far)\n");
}

// The suggested limit is twice the current one (8192 gives 16384), and a count of 1 takes the
// singular wording even when the current limit is 0.
TEST(LossNotices, TheBlindLineNamesTheSettingAndALimitThatWouldDo)
{
    const std::string line = s::file::session::LossNotices::blindLine("/data", 813, 8192);
    EXPECT_NE(line.find("813 directories cannot be watched"), std::string::npos) << line;
    EXPECT_NE(line.find("(fs.inotify.max_user_watches = 8192)"), std::string::npos) << line;
    EXPECT_NE(line.find("'sudo sysctl fs.inotify.max_user_watches=16384'"), std::string::npos) << line;
    EXPECT_NE(s::file::session::LossNotices::blindLine("/data", 1, 0).find("1 directory cannot be watched"), std::string::npos);
}

}  // namespace
