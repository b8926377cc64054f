/*
 * Checks DiskFigures, which supplies disk busy percent and read and write bytes per second from
 * one shared Counter. On first use it reads the registration store, validates probe paths to
 * choose a language's counter names, and then adds each disk counter when its figure is first
 * asked for. If no probe matches, it calls the rebuild service and falls back to the English
 * names. The fixture builds the Services from a FakePdh's entry points, a store that counts reads
 * of the disable flag and finds nothing, a fixed language number of 9, and a rebuild callback that
 * counts calls and returns false.
 */
#include "counters/DiskFigures.h"

#include "FakePdh.h"
#include "counters/Counter.h"
#include "counters/CounterLanguage.h"
#include "platform/Locale.h"
#include "platform/SystemVersion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace s::system::counter {
namespace {

using namespace std::chrono_literals;
using testing::FakePdh;

// This probe's acceptance selects the English names; the three paths below are those names for the
// total physical disk.
constexpr const char* kEnglishProbe = "\\Process(_Total)\\% Processor Time";
constexpr const char* kRead = "\\PhysicalDisk(_Total)\\Disk Read Bytes/sec";
constexpr const char* kWrite = "\\PhysicalDisk(_Total)\\Disk Write Bytes/sec";
constexpr const char* kBusy = "\\PhysicalDisk(_Total)\\% Disk Time";

// Counts the repair's reads of the first key it looks at.
class CountingStore final : public IRegistrationStore {
public:
    // Atomic because in one test several threads ask for figures at once.
    std::atomic<int> disableReads{0};

    bool readMachineDword(std::string_view key, std::string_view name, std::uint32_t&) override
    {
        // Only this one value is counted. Every read and write here fails, so nothing is ever
        // found in the store.
        if (key == kPerflibKey && name == "Disable Performance Counters")
            ++disableReads;
        return false;
    }
    bool writeMachineDword(std::string_view, std::string_view, std::uint32_t) override { return false; }
    bool queryPerformanceDataSize(std::string_view, std::size_t&) override { return false; }
    bool readPerformanceData(std::string_view, std::size_t, std::string&) override { return false; }
};

class DiskFiguresTest : public ::testing::Test {
protected:
    DiskFigures::Services services(const platform::perf::EntryPoints& pdh)
    {
        // Fields in order: the entry points getter, the registration store, the language number
        // source and the rebuild callback. pdh is captured by reference and must outlive the
        // DiskFigures.
        return DiskFigures::Services{
            [&pdh]() -> const platform::perf::EntryPoints& { return pdh; },
            &m_store,
            [] { return std::uint16_t{9}; },
            [this] {
                ++m_rebuilds;
                return false;
            },
        };
    }

    struct Figures {
        bool busyValid, readValid, writeValid;
        std::int64_t busy, read, write;
    };

    // As the refresh loop asks for them: busy, read, write, each value cleared first.
    static Figures readAll(DiskFigures& figures)
    {
        // Figures{} sets every field to zero and false before the getters run.
        Figures f{};
        f.busyValid = figures.getDiskBusyPercent(f.busy);
        f.readValid = figures.getDiskReadBytesPerSec(f.read);
        f.writeValid = figures.getDiskWriteBytesPerSec(f.write);
        return f;
    }

    static Figures waitAllValid(DiskFigures& figures)
    {
        const auto until = std::chrono::steady_clock::now() + 10s;
        Figures f = readAll(figures);
        // Returns the last reading even when time runs out, so callers assert on validity
        // themselves.
        while (!(f.busyValid && f.readValid && f.writeValid) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(20ms);
            f = readAll(figures);
        }
        return f;
    }

    FakePdh m_pdh;
    CountingStore m_store;
    std::atomic<int> m_rebuilds{0};
};

TEST_F(DiskFiguresTest, EnglishSystemAddsTheThreePathsLazilyAndReadsThemAfterASample)
{
    m_pdh.acceptProbe(kEnglishProbe);
    m_pdh.acceptCounter(kRead, 1536);
    m_pdh.acceptCounter(kWrite, 153600);
    m_pdh.acceptCounter(kBusy, 42);
    DiskFigures figures(services(m_pdh.entryPoints()));
    // No names have been chosen before the first figure is asked for.
    EXPECT_EQ(figures.currentNames().get(kPhysicalDiskObject), "");

    const Figures first = readAll(figures);
    EXPECT_FALSE(first.busyValid || first.readValid || first.writeValid);
    EXPECT_EQ(first.busy + first.read + first.write, 0);
    // The first read validated only the English probe and read the disable flag once, yet no
    // figure is valid until a sample exists.
    EXPECT_EQ(m_pdh.validatedPaths(), std::vector<std::string>{kEnglishProbe});
    EXPECT_EQ(m_store.disableReads.load(), 1);

    const Figures later = waitAllValid(figures);
    ASSERT_TRUE(later.busyValid && later.readValid && later.writeValid);
    EXPECT_EQ(later.busy, 42);
    EXPECT_EQ(later.read, 1536);
    EXPECT_EQ(later.write, 153600);
    for (const char* path : {kRead, kWrite, kBusy})
        EXPECT_EQ(m_pdh.additions(path), 1) << path;
    // Later reads neither probe again nor add counters again.
    EXPECT_EQ(m_pdh.validatedPaths().size(), 1u);
    EXPECT_EQ(m_rebuilds.load(), 0);
}

TEST_F(DiskFiguresTest, GermanSystemUsesTheGermanPaths)
{
    m_pdh.acceptProbe("\\Prozess(_Total)\\Prozessorzeit (%)");
    m_pdh.acceptCounter("\\Physikalischer Datenträger(_Total)\\Bytes gelesen/s", 1);
    m_pdh.acceptCounter("\\Physikalischer Datenträger(_Total)\\Bytes geschrieben/s", 2);
    m_pdh.acceptCounter("\\Physikalischer Datenträger(_Total)\\Zeit (%)", 3);
    DiskFigures figures(services(m_pdh.entryPoints()));

    const Figures f = waitAllValid(figures);
    // Two probes were validated before the German names were used.
    EXPECT_EQ(m_pdh.validatedPaths().size(), 2u);
    EXPECT_EQ(f.read, 1);
    EXPECT_EQ(f.write, 2);
    EXPECT_EQ(f.busy, 3);
}

TEST_F(DiskFiguresTest, FigureWhoseCounterCannotBeAddedReadsZeroAndIsNeverRetried)
{
    m_pdh.acceptProbe(kEnglishProbe);
    m_pdh.acceptCounter(kRead, 1536);
    m_pdh.acceptCounter(kWrite, 2048);
    DiskFigures figures(services(m_pdh.entryPoints()));

    std::int64_t busy = -1;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(figures.getDiskBusyPercent(busy));
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(m_pdh.additions(kBusy), 1);

    // The refused counter takes no index: the others follow it in the shared counter.
    EXPECT_EQ(figures.sharedCounter().addCounter(kRead), 0);
    EXPECT_EQ(figures.sharedCounter().addCounter(kWrite), 1);
}

TEST_F(DiskFiguresTest, NoMatchingProbeRebuildsOnceRepairsAgainAndKeepsTheEnglishNames)
{
    m_pdh.acceptCounter(kBusy, 5);
    DiskFigures figures(services(m_pdh.entryPoints()));
    std::int64_t busy = 0;
    // Asked twice, yet the failed probes lead to only one rebuild.
    figures.getDiskBusyPercent(busy);
    figures.getDiskBusyPercent(busy);

    EXPECT_EQ(m_rebuilds.load(), 1);
    // The disable flag is read twice, and 72 probe paths are validated, none of which the fake
    // accepts.
    EXPECT_EQ(m_store.disableReads.load(), 2);
    EXPECT_EQ(m_pdh.validatedPaths().size(), 72u);
    // With no probe matched, the English names are used, so the busy counter is still found and
    // added once.
    EXPECT_EQ(figures.currentNames().diskTotalPath(kDiskTime), kBusy);
    EXPECT_EQ(m_pdh.additions(kBusy), 1);
}

TEST_F(DiskFiguresTest, ThreadsAskingAtOnceForTheFirstTimeInitializeOnceAndAddEachCounterOnce)
{
    m_pdh.acceptProbe(kEnglishProbe);
    m_pdh.acceptCounter(kRead, 1);
    m_pdh.acceptCounter(kWrite, 2);
    m_pdh.acceptCounter(kBusy, 3);
    // Slow additions keep the first asks of the six threads overlapping.
    m_pdh.setAddDelay(10ms);
    DiskFigures figures(services(m_pdh.entryPoints()));

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&, i] {
            // Each thread spins until go is set, so their first asks start together.
            while (!go)
                std::this_thread::yield();
            std::int64_t value = 0;
            // Each thread starts with another figure, so that the first additions overlap.
            for (int k = 0; k < 3; ++k) {
                switch ((i + k) % 3) {
                case 0: figures.getDiskBusyPercent(value); break;
                case 1: figures.getDiskReadBytesPerSec(value); break;
                default: figures.getDiskWriteBytesPerSec(value); break;
                }
            }
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    // Setup ran once across all threads: one flag read, one probe validation, and each counter
    // added once.
    EXPECT_EQ(m_store.disableReads.load(), 1);
    EXPECT_EQ(m_pdh.validatedPaths().size(), 1u);
    for (const char* path : {kRead, kWrite, kBusy})
        EXPECT_EQ(m_pdh.additions(path), 1) << path;
    const Figures f = waitAllValid(figures);
    EXPECT_EQ(f.read, 1);
    EXPECT_EQ(f.write, 2);
    EXPECT_EQ(f.busy, 3);
}

TEST_F(DiskFiguresTest, ProviderThatCouldNotBeLoadedGivesZeroNotValidForEveryFigure)
{
    const platform::perf::EntryPoints notLoaded;
    // Default entry points give a provider that could not be loaded.
    DiskFigures figures(services(notLoaded));
    for (int round = 0; round < 2; ++round) {
        const Figures f = readAll(figures);
        EXPECT_FALSE(f.busyValid || f.readValid || f.writeValid);
        EXPECT_EQ(f.busy, 0);
        EXPECT_EQ(f.read, 0);
        EXPECT_EQ(f.write, 0);
    }
    EXPECT_FALSE(figures.sharedCounter().isQueryOpened());
    // The English names are kept, and the rebuild is still tried once.
    EXPECT_EQ(figures.currentNames().diskTotalPath(kDiskReadBytes), kRead);
    EXPECT_EQ(m_rebuilds.load(), 1);
}

TEST_F(DiskFiguresTest, ProcessLanguageNumberIsTheSystemLanguageUnlessASourceIsSet)
{
    platform::SystemVersion version;
    ASSERT_TRUE(platform::systemVersion(version));
    // The expected number comes from the system version and the user interface language.
    const std::uint16_t system = counterLanguageNumber(version, platform::userInterfaceLanguageId());
    ASSERT_NE(system, 0);
    EXPECT_EQ(processCounterLanguageNumber(), system);

    setUserInterfaceLanguageSource([] { return std::uint16_t{0x0408}; });  // Greek
    // The source's language id gives 8 in place of the system's number.
    EXPECT_EQ(processCounterLanguageNumber(), 8);
    // The language source is shared by the whole process; setting it to an empty function brings
    // back the system's number.
    setUserInterfaceLanguageSource({});
    EXPECT_EQ(processCounterLanguageNumber(), system);
}

}  // namespace
}  // namespace s::system::counter
