/*
 * Checks KernelEventReader against a non-blocking pipe that plays the kernel's event queue. read
 * appends what the queue holds behind bytes not yet taken with take, and returns 0 or an error
 * code. drained reports whether that read emptied the queue. unread and empty show the buffered
 * bytes.
 */
#include "platform/linux/KernelEventReader.h"

#include "platform/ErrorCodes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using s::platform::linux_impl::KernelEventReader;

// A non-blocking pipe stands for the kernel's queue.
class Queue {
public:
    // O_NONBLOCK lets a read of an empty pipe return at once instead of hanging the test. ok stays
    // false if the pipe could not be made.
    Queue() { ok = ::pipe2(m_ends, O_NONBLOCK | O_CLOEXEC) == 0; }
    ~Queue()
    {
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }
    // A short write fails the test here; a fatal assertion like this one needs a void function.
    void put(const std::string& bytes) { ASSERT_EQ(::write(m_ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    int descriptor() const { return m_ends[0]; }
    bool ok = false;

private:
    int m_ends[2] = {-1, -1};
};

std::string textOf(std::span<const std::byte> bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(KernelEventReader, ReadsBehindWhatWasNotTakenAndTellsWhetherTheQueueWasEmptied)
{
    Queue queue;
    ASSERT_TRUE(queue.ok);
    KernelEventReader reader(4096);
    ASSERT_TRUE(reader.isReady());
    // A read of an empty queue is not an error, and it leaves the reader empty and drained.
    EXPECT_EQ(reader.read(queue.descriptor()), 0);
    EXPECT_TRUE(reader.empty());
    EXPECT_TRUE(reader.drained());

    queue.put("first second ");
    EXPECT_EQ(reader.read(queue.descriptor()), 0);
    EXPECT_TRUE(reader.drained());
    // Takes "first ", which leaves "second " buffered.
    reader.take(6);
    queue.put("third");
    // What was not taken stays in front of what is read now.
    EXPECT_EQ(reader.read(queue.descriptor()), 0);
    EXPECT_EQ(textOf(reader.unread()), "second third");
    // Taking more than is buffered just empties the reader.
    reader.take(100);
    EXPECT_TRUE(reader.empty());
}

TEST(KernelEventReader, GrowsRatherThanDropWhatItReadAhead)
{
    Queue queue;
    ASSERT_TRUE(queue.ok);
    KernelEventReader reader(4096);
    std::string many;
    // Builds at least 64000 bytes, far beyond the reader's starting size of 4096.
    for (int i = 0; many.size() < 64000; ++i)
        many += "event" + std::to_string(i) + ";";
    queue.put(many);
    EXPECT_EQ(reader.read(queue.descriptor()), 0);
    // Too little room was left for the largest event: more may wait in the queue.
    EXPECT_FALSE(reader.drained());
    queue.put("after");
    EXPECT_EQ(reader.read(queue.descriptor()), 0);
    EXPECT_TRUE(reader.drained());
    EXPECT_EQ(textOf(reader.unread()), many + "after");
}

TEST(KernelEventReader, AFailedReadIsTheSystemErrorCode)
{
    KernelEventReader reader(64);
    // -1 is never an open descriptor, so read fails with EBADF passed through errorFromErrno, and
    // nothing is buffered.
    EXPECT_EQ(reader.read(-1), s::platform::errorFromErrno(EBADF));
    EXPECT_TRUE(reader.empty());
}

}  // namespace
