// The program's side of the watcher helper against a fake helper that breaks the protocol in
// every way it can: nothing crashes, what came whole before the fault is delivered, and the
// watch goes on with inotify, saying why.
#include "MonitorTestSupport.h"

#include "platform/ChangeSource.h"
#include "platform/ErrorCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace monitor_test;
namespace fs = std::filesystem;
using Reason = s::platform::WatchNote::Reason;

// Sends every watch to the helper backend, starting the program at the path the
// OSTREL_FAKE_WATCHER macro gives.
s::platform::ChangeSourceOptions throughFake()
{
    s::platform::ChangeSourceOptions options;
    options.backend = s::platform::ChangeBackend::Helper;
    options.helperPath = OSTREL_FAKE_WATCHER;
    return options;
}

class HelperFallbackTest : public testing::Test {
protected:
    // Must come before any addWatch, so that each watch opens its source through the fake.
    void SetUp() override { m_watcher.setChangeSourceFactory(&m_sources); }

    // Watches a directory named after the fake's scenario.
    std::string watch(const std::string& scenario)
    {
        // The directory's last component is the scenario that the fake reads from the Watch frame.
        const std::string dir = (m_dir.path() / scenario).string();
        fs::create_directory(dir);
        EXPECT_EQ(m_watcher.addWatch(dir, m_handler.get()), 0) << scenario;
        // Even helpers that fail at once are expected to report the start with error 0, because
        // the watch itself goes on.
        EXPECT_TRUE(m_handler->waitFor(Call{"started", dir})) << scenario;
        return dir;
    }

    // The watch goes on with inotify: a file made now is reported.
    void expectInotifyReports(const std::string& dir)
    {
        EXPECT_EQ(m_watcher.getWatchBackend(dir), "inotify");
        // Makes a new probe each try, up to 50 tries of 200 ms each. A report of any one probe is
        // enough, so a file made before inotify took over does not fail the test.
        for (int i = 0; i < 50; ++i) {
            const std::string probe = dir + "/probe-" + std::to_string(i);
            std::ofstream(probe) << "x";
            if (m_handler->waitFor(Call{"added", probe}, 200ms))
                return;
        }
        ADD_FAILURE() << "inotify reported nothing in " << dir;
    }

    // m_watcher is declared last, so it is destroyed first, before the sources and the handler it
    // was given.
    s::testing::TempFolder m_dir;
    s::platform::SystemChangeSources m_sources{throughFake()};
    HandlerRef<> m_handler;
    CDirectoryChangeWatcher m_watcher;
};

TEST_F(HelperFallbackTest, AFaultWhileRunningDeliversWhatCameWholeThenSwitchesToInotify)
{
    struct Case {
        const char* scenario;
        Reason reason;
    };
    const Case cases[] = {
        {"garbage", Reason::HelperMalformed},         {"huge-length", Reason::HelperMalformed},
        {"broken-chain", Reason::HelperMalformed},    {"another-watch", Reason::HelperMalformed},
        {"notice-with-nul", Reason::HelperMalformed}, {"second-hello", Reason::HelperMalformed},
        {"ends", Reason::HelperEnded},                {"cut-short", Reason::HelperEnded},
        {"lying-process", Reason::HelperMalformed},
    };
    for (const Case& c : cases) {
        const std::string dir = watch(c.scenario);
        // "sound" came whole before every fault, so it must be delivered in each case.
        EXPECT_TRUE(m_handler->waitFor(Call{"added", dir + "/sound"})) << c.scenario;
        // Every fault, malformed or ended, reaches the handler as a read error carrying
        // kErrorProcessAborted.
        EXPECT_TRUE(m_handler->waitFor(Call{"read-error", dir, {}, s::platform::kErrorProcessAborted})) << c.scenario;
        const s::platform::WatchNote note = m_watcher.getWatchBackendNote(dir);
        EXPECT_EQ(note.reason, c.reason) << c.scenario;
        EXPECT_TRUE(note.fellBack) << c.scenario;
        // Exactly one switch per watch, from the helper to inotify.
        EXPECT_EQ(m_watcher.getLossCounts(dir).backendChanges, 1U) << c.scenario;
        expectInotifyReports(dir);
        // "never-whole" and "other" came only in broken, partial or foreign frames, so neither may
        // be delivered.
        for (const Call& call : m_handler->calls())
            EXPECT_TRUE(call.path != dir + "/never-whole" && call.path != dir + "/other") << c.scenario << ": " << call;
        EXPECT_TRUE(m_watcher.removeWatch(dir));
        // Clearing keeps the scan above to this case's own calls.
        m_handler->clear();
    }
    // Across all the cases, no change was counted as lost.
    EXPECT_EQ(m_watcher.getLostCount(), 0U);
}

TEST_F(HelperFallbackTest, AHelperThatCannotServeAtItsStartLeavesTheWatchToInotifyWithTheReason)
{
    struct Case {
        const char* scenario;
        s::platform::WatchNote note;
    };
    // Here the note is compared whole. Only "not-capable" carries a path, the fake's own; a
    // refused watch is reported as NotWhole.
    const Case cases[] = {
        {"garbage-greeting", {Reason::HelperMalformed, {}, false}},
        {"not-capable", {Reason::HelperIncapable, OSTREL_FAKE_WATCHER, false}},
        {"refused", {Reason::NotWhole, {}, false}},
        {"old-version", {Reason::HelperOtherVersion, {}, false}},
    };
    for (const Case& c : cases) {
        const std::string dir = watch(c.scenario);
        EXPECT_EQ(m_watcher.getWatchBackendNote(dir), c.note) << c.scenario;
        expectInotifyReports(dir);
        EXPECT_TRUE(m_watcher.removeWatch(dir));
    }
}

TEST(HelperStartTest, AMissingOrForbiddenHelperLeavesTheWatchToInotifyWithTheWayToJoin)
{
    s::testing::TempFolder dir;
    const std::string notExecutable = (dir.path() / "ostrel-watcher").string();
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    // The file can be read but not executed, so starting it fails in a different way than a
    // missing path does.
    fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        std::string helper;
        s::platform::WatchNote note;
    };
    const Case cases[] = {
        {(dir.path() / "missing").string(), {Reason::HelperMissing, (dir.path() / "missing").string(), false}},
        {notExecutable, {Reason::NotAMember, {}, false}},
    };
    for (const Case& c : cases) {
        s::platform::ChangeSourceOptions options;
        options.backend = s::platform::ChangeBackend::Helper;
        options.helperPath = c.helper;
        // Each case gets its own sources and watcher, declared in that order so the watcher is
        // destroyed first. One case's failed helper therefore cannot affect the next.
        s::platform::SystemChangeSources sources(options);
        CDirectoryChangeWatcher watcher;
        watcher.setChangeSourceFactory(&sources);
        HandlerRef<> handler;
        // The watch still succeeds with no helper at all; the fallback shows only in the backend
        // name and the note.
        ASSERT_EQ(watcher.addWatch(dir.string(), handler.get()), 0);
        EXPECT_EQ(watcher.getWatchBackend(dir.string()), "inotify");
        EXPECT_EQ(watcher.getWatchBackendNote(dir.string()), c.note) << c.helper;
    }
}

}  // namespace
