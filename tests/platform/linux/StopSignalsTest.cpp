/*
 * Exercises StopSignals, which keeps the first stop signal it sees, waits on it with a time limit,
 * and writes text to the standard output so that a stop or a time limit ends the write after a
 * whole line. The tests send the standard output into a pipe through writeInto. They then read the
 * pipe, leave it unread, close its read end or signal from another thread, and check the bytes
 * written, the error and the signal kept. A wake from another thread also ends waitForOutput.
 */
#include "platform/StopSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

using s::platform::StopSignals;

// Owns both ends of a pipe opened close-on-exec; an end is -1 when pipe2 failed or after it is
// closed, so closing it by hand and then destroying the Pipe does nothing twice.
class Pipe {
public:
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            m_read = ends[0];
            m_write = ends[1];
        }
    }
    ~Pipe()
    {
        closeReadEnd();
        closeWriteEnd();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return m_read; }
    int writeEnd() const { return m_write; }
    void closeReadEnd() { closeEnd(m_read); }
    void closeWriteEnd() { closeEnd(m_write); }

private:
    static void closeEnd(int& end)
    {
        if (end >= 0)
            ::close(end);
        end = -1;
    }

    int m_read = -1;
    int m_write = -1;
};

// writeOutput with the standard output sent into the descriptor meanwhile.
StopSignals::Written writeInto(int descriptor, StopSignals& signals, std::string_view text, int timeoutMs = -1)
{
    // Flushes buffered stdio first, so text buffered before the swap is not written into the pipe.
    std::fflush(stdout);
    // Keeps a copy of the real standard output so it can be put back once writeOutput returns.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(descriptor, STDOUT_FILENO);
    const StopSignals::Written written = signals.writeOutput(text, timeoutMs);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return written;
}

// Lines of 100 bytes, far more of them than a pipe holds.
std::string manyLines()
{
    std::string text;
    // 5000 lines of 99 letters and a newline make 500000 bytes, with each line using one letter in
    // turn from a to z.
    for (int i = 0; i < 5000; ++i) {
        text.append(99, static_cast<char>('a' + i % 26));
        text += '\n';
    }
    return text;
}

TEST(StopSignals, TheFirstStopSignalIsKept)
{
    StopSignals signals;
    ASSERT_TRUE(signals.isReady());
    EXPECT_EQ(signals.wait(0), 0);
    ::raise(SIGTERM);
    EXPECT_EQ(signals.wait(0), SIGTERM);
    ::raise(SIGINT);
    // Only the first signal is kept: the later SIGINT does not replace SIGTERM.
    EXPECT_EQ(signals.wait(0), SIGTERM);
    EXPECT_EQ(signals.getSignal(), SIGTERM);
    EXPECT_STREQ(StopSignals::nameOf(SIGHUP), "SIGHUP");
}

TEST(StopSignals, AStopEndsAWriteThatWaitsForAReaderTakingNothing)
{
    StopSignals signals;
    ASSERT_TRUE(signals.isReady());
    Pipe pipe;
    // Once the writing has begun (the limit only keeps a broken write from hanging the test);
    // whether the write waits already or is about to, it must end.
    std::thread stopper([&] {
        // Readable data in the pipe shows that writing has begun; the signal then goes to the
        // whole process, not only to this thread.
        pollfd output{pipe.readEnd(), POLLIN, 0};
        ::poll(&output, 1, 60000);
        ::kill(::getpid(), SIGTERM);
    });
    const std::string text = manyLines();
    const StopSignals::Written written = writeInto(pipe.writeEnd(), signals, text);
    stopper.join();
    // A stop is not an error: error stays 0, and bytes counts only the whole lines written before
    // the stop.
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(signals.getSignal(), SIGTERM);
    ASSERT_GT(written.bytes, 0u);
    EXPECT_LT(written.bytes, text.size());
    EXPECT_EQ(written.bytes % 100, 0u) << "the output ends after a whole line";
}

TEST(StopSignals, EverythingReachesAReaderThatKeepsReading)
{
    StopSignals signals;
    Pipe pipe;
    std::string received;
    std::thread reader([&] {
        char buffer[8192];
        ssize_t got = 0;
        while ((got = ::read(pipe.readEnd(), buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(got));
    });
    const std::string text = manyLines();
    const StopSignals::Written written = writeInto(pipe.writeEnd(), signals, text);
    // The standard output already points back to the saved copy, so closing this end leaves the
    // pipe with no writer and the reader's loop ends at end of file.
    pipe.closeWriteEnd();
    reader.join();
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(written.bytes, text.size());
    EXPECT_TRUE(received == text) << received.size() << " bytes of " << text.size() << " arrived";
}

TEST(StopSignals, AReaderThatWentAwayIsAFailedWrite)
{
    StopSignals signals;
    Pipe pipe;
    pipe.closeReadEnd();
    const StopSignals::Written written = writeInto(pipe.writeEnd(), signals, "a line\n");
    // Writing into a pipe with no reader comes back as EPIPE in error, and it is not kept as a
    // stop signal.
    EXPECT_EQ(written.error, EPIPE);
    EXPECT_EQ(written.bytes, 0u);
    EXPECT_EQ(signals.getSignal(), 0);
}

TEST(StopSignals, AWriteWithATimeWaitsForTheReaderNoLonger)
{
    StopSignals signals;
    Pipe pipe;
    const std::string text = manyLines();
    // Nothing is read: the output takes what fits at once, then the time runs out.
    const StopSignals::Written atOnce = writeInto(pipe.writeEnd(), signals, text, 0);
    EXPECT_EQ(atOnce.error, 0);
    EXPECT_GT(atOnce.bytes, 0u);
    EXPECT_LT(atOnce.bytes, text.size());
    EXPECT_EQ(atOnce.bytes % 100, 0u) << "the output ends after a whole line";
    // The rest of the text with a 100 ms limit: the pipe is still full, so nothing more fits and
    // bytes is 0 with no error.
    const StopSignals::Written later = writeInto(pipe.writeEnd(), signals, text.substr(atOnce.bytes), 100);
    EXPECT_EQ(later.error, 0);
    EXPECT_EQ(later.bytes, 0u);
    EXPECT_EQ(signals.getSignal(), 0);
}

TEST(StopSignals, AWaitEndsWhenTheOutputHasRoomOrAStopComes)
{
    StopSignals signals;
    Pipe pipe;
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(pipe.writeEnd(), STDOUT_FILENO);
    bool outputReady = false;
    // With the flag true and an empty pipe, the wait ends because the output has room, returning 0
    // and setting outputReady.
    EXPECT_EQ(signals.waitForOutput(5000, true, outputReady), 0);
    EXPECT_TRUE(outputReady);
    // With the flag false and no time given, outputReady comes back false.
    EXPECT_EQ(signals.waitForOutput(0, false, outputReady), 0);
    EXPECT_FALSE(outputReady);
    ::raise(SIGHUP);
    // A SIGHUP that is already pending ends the wait at once and is returned, well before the 5000
    // ms limit.
    EXPECT_EQ(signals.waitForOutput(5000, false, outputReady), SIGHUP);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
}

TEST(StopSignals, AWakeFromAnotherThreadEndsTheWait)
{
    StopSignals signals;
    ASSERT_TRUE(signals.isReady());
    ASSERT_TRUE(signals.canWake());
    bool outputReady = false;
    bool woken = true;
    // woken starts true, which shows that the call clears it when no wake was given.
    EXPECT_EQ(signals.waitForOutput(0, false, outputReady, woken), 0);
    EXPECT_FALSE(woken) << "no wake was given";

    // Given before the wait, and twice: the next wait ends at once, the one after it does not.
    signals.wake();
    signals.wake();
    EXPECT_EQ(signals.waitForOutput(60000, false, outputReady, woken), 0);
    EXPECT_TRUE(woken);
    EXPECT_EQ(signals.waitForOutput(0, false, outputReady, woken), 0);
    EXPECT_FALSE(woken) << "the wakes were taken together";

    // A wait without limit ends only by the wake.
    std::thread waker([&] { signals.wake(); });
    EXPECT_EQ(signals.waitForOutput(-1, false, outputReady, woken), 0);
    EXPECT_TRUE(woken);
    EXPECT_FALSE(outputReady);
    waker.join();
}

}  // namespace
