#include "counters/DiskFigures.h"
#include "counters/PdhLibrary.h"

#include <gtest/gtest.h>

// fsync has no standard equivalent; the data must reach the disk for the figure to move.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace s::system::counter {
namespace {

namespace perf = platform::perf;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kWritten = 64 * kMiB;
constexpr const char* kWritePath = "\\PhysicalDisk(_Total)\\Disk Write Bytes/sec";
constexpr const char* kBusyPath = "\\PhysicalDisk(_Total)\\% Disk Time";
// Only against hangs: a sample normally comes every 900 ms.
constexpr Clock::duration kHangLimit = 120s;

// Every device name of /proc/diskstats.
std::vector<std::string> deviceNames()
{
    std::vector<std::string> names;
    std::ifstream stats("/proc/diskstats");
    std::string line;
    while (std::getline(stats, line)) {
        std::istringstream fields(line);
        std::string major, minor, name;
        if (fields >> major >> minor >> name)
            names.push_back(name);
    }
    return names;
}

// The disks _Total sums: the devices the provider knows as instances.
int summedDisks(const perf::EntryPoints& pdh)
{
    int count = 0;
    for (const std::string& name : deviceNames()) {
        const std::string path = "\\PhysicalDisk(" + name + ")\\% Disk Time";
        if (pdh.validatePath(path.c_str()) == perf::kSuccess)
            ++count;
    }
    return count;
}

// Writes the file in 1 MiB pieces of random data (nothing to compress) and waits until it is on disk.
bool writeAndSync(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::mt19937_64 random(20240601);
    std::vector<std::uint64_t> piece(kMiB / sizeof(std::uint64_t));
    bool ok = true;
    for (std::size_t done = 0; ok && done < kWritten; done += kMiB) {
        std::generate(piece.begin(), piece.end(), random);
        ok = ::write(fd, piece.data(), kMiB) == static_cast<ssize_t>(kMiB);
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// One collection of the sampler: when it began and the total write and busy values formatted
// after it.
struct Sample {
    Clock::time_point collectedAt;
    bool writeFormatted = false;
    bool writeValid = false;
    std::int64_t write = 0;
    bool busyValid = false;
    std::int64_t busy = 0;
};

// Passes every call on to the real provider and keeps every sample the sampler takes, so that
// the test counts samples instead of watching the clock. One is active at a time (its entry
// points are plain functions).
class SampleRecorder {
public:
    explicit SampleRecorder(const perf::EntryPoints& real);
    ~SampleRecorder() { s_active = nullptr; }
    SampleRecorder(const SampleRecorder&) = delete;
    SampleRecorder& operator=(const SampleRecorder&) = delete;

    const perf::EntryPoints& entryPoints() const { return m_recording; }

    std::size_t collections() const
    {
        std::lock_guard guard(m_lock);
        return m_samples.size();
    }
    std::vector<Sample> samples() const
    {
        std::lock_guard guard(m_lock);
        return m_samples;
    }
    // Waits until the samples satisfy done; false after kHangLimit.
    bool waitFor(const std::function<bool(const std::vector<Sample>&)>& done) const
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, kHangLimit, [&] { return done(m_samples); });
    }

private:
    static perf::Status addCounter(perf::QueryHandle query, const char* path, std::uintptr_t userData,
                                   perf::CounterHandle* counter)
    {
        SampleRecorder& self = *s_active;
        const perf::Status status = self.m_real.addCounter(query, path, userData, counter);
        if (status == perf::kSuccess && path != nullptr) {
            std::lock_guard guard(self.m_lock);
            if (std::string_view(path) == kWritePath)
                self.m_writeCounter = *counter;
            else if (std::string_view(path) == kBusyPath)
                self.m_busyCounter = *counter;
        }
        return status;
    }

    static perf::Status collect(perf::QueryHandle query)
    {
        SampleRecorder& self = *s_active;
        {
            std::lock_guard guard(self.m_lock);
            self.m_samples.push_back(Sample{Clock::now()});
        }
        self.m_changed.notify_all();
        return self.m_real.collectQueryData(query);
    }

    static perf::Status format(perf::CounterHandle counter, std::uint32_t format, std::uint32_t* type,
                               perf::FormattedValue* value)
    {
        SampleRecorder& self = *s_active;
        const perf::Status status = self.m_real.getFormattedCounterValue(counter, format, type, value);
        const bool valid = status == perf::kSuccess && value->status == perf::kSuccess;
        {
            std::lock_guard guard(self.m_lock);
            if (!self.m_samples.empty()) {
                Sample& sample = self.m_samples.back();
                if (counter == self.m_writeCounter) {
                    sample.writeFormatted = true;
                    sample.writeValid = valid;
                    sample.write = valid ? value->largeValue : 0;
                } else if (counter == self.m_busyCounter) {
                    sample.busyValid = valid;
                    sample.busy = valid ? value->largeValue : 0;
                }
            }
        }
        self.m_changed.notify_all();
        return status;
    }

    static inline std::atomic<SampleRecorder*> s_active{nullptr};

    perf::EntryPoints m_real;
    perf::EntryPoints m_recording;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    perf::CounterHandle m_writeCounter = nullptr;
    perf::CounterHandle m_busyCounter = nullptr;
    std::vector<Sample> m_samples;
};

SampleRecorder::SampleRecorder(const perf::EntryPoints& real) : m_real(real), m_recording(real)
{
    m_recording.addCounter = &SampleRecorder::addCounter;
    m_recording.collectQueryData = &SampleRecorder::collect;
    m_recording.getFormattedCounterValue = &SampleRecorder::format;
    s_active = this;
}

// The bytes the write rates of samples [from, to] account for, each over its own interval (the
// provider divides by the real time between two collections, which stretches under load).
double writtenBytes(const std::vector<Sample>& samples, std::size_t from, std::size_t to)
{
    double bytes = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i <= to && i < samples.size(); ++i) {
        if (!samples[i].writeValid)
            continue;
        const std::chrono::duration<double> interval = samples[i].collectedAt - samples[i - 1].collectedAt;
        bytes += static_cast<double>(samples[i].write) * interval.count();
    }
    return bytes;
}

TEST(RealProviderTest, WritingAndSyncingRaisesTheWriteFigureAndBusyStaysWithinTheDisks)
{
    if (!std::ifstream("/proc/diskstats"))
        GTEST_SKIP() << "this system has no /proc/diskstats";

    system::win::DllLocater locater(OSTREL_PROVIDER_FOLDER);
    std::vector<std::string> notices;
    PdhLibrary library(locater, [&notices](const std::string& text) { notices.push_back(text); });
    const perf::EntryPoints& provider = library.load();
    ASSERT_TRUE(notices.empty()) << notices.front();
    ASSERT_TRUE(provider.isComplete());
    SampleRecorder recorder(provider);
    MissingRegistrationStore store;
    DiskFigures figures(DiskFigures::Services{
        [&recorder]() -> const perf::EntryPoints& { return recorder.entryPoints(); },
        &store,
        [] { return std::uint16_t{9}; },
        [] { return false; },
    });

    // As the refresh loop asks for them; a rate has no value before two samples.
    std::int64_t busy = -1, read = -1, write = -1;
    figures.getDiskBusyPercent(busy);
    figures.getDiskReadBytesPerSec(read);
    EXPECT_FALSE(figures.getDiskWriteBytesPerSec(write));
    EXPECT_EQ(figures.currentNames().get(kPhysicalDiskObject), "PhysicalDisk");
    ASSERT_TRUE(recorder.waitFor([](const std::vector<Sample>& samples) {
        return std::any_of(samples.begin(), samples.end(), [](const Sample& s) { return s.writeValid; });
    })) << "the write figure never became valid";
    EXPECT_TRUE(figures.getDiskWriteBytesPerSec(write));

    // The build tree is on a real disk; a temporary folder may be in memory.
    const std::string file = (std::filesystem::current_path() / "disk-figures-write-test.bin").string();
    const std::size_t first = recorder.collections();
    const bool written = writeAndSync(file);
    const std::size_t synced = recorder.collections();
    std::filesystem::remove(file);
    ASSERT_TRUE(written) << "could not write " << file;

    // Three samples begun after the data was on disk.
    const std::size_t last = synced + 2;
    ASSERT_TRUE(recorder.waitFor([last](const std::vector<Sample>& samples) {
        return samples.size() > last && samples[last].writeFormatted;
    })) << "the sampler stopped";
    const std::vector<Sample> samples = recorder.samples();
    std::int64_t maxWrite = 0;
    for (std::size_t i = first; i <= last; ++i)
        maxWrite = std::max(maxWrite, samples[i].write);
    EXPECT_GT(maxWrite, 0);
    EXPECT_GT(writtenBytes(samples, first, last), static_cast<double>(kWritten) / 2);

    const int disks = summedDisks(provider);
    std::vector<std::int64_t> busyValues;
    for (const Sample& sample : samples) {
        if (sample.busyValid)
            busyValues.push_back(sample.busy);
    }
    ASSERT_FALSE(busyValues.empty());
    ASSERT_TRUE(figures.getDiskBusyPercent(busy));
    busyValues.push_back(busy);
    for (std::int64_t percent : busyValues) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100 * disks) << disks << " disks";
    }
}

}  // namespace
}  // namespace s::system::counter
