// What watching one folder costs while the rest of its file system is busy: the real program
// (`ostrel --console --watch DIR`) on a loop-mounted ext4 image, a writer making files at a steady
// pace in DIR, elsewhere on the same file system, or nowhere, and the program's CPU time over each
// stretch. fanotify (as root) marks the whole file system and is woken by the writes elsewhere
// too; inotify (run as nobody) watches DIR's folders only.
//
// Prints "name value unit" lines: for each backend and place, the median over the rounds of the
// program's CPU time as a share of one core, the writer's pace (--pace, files a second, each made,
// written and removed; --seconds per stretch) and the program's CPU time per file made elsewhere.
#include "ScratchFileSystem.h"
#include "../support/ProcessTimes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;

// How fast the writer makes files, and how long each stretch lasts.
struct Pace {
    int filesPerSecond = 20000;
    std::chrono::seconds stretch{5};
};


// The watching program, its standard output thrown away.
class Watcher {
public:
    Watcher(const std::string& program, const std::string& folder, bool asNobody)
    {
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(err[1], 2);
            if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(126);
            ::execl(program.c_str(), program.c_str(), "--console", "--watch", folder.c_str(), "--period", "100",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(err[1]);
        m_err = err[0];
    }
    ~Watcher()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_err >= 0)
            ::close(m_err);
    }

    pid_t pid() const { return m_pid; }
    // The line that names its backend ("ostrel: watching DIR (fanotify)"), once it is there.
    std::string started()
    {
        std::string text;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (text.find(")\n") == std::string::npos && Clock::now() < deadline) {
            pollfd wait{m_err, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(m_err, buffer, sizeof buffer);
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text.substr(0, text.find('\n'));
    }

private:
    pid_t m_pid = -1;
    int m_err = -1;
};

// Makes, writes and removes files in folder at the pace for the stretch, in a process of its own;
// how many it made.
long writeFor(const std::string& folder, const Pace& pace)
{
    int counted[2];
    if (::pipe(counted) != 0)
        return 0;
    const pid_t writer = ::fork();
    if (writer == 0) {
        long files = 0;
        timespec next{};
        ::clock_gettime(CLOCK_MONOTONIC, &next);
        const auto end = Clock::now() + pace.stretch;
        const char block[512] = {};
        while (Clock::now() < end) {
            // Ten files every five milliseconds.
            for (int i = 0; i < pace.filesPerSecond / 200; ++i, ++files) {
                const std::string name = folder + "/f" + std::to_string(files % 64);
                const int file = ::open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
                if (file >= 0) {
                    (void)!::write(file, block, sizeof block);
                    ::close(file);
                }
                ::unlink(name.c_str());
            }
            next.tv_nsec += 5000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
        (void)!::write(counted[1], &files, sizeof files);
        ::_exit(0);
    }
    ::close(counted[1]);
    long files = 0;
    if (::read(counted[0], &files, sizeof files) != sizeof files)
        files = 0;
    ::close(counted[0]);
    ::waitpid(writer, nullptr, 0);
    return files;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    Pace pace;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--pace") == 0)
            pace.filesPerSecond = std::max(200, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--seconds") == 0)
            pace.stretch = std::chrono::seconds(std::max(1, std::atoi(argv[i + 1])));
    }
    if (::geteuid() != 0) {
        std::fprintf(stderr, "ostrel_watch_scope_bench: run as root (a loop mount, and fanotify)\n");
        return 1;
    }
    bench::ScratchFileSystem scratch;
    std::string note;
    if (!scratch.create(note) || !scratch.isLoopMounted()) {
        std::fprintf(stderr, "ostrel_watch_scope_bench: no loop-mounted file system: %s\n", note.c_str());
        return 1;
    }
    utsname system{};
    ::uname(&system);
    std::printf("# machine: %u cores, %s %s; %s\n", std::thread::hardware_concurrency(), system.sysname,
                system.release, note.c_str());
    const std::string watched = scratch.root() + "/watched";
    const std::string elsewhere = scratch.root() + "/elsewhere";
    for (const std::string& folder : {watched, elsewhere}) {
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0777);
    }
    // nobody reaches the folders and runs a copy of the program from beside them.
    const std::filesystem::path base = std::filesystem::path(scratch.root()).parent_path();
    const std::string copy = (base / "ostrel").string();
    std::error_code error;
    std::filesystem::copy_file(OSTREL_EXECUTABLE, copy, std::filesystem::copy_options::overwrite_existing, error);
    for (const std::string& folder : {base.string(), scratch.root(), copy})
        ::chmod(folder.c_str(), 0755);

    struct Place {
        const char* name;
        const std::string* folder;
    };
    const Place places[] = {{"quiet", nullptr}, {"elsewhere", &elsewhere}, {"inside", &watched}};
    for (const bool asNobody : {false, true}) {
        const char* backend = asNobody ? "inotify" : "fanotify";
        std::vector<double> shares[3];
        std::vector<double> paces;
        // Microseconds of the program's CPU time per file made elsewhere, beyond its quiet time.
        std::vector<double> perFileElsewhere;
        for (int round = 0; round < rounds; ++round) {
            Watcher watcher(asNobody ? copy : std::string(OSTREL_EXECUTABLE), watched, asNobody);
            const std::string line = watcher.started();
            if (line.find(std::string("(") + backend + ")") == std::string::npos) {
                std::fprintf(stderr, "ostrel_watch_scope_bench: expected %s, the program said '%s'\n", backend,
                             line.c_str());
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            for (int p = 0; p < 3; ++p) {
                const double before = bench::processorSeconds(watcher.pid());
                const auto start = Clock::now();
                long files = 0;
                if (places[p].folder == nullptr)
                    std::this_thread::sleep_for(pace.stretch);
                else
                    files = writeFor(*places[p].folder, pace);
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                // What the last writes left queued is read within the stretch that follows.
                const double share = 100.0 * (bench::processorSeconds(watcher.pid()) - before) / seconds;
                shares[p].push_back(share);
                if (files > 0)
                    paces.push_back(static_cast<double>(files) / seconds);
                if (p == 1 && files > 0)
                    perFileElsewhere.push_back(1e6 * (share - shares[0].back()) / 100.0 * seconds / static_cast<double>(files));
                std::printf("# %s round %d %s: %.1f %% of a core, %ld files\n", backend, round + 1, places[p].name,
                            share, files);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
        for (int p = 0; p < 3; ++p)
            std::printf("%s_%s_cpu %.1f %%\n", backend, places[p].name, median(shares[p]));
        std::printf("%s_writer_pace %.0f files/s\n", backend, median(paces));
        std::printf("%s_elsewhere_per_file %.2f us\n", backend, median(perFileElsewhere));
    }
    return 0;
}
