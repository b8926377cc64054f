// A member's helper under a steady stream of changes (20,000 a second on a loop-mounted ext4
// image): a program that does not read for 30 s costs the kernel and the helper a bounded amount
// of memory and is told what it lost once it reads again; one that keeps reading loses nothing; a
// helper the member stops holds no more of the kernel's memory than its queue's bound.
#include "HelperConnection.h"

#include "monitor/ScratchFileSystem.h"
#include "platform/ChangeSource.h"
#include "platform/ErrorCodes.h"
#include "support/InstalledWatcher.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace s::platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using watcher_test::frames::Frame;
using watcher_test::frames::Type;

// What the helper may hold for a program that does not read: its 32 MiB of frames, and room for
// the helper itself, its channel and the kernel's queue while it reads it.
constexpr std::int64_t kBoundKiB = 40 * 1024;
// What the kernel may hold for a stopped helper: its queue of 16384 events (the default of
// fs.fanotify.max_queued_events), each a few hundred bytes at most here.
constexpr std::int64_t kStoppedBoundKiB = 16 * 1024;

// A field of a /proc file in kB ("SUnreclaim" of /proc/meminfo, "VmRSS" of a status), or -1.
std::int64_t kilobytes(const std::string& file, const std::string& field)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

std::int64_t unreclaimableKiB()
{
    return kilobytes("/proc/meminfo", "SUnreclaim");
}

std::int64_t residentKiB(pid_t pid)
{
    return kilobytes("/proc/" + std::to_string(pid) + "/status", "VmRSS");
}

// The state letter of a process ('T' when stopped), or 0.
char processState(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '\0' : line[end + 2];
}

// Polls (every 10 ms, for 5 s at most) until the test holds.
bool eventually(const std::function<bool()>& test)
{
    for (int i = 0; i < 500; ++i) {
        if (test())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return test();
}

// Makes and removes files at a steady rate: each file is removed a thousand files later, so that
// no two changes of a name wait in a queue together (they would be merged) and every file makes
// two records.
class ChangeStream {
public:
    static constexpr int kFilesPerTick = 100;
    static constexpr auto kTick = 10ms;

    explicit ChangeStream(std::string dir) : m_dir(std::move(dir)), m_thread([this] { run(); }) {}
    ~ChangeStream() { stop(); }

    // Stops, leaving no file behind; the files made (each made and removed).
    std::uint64_t stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_made;
    }

private:
    std::string name(std::uint64_t n) const { return m_dir + "/f" + std::to_string(n); }

    void run()
    {
        auto next = Clock::now();
        while (!m_stop) {
            for (int i = 0; i < kFilesPerTick; ++i) {
                const int file = ::open(name(m_made).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
                if (file < 0) {
                    ADD_FAILURE() << "cannot make " << name(m_made);
                    return;
                }
                ::close(file);
                if (m_made >= kBehind)
                    ::unlink(name(m_made - kBehind).c_str());
                ++m_made;
            }
            next += kTick;
            std::this_thread::sleep_until(next);
        }
        for (std::uint64_t n = m_made > kBehind ? m_made - kBehind : 0; n < m_made; ++n)
            ::unlink(name(n).c_str());
    }

    static constexpr std::uint64_t kBehind = 1000;
    std::string m_dir;
    std::atomic<bool> m_stop{false};
    std::uint64_t m_made = 0;
    std::thread m_thread;
};

// What the program read: records, and the notices by kind.
struct Taken {
    std::uint64_t records = 0;
    std::uint64_t dropped = 0;
    int droppedNotices = 0;
    int overflows = 0;
    int otherNotices = 0;
};

class StalledProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string whyNot;
        m_helper = m_tree.path() / "ostrel-watcher";
        if (!s::testing::installWatcher(OSTREL_WATCHER_EXECUTABLE, m_helper, whyNot))
            GTEST_SKIP() << whyNot;
        s::testing::openToEveryone(m_tree.path(), m_tree.path());
        std::string note;
        ASSERT_TRUE(m_scratch.create(note)) << note;
        if (!m_scratch.isLoopMounted())
            GTEST_SKIP() << "no loop-mounted file system here: " << note;
        m_dir = fs::path(m_scratch.root()) / "stream";
        fs::create_directory(m_dir);
        s::testing::openToEveryone(m_dir.parent_path().parent_path(), m_dir);
    }

    // A member's helper watching the stream's folder.
    std::unique_ptr<watcher_test::HelperConnection> watchAsMember()
    {
        auto member = std::make_unique<watcher_test::HelperConnection>(s::testing::asUnprivilegedUser(true),
                                                                       m_helper.string());
        EXPECT_EQ(member->hello().state, watcher_test::frames::HelperState::Capable);
        member->open();
        EXPECT_EQ(member->watch(1, m_dir.string()), kErrorSuccess);
        return member;
    }

    // Reads frames until none came for quiet, or until the end when there is one.
    static void read(watcher_test::HelperConnection& member, Taken& taken, std::chrono::milliseconds quiet,
                     Clock::time_point end = Clock::time_point::max())
    {
        Frame frame;
        std::string payload;
        while (Clock::now() < end && member.next(frame, payload, static_cast<int>(quiet.count()))) {
            std::uint32_t watch = 0;
            if (frame.type == Type::Records) {
                std::string_view records;
                std::size_t count = 0;
                ASSERT_TRUE(watcher_test::frames::readRecords(frame.payload, watch, records, count));
                taken.records += count;
            } else if (frame.type == Type::Notice) {
                ChangeNotice notice;
                ASSERT_TRUE(watcher_test::frames::readNotice(frame.payload, watch, notice));
                if (notice.error == kErrorChangesDropped) {
                    ++taken.droppedNotices;
                    taken.dropped += notice.count;
                } else if (notice.error == kErrorChangesLost) {
                    ++taken.overflows;
                } else {
                    ++taken.otherNotices;
                }
            } else {
                ADD_FAILURE() << "unexpected frame of type " << static_cast<int>(frame.type);
            }
        }
    }

    s::testing::TempFolder m_tree;
    fs::path m_helper;
    bench::ScratchFileSystem m_scratch;
    fs::path m_dir;
};

TEST_F(StalledProgramTest, AProgramThatDoesNotReadCostsABoundedAmountAndIsToldWhatItLost)
{
    auto member = watchAsMember();
    const std::int64_t before = unreclaimableKiB();
    ASSERT_GT(before, 0);
    std::int64_t peak = 0;
    std::int64_t peakKernel = 0;
    std::int64_t peakHelper = 0;
    ChangeStream stream(m_dir.string());
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(250ms);
        const std::int64_t kernel = unreclaimableKiB() - before;
        const std::int64_t helper = residentKiB(member->pid());
        peakKernel = std::max(peakKernel, kernel);
        peakHelper = std::max(peakHelper, helper);
        peak = std::max(peak, kernel + helper);
    }
    const std::uint64_t files = stream.stop();
    Taken taken;
    read(*member, taken, 3s);

    std::printf("30 s not read: %llu changes made; growth of SUnreclaim plus the helper's RSS at most %lld KiB "
                "(SUnreclaim +%lld KiB, RSS %lld KiB at most; bound %lld KiB); read afterwards %llu records, "
                "%d loss notices for %llu changes\n",
                static_cast<unsigned long long>(2 * files), static_cast<long long>(peak),
                static_cast<long long>(peakKernel), static_cast<long long>(peakHelper),
                static_cast<long long>(kBoundKiB), static_cast<unsigned long long>(taken.records), taken.droppedNotices,
                static_cast<unsigned long long>(taken.dropped));
    // 20,000 changes a second when the machine keeps up; a busy machine makes fewer, but enough to
    // fill the channel many times over.
    EXPECT_GT(files, 60000U) << "the stream was slower than the test needs";
    EXPECT_LE(peak, kBoundKiB);
    EXPECT_GE(taken.droppedNotices, 1);
    EXPECT_GT(taken.dropped, 0U);
    // Every change either arrived or was counted in a notice.
    EXPECT_EQ(taken.records + taken.dropped, 2 * files);
    EXPECT_EQ(taken.overflows, 0);
    EXPECT_EQ(taken.otherNotices, 0);
}

TEST_F(StalledProgramTest, AProgramThatKeepsReadingLosesNothing)
{
    auto member = watchAsMember();
    ChangeStream stream(m_dir.string());
    Taken taken;
    read(*member, taken, 10s, Clock::now() + 10s);
    const std::uint64_t files = stream.stop();
    read(*member, taken, 3s);
    std::printf("10 s read: %llu changes made, %llu records read, %d loss notices\n",
                static_cast<unsigned long long>(2 * files), static_cast<unsigned long long>(taken.records),
                taken.droppedNotices);
    EXPECT_EQ(taken.records, 2 * files);
    EXPECT_EQ(taken.droppedNotices, 0);
    EXPECT_EQ(taken.overflows, 0);
    EXPECT_EQ(taken.otherNotices, 0);
}

TEST_F(StalledProgramTest, AHelperTheMemberStopsHoldsNoMoreOfTheKernelsMemoryThanItsQueuesBound)
{
    auto member = watchAsMember();
    // Its own user may stop the helper: it then reads nothing, and the kernel queues for it.
    ASSERT_EQ(::kill(member->pid(), SIGSTOP), 0);
    ASSERT_TRUE(eventually([&] { return processState(member->pid()) == 'T'; })) << processState(member->pid());
    const std::int64_t before = unreclaimableKiB();
    std::int64_t peakKernel = 0;
    ChangeStream stream(m_dir.string());
    const auto end = Clock::now() + 15s;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(250ms);
        peakKernel = std::max(peakKernel, unreclaimableKiB() - before);
    }
    const std::uint64_t files = stream.stop();
    ASSERT_EQ(processState(member->pid()), 'T') << "the helper did not stay stopped";
    ASSERT_EQ(::kill(member->pid(), SIGCONT), 0);
    Taken taken;
    read(*member, taken, 3s);
    std::printf("15 s stopped: %llu changes made; growth of SUnreclaim at most %lld KiB (bound %lld KiB); "
                "%d overflow notices, %llu records read\n",
                static_cast<unsigned long long>(2 * files), static_cast<long long>(peakKernel),
                static_cast<long long>(kStoppedBoundKiB), taken.overflows,
                static_cast<unsigned long long>(taken.records));
    EXPECT_LE(peakKernel, kStoppedBoundKiB);
    EXPECT_GT(taken.records, 0U) << "the helper did not go on after it was stopped";
    EXPECT_GE(taken.overflows, 1) << "the kernel's queue did not overflow: it was not bounded";
    EXPECT_NE(processState(member->pid()), '\0') << "the helper ended";
}

}  // namespace
