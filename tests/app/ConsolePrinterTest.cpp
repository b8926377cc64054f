#include "app/ConsolePrinter.h"

#include "changelog/Change.h"
#include "changelog/KindCaptions.h"
#include "changelog/PathParts.h"
#include "foundation/ClassPool.h"
#include "platform/StopSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using s::app::ConsolePrinter;
using namespace std::chrono_literals;

// The printer's clock, moved by the tests.
ConsolePrinter::Clock::time_point g_now = ConsolePrinter::Clock::time_point() + 1h;
ConsolePrinter::Clock::time_point testNow()
{
    return g_now;
}

// A pipe of one page that nobody reads until the test says so; the standard output is sent into
// it while the printer writes (and only then, so that the test's own messages go where they
// belong).
class SmallPipe {
public:
    SmallPipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_read = ends[0];
        m_write = ends[1];
        ::fcntl(m_write, F_SETPIPE_SZ, 4096);
    }
    ~SmallPipe()
    {
        ::close(m_read);
        ::close(m_write);
    }
    template <class Function>
    auto asOutput(Function&& function)
    {
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(m_write, STDOUT_FILENO);
        const auto result = function();
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        return result;
    }
    // Everything in the pipe now.
    std::string take()
    {
        std::string taken;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_read, buffer, sizeof buffer)) > 0)
            taken.append(buffer, static_cast<std::size_t>(got));
        return taken;
    }

private:
    int m_read = -1;
    int m_write = -1;
};

class ConsolePrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }

    void add(ConsolePrinter& printer, const std::string& name)
    {
        s::thread::PooledPtr<fa::Change> change(s::thread::take<fa::Change>());
        const std::string path = "/w/" + name;
        fa::PathParts parts;
        fa::splitPath(path, parts);
        change->setPath(path, parts, "");
        change->setKind(fa::ChangeKind::Created);
        change->setTime(1700000000000);
        printer.addRow(*change);
    }

    // The names of the lines, which must all be whole.
    static std::vector<std::string> namesIn(const std::string& text)
    {
        std::vector<std::string> names;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            EXPECT_NE(end, std::string::npos) << "a line cut short";
            if (end == std::string::npos)
                break;
            const std::string line = text.substr(start, end - start);
            const std::size_t nameAt = line.find("Create +\t") + 9;
            names.push_back(line.substr(nameAt, line.find('\t', nameAt) - nameAt));
            start = end + 1;
        }
        return names;
    }

    const fa::KindCaptions m_captions{"Create +", "Delete -", "Rename"};
    s::platform::StopSignals m_signals;
};

TEST_F(ConsolePrinterTest, AStalledReaderLosesTheOldestLinesAndALineBegunIsFinished)
{
    SmallPipe output;
    ConsolePrinter printer(m_captions, m_signals, 8000, CommandLine::Format::Tsv, testNow);
    // Longer than the pipe holds: the output takes it in part.
    const std::string longName(6000, 'L');
    add(printer, longName);
    EXPECT_TRUE(output.asOutput([&] { return printer.writeReady(); }));
    EXPECT_TRUE(printer.hasQueuedLines());
    for (int i = 0; i < 500; ++i)
        add(printer, "n" + std::to_string(i));
    // Past the limit the input is held back; nothing is dropped before the reader has taken
    // nothing for the stall time.
    EXPECT_TRUE(printer.holdsInput());
    ASSERT_TRUE(printer.stallDeadline().has_value());
    EXPECT_EQ(*printer.stallDeadline(), g_now + s::base::ReaderStall::kDefaultStallTime);
    g_now += 1999ms;
    EXPECT_TRUE(output.asOutput([&] { return printer.writeReady(); }));
    EXPECT_EQ(printer.getCounts().dropped, 0u);
    EXPECT_TRUE(printer.holdsInput());
    g_now += 1ms;
    EXPECT_TRUE(output.asOutput([&] { return printer.writeReady(); }));
    EXPECT_FALSE(printer.holdsInput()) << "a stalled reader lets the input flow, and loses lines";
    EXPECT_FALSE(printer.stallDeadline().has_value());
    EXPECT_GT(printer.getCounts().dropped, 0u);
    for (int i = 500; i < 1000; ++i)
        add(printer, "n" + std::to_string(i));
    EXPECT_FALSE(printer.holdsInput());
    std::string received = output.take();
    // The reader comes back: what is still queued goes, newest lines last.
    for (int i = 0; i < 20 && printer.hasQueuedLines(); ++i) {
        EXPECT_TRUE(output.asOutput([&] { return printer.writeReady(); }));
        received += output.take();
    }
    EXPECT_FALSE(printer.hasQueuedLines());
    const std::vector<std::string> names = namesIn(received);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), longName);
    EXPECT_EQ(names.back(), "n999");
    // What came are the newest lines, in order, with no gap among them.
    for (std::size_t i = 1; i + 1 < names.size(); ++i) {
        ASSERT_EQ(names[i].rfind('n', 0), 0u) << i << ": " << names[i].substr(0, 20);
        EXPECT_EQ(names[i + 1], "n" + std::to_string(std::stoi(names[i].substr(1)) + 1)) << i;
    }
    const ConsolePrinter::Counts& counts = printer.getCounts();
    EXPECT_EQ(counts.printed, names.size());
    EXPECT_GT(counts.dropped, 900u);
    EXPECT_EQ(counts.printed + counts.dropped, 1001u);
}

// A reader that takes lines, however slowly, loses none: a queue past its limit holds the input
// back until it is down to half the limit. (The queue used to drop its oldest lines as soon as it
// was full, however well its reader read.)
TEST_F(ConsolePrinterTest, AReaderThatKeepsTakingLosesNothingWhileTheInputIsHeld)
{
    SmallPipe output;
    ConsolePrinter printer(m_captions, m_signals, 8000, CommandLine::Format::Tsv, testNow);
    for (int i = 0; i < 1000; ++i)
        add(printer, "n" + std::to_string(i));
    EXPECT_TRUE(printer.holdsInput());
    std::string received;
    bool released = false;
    for (int round = 0; round < 100 && printer.hasQueuedLines(); ++round) {
        g_now += 1500ms;  // slower than a pipe would be, but taking
        EXPECT_TRUE(output.asOutput([&] { return printer.writeReady(); }));
        received += output.take();
        if (!printer.holdsInput() && !released) {
            released = true;
            // Lines made while the input flows again wait behind the others.
            for (int i = 1000; i < 1100; ++i)
                add(printer, "n" + std::to_string(i));
        }
    }
    EXPECT_TRUE(released);
    EXPECT_FALSE(printer.hasQueuedLines());
    const std::vector<std::string> names = namesIn(received);
    ASSERT_EQ(names.size(), 1100u);
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(names[i], "n" + std::to_string(i));
    EXPECT_EQ(printer.getCounts().dropped, 0u);
    EXPECT_EQ(printer.getCounts().printed, 1100u);
}

TEST_F(ConsolePrinterTest, WhatTheOutputDoesNotTakeInTimeAtTheEndIsLeftOutAndCounted)
{
    SmallPipe output;
    ConsolePrinter printer(m_captions, m_signals);
    for (int i = 0; i < 500; ++i)
        add(printer, "n" + std::to_string(i));
    printer.addLine("a line of figures, not a change");
    EXPECT_FALSE(output.asOutput([&] { return printer.finish(50); }));
    EXPECT_FALSE(printer.hasQueuedLines());
    const ConsolePrinter::Counts& counts = printer.getCounts();
    const std::vector<std::string> names = namesIn(output.take());
    EXPECT_EQ(counts.printed, names.size());
    EXPECT_GT(counts.leftOut, 0u);
    EXPECT_EQ(counts.dropped, 0u);
    EXPECT_EQ(counts.printed + counts.leftOut, 500u) << "the figures' line is no change";
}

}  // namespace
