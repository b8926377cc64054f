// What waits in the helper for the program: everything reaches a program that keeps reading; one
// that stalls or falls too far behind gets a loss notice with the count in place of what was dropped,
// and the bound holds throughout.
#include "platform/ChangeRecords.h"
#include "platform/ErrorCodes.h"
#include "platform/linux/WatcherFrames.h"
#include "platform/linux/watcher/OutgoingFrames.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace s::platform;
using namespace s::platform::linux_impl;
namespace frames = watcher_frames;
using Clock = OutgoingFrames::Clock;
using namespace std::chrono_literals;

// A Records frame of watch with `count` records named after `first` onwards.
std::string recordsFrame(std::uint32_t watch, std::uint64_t first, std::size_t count)
{
    std::string records(frames::kRecordBytesLimit, '\0');
    ChangeRecordWriter writer(reinterpret_cast<std::byte*>(records.data()), records.size());
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_TRUE(writer.put(kChangeAdded, {}, "file-" + std::to_string(first + i)));
    records.resize(writer.size());
    std::string frame;
    frames::appendRecords(frame, watch, records);
    return frame;
}

// The program's end of the channel, reading what has come.
class Program {
public:
    Program()
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends), 0);
    }
    ~Program()
    {
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }
    int helperEnd() const { return m_ends[1]; }

    // Reads everything the channel holds now.
    void read()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(m_ends[0], buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0)
                break;
            m_in.append(buffer, static_cast<std::size_t>(got));
        }
        for (;;) {
            frames::Frame frame;
            std::size_t size = 0;
            const frames::Status status = frames::peekFrame(m_in, frame, size);
            ASSERT_NE(status, frames::Status::Malformed);
            if (status != frames::Status::Complete)
                break;
            take(frame);
            m_in.erase(0, size);
        }
    }

    // In order: "r<first name's number>x<count>" for records, "lost <count>" for a loss notice,
    // "answer <watch>" for the helper's own frames.
    std::vector<std::string> seen;
    std::uint64_t records = 0;
    std::uint64_t lost = 0;

private:
    void take(const frames::Frame& frame)
    {
        std::uint32_t watch = 0;
        if (frame.type == frames::Type::Records) {
            std::string_view chain;
            std::size_t count = 0;
            ASSERT_TRUE(frames::readRecords(frame.payload, watch, chain, count));
            ChangeRecordHeader header{};
            std::memcpy(&header, chain.data(), sizeof header);
            const std::string name(chain.substr(kChangeRecordHeaderSize, header.nameLength));
            seen.push_back("r" + name.substr(5) + "x" + std::to_string(count));
            records += count;
        } else if (frame.type == frames::Type::Notice) {
            ChangeNotice notice;
            ASSERT_TRUE(frames::readNotice(frame.payload, watch, notice));
            EXPECT_EQ(notice.error, kErrorChangesDropped);
            EXPECT_TRUE(notice.lost);
            seen.push_back("lost " + std::to_string(notice.count));
            lost += notice.count;
        } else {
            std::int32_t error = 0;
            ASSERT_TRUE(frames::readWatchStarted(frame.payload, watch, error));
            seen.push_back("answer " + std::to_string(watch));
        }
    }

    int m_ends[2] = {-1, -1};
    std::string m_in;
};

std::string answer(std::uint32_t watch)
{
    std::string frame;
    frames::appendWatchStarted(frame, watch, 0);
    return frame;
}

TEST(OutgoingFramesTest, AProgramThatKeepsReadingGetsEverythingInOrder)
{
    Program program;
    // A bound of a few frames: reading as it goes, the program never lets it fill.
    OutgoingFrames output(8 * (64 * 1024));
    Clock::time_point now = Clock::now();
    output.addFixed(answer(1), now);
    std::uint64_t next = 0;
    for (int round = 0; round < 200; ++round) {
        for (int frame = 0; frame < 3; ++frame) {
            output.addDroppable(recordsFrame(1, next, 500), 1, now);
            next += 500;
        }
        now += 10ms;
        output.checkStall(now);
        ASSERT_NE(output.send(program.helperEnd(), now), OutgoingFrames::Sent::Failed);
        program.read();
    }
    while (!output.empty()) {
        ASSERT_NE(output.send(program.helperEnd(), now), OutgoingFrames::Sent::Failed);
        program.read();
    }
    EXPECT_EQ(program.records, next);
    EXPECT_EQ(program.lost, 0U);
    EXPECT_EQ(output.droppedCount(), 0U);
    ASSERT_EQ(program.seen.size(), 601U);
    EXPECT_EQ(program.seen.front(), "answer 1");
    for (std::size_t i = 1; i < program.seen.size(); ++i)
        EXPECT_EQ(program.seen[i], "r" + std::to_string((i - 1) * 500) + "x500");
}

TEST(OutgoingFramesTest, PastTheBoundTheOldestAreDroppedAndCountedBeforeWhatFollows)
{
    Program program;
    const std::size_t limit = 1 << 20;
    OutgoingFrames output(limit);
    const Clock::time_point now = Clock::now();
    std::uint64_t next = 0;
    // Far more than the channel and the bound hold together, while the program reads nothing
    // (but not for the stall time).
    for (int frame = 0; frame < 2000; ++frame) {
        output.addDroppable(recordsFrame(1, next, 100), 1, now);
        next += 100;
        EXPECT_LE(output.bytes(), limit);
        ASSERT_NE(output.send(program.helperEnd(), now), OutgoingFrames::Sent::Failed);
    }
    output.addFixed(answer(2), now);
    EXPECT_GT(output.droppedCount(), 0U);
    while (!output.empty()) {
        program.read();
        ASSERT_NE(output.send(program.helperEnd(), now), OutgoingFrames::Sent::Failed);
    }
    program.read();
    // What the channel took first, then one notice for what was dropped, then the newest.
    EXPECT_EQ(program.records + program.lost, next);
    EXPECT_EQ(program.lost, output.droppedCount());
    const auto notice = std::find_if(program.seen.begin(), program.seen.end(),
                                     [](const std::string& s) { return s.rfind("lost ", 0) == 0; });
    ASSERT_NE(notice, program.seen.end());
    EXPECT_EQ(std::count_if(program.seen.begin(), program.seen.end(),
                            [](const std::string& s) { return s.rfind("lost ", 0) == 0; }),
              1);
    // The records around the notice are contiguous runs: nothing else is missing.
    const std::uint64_t before = static_cast<std::uint64_t>(notice - program.seen.begin()) * 100;
    EXPECT_EQ(program.seen.front(), "r0x100");
    EXPECT_EQ(notice[1], "r" + std::to_string(before + program.lost) + "x100");
    EXPECT_EQ(program.seen.back(), "answer 2");
}

TEST(OutgoingFramesTest, AProgramThatTakesNothingForTheStallTimeLosesWhatWaitsAndIsToldTheCount)
{
    Program program;
    OutgoingFrames output;
    Clock::time_point now = Clock::now();
    std::uint64_t next = 0;
    const auto add = [&](std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            output.addDroppable(recordsFrame(7, next, 200), 7, now);
            next += 200;
            ASSERT_NE(output.send(program.helperEnd(), now), OutgoingFrames::Sent::Failed);
        }
    };
    add(200);
    ASSERT_FALSE(output.empty()) << "the channel took everything; the test needs it to fill";
    const std::uint64_t waiting = next;
    now += 1900ms;
    output.checkStall(now);
    EXPECT_FALSE(output.stalled());
    now += 200ms;
    output.checkStall(now);
    EXPECT_TRUE(output.stalled());
    // While stalled, what comes is dropped too; the helper's own frames are kept.
    add(50);
    output.addFixed(answer(8), now);
    EXPECT_LT(output.bytes(), 64U * 1024);

    program.read();
    ASSERT_EQ(output.send(program.helperEnd(), now), OutgoingFrames::Sent::All);
    EXPECT_FALSE(output.stalled());
    add(1);
    program.read();
    ASSERT_GE(program.seen.size(), 3U);
    EXPECT_EQ(program.records + program.lost, next);
    EXPECT_GT(program.lost, next - waiting);
    // The channel's own buffer first, then the notice, the answer and what came after the stall.
    EXPECT_EQ(program.seen[program.seen.size() - 3], "lost " + std::to_string(program.lost));
    EXPECT_EQ(program.seen[program.seen.size() - 2], "answer 8");
    EXPECT_EQ(program.seen.back(), "r" + std::to_string(next - 200) + "x200");
}

TEST(OutgoingFramesTest, AFrameTheChannelHasBegunIsFinishedWhateverIsDropped)
{
    Program program;
    int small = 4096;
    ASSERT_EQ(::setsockopt(program.helperEnd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    OutgoingFrames output;
    Clock::time_point now = Clock::now();
    std::uint64_t next = 0;
    for (int i = 0; i < 20; ++i) {
        output.addDroppable(recordsFrame(3, next, 1000), 3, now);
        next += 1000;
    }
    ASSERT_EQ(output.send(program.helperEnd(), now), OutgoingFrames::Sent::Waiting);
    now += 3s;
    output.checkStall(now);
    ASSERT_TRUE(output.stalled());
    while (!output.empty()) {
        program.read();
        ASSERT_NE(output.send(program.helperEnd(), now), OutgoingFrames::Sent::Failed);
    }
    program.read();
    // Read as whole frames (a cut frame would fail to parse): the first, then the notice.
    ASSERT_EQ(program.seen.size(), 2U);
    EXPECT_EQ(program.seen[0], "r0x1000");
    EXPECT_EQ(program.seen[1], "lost 19000");
}

}  // namespace
