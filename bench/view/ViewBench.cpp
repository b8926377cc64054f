// The window front-end on a watched folder, as a user runs it, under an X server (run it with
// tests/support/with-xvfb.sh). The program is watched from outside: its window's presented
// frames through the X DAMAGE extension, its memory and processor time through /proc, and what
// it did through the summary it writes at its end with --stats. Prints `name value unit` lines,
// medians over the runs:
//
//   start_to_first_paint   ms  from starting the program to its window's first presented frame
//   latency_p50, _p95      ms  from a write to the first presented frame that changes the list
//                              (at "Real Time"), over the writes of a run
//   rss_idle               MB  resident memory with an empty list
//   rss_20000_rows         MB  the same with the log full at 20,000 (19,999 rows)
//   cpu_idle_minute        %   processor time of one core over a quiet minute at the 1 s period
//   burst_accounted        1   records logged, merged, dropped and lost over 100,000 creates
//   burst_send_max         ms  the longest the refresh task waited for the window during the burst
//
// Usage: ostrel_view_bench [--runs N] [--writes N] [--idle-seconds S] [--burst N] [--dir PARENT]
//                          [--ostrel PATH] [--only latency|burst|idle]
// --only measures one part alone (the others print 0).
// The watched folder is made in PARENT (default /dev/shm: a file system no build writes to, so
// that only the benchmark's own changes reach a watch that sees the whole file system).
#include "../support/Statistics.h"

#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
    int runs = 3;
    int writes = 40;
    int idleSeconds = 60;
    int burst = 100000;
    std::string parent = "/dev/shm";
    std::string ostrel = OSTREL_EXECUTABLE;
    std::string only;

    bool measures(std::string_view part) const { return only.empty() || only == part; }
};

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resident memory in MB.
double residentMegabytes(pid_t pid)
{
    const std::string status = readAll("/proc/" + std::to_string(pid) + "/status");
    const std::size_t line = status.find("VmRSS:");
    return line == std::string::npos ? 0 : std::atof(status.c_str() + line + 6) / 1024.0;
}

// User and system processor time in seconds.
double processorSeconds(pid_t pid)
{
    const std::string text = readAll("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Fields from the state (3) on; utime and stime are 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::stoull(field);
        if (index == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A fresh folder for one run: the settings the program reads, the folder it watches.
struct Scene {
    std::filesystem::path root;
    std::filesystem::path config;
    std::filesystem::path watched;

    Scene(const std::string& parent, int period, int logUpTo)
    {
        std::string pattern = parent + "/ostrel-view-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a folder in %s: %s\n", parent.c_str(), std::strerror(errno));
            std::exit(1);
        }
        root = pattern;
        config = root / "config";
        watched = root / "w";
        std::filesystem::create_directories(watched);
        s::reg::win::RegistryStore store((config / "ostrel" / "settings.xml").string());
        const auto settings = s::reg::MappedData::open(store, s::reg::saveDataKeyPath("Quillon Ostrel"));
        settings->setS32("MainWindow\\View", "RefreshFrequency", period);
        settings->setS32("MainWindow\\View", "LogUpTo", logUpTo);
    }
    ~Scene()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
};

// The program on the scene, with its standard error in a file.
class Program {
public:
    Program(const Options& options, const Scene& scene) : m_errors((scene.root / "stderr.txt").string())
    {
        std::vector<std::string> words = {options.ostrel, "--watch", scene.watched.string(), "--stats"};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // The settings of the scene, no session bus (no tray host, no file manager), the
        // language of the pack's first entry.
        std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + scene.config.string(), "LC_ALL=C"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry = *e;
            if (!entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("LC_ALL=") &&
                !entry.starts_with("DBUS_SESSION_BUS_ADDRESS="))
                environment.emplace_back(entry);
        }
        environment.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, m_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        started = Clock::now();
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            std::fprintf(stderr, "cannot start %s\n", argv[0]);
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() { stop(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return m_pid; }
    // Ends it as the session's end does, and returns what it wrote on standard error.
    std::string stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 300 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(100ms);
            if (::waitpid(m_pid, &status, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        return readAll(m_errors);
    }

    Clock::time_point started;

private:
    pid_t m_pid = -1;
    std::string m_errors;
};

// The program's windows as the X server sees them: every top-level window made from now on is
// watched for damage, so each frame the program presents is seen.
class XScreen {
public:
    XScreen()
    {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) {
            std::fprintf(stderr, "no X display: run under tests/support/with-xvfb.sh\n");
            std::exit(1);
        }
        int errorBase = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &errorBase)) {
            std::fprintf(stderr, "the X server has no DAMAGE extension\n");
            std::exit(1);
        }
        // A window may be gone by the time it is asked about (a program that ended): that is
        // no reason to end the benchmark.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        XSync(m_display, False);
    }
    ~XScreen() { XCloseDisplay(m_display); }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    struct Frame {
        Clock::time_point at;
        XRectangle area;
        bool ofMain = false;
    };

    // The next damage of a window of pid before the deadline.
    std::optional<Frame> nextFrame(pid_t pid, Clock::time_point deadline)
    {
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(m_display)) {
                    m_pids.erase(event.xcreatewindow.window);
                    XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportRawRectangles);
                    continue;
                }
                if (event.type != m_damageEvent + XDamageNotify)
                    continue;
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (pidOf(damage.drawable) != pid)
                    continue;
                if (m_main == 0 && damage.geometry.width >= 400 && damage.geometry.height >= 300)
                    m_main = damage.drawable;
                return Frame{Clock::now(), damage.area, damage.drawable == m_main};
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&connection, 1, static_cast<int>(std::min<long long>(left, 1000)));
        }
    }

    // The areas presented again and again while nothing changes in the watched folder (the
    // status line each cycle). An area seen once (a late whole-window frame of the start) is not
    // one of them: it would hide every later change of the list.
    std::vector<XRectangle> quietAreas(pid_t pid, std::chrono::milliseconds during)
    {
        std::vector<std::pair<XRectangle, int>> seen;
        const auto until = Clock::now() + during;
        while (auto frame = nextFrame(pid, until)) {
            if (!frame->ofMain)
                continue;
            const XRectangle& area = frame->area;
            auto same = std::find_if(seen.begin(), seen.end(), [&](const auto& entry) {
                return entry.first.x == area.x && entry.first.y == area.y && entry.first.width == area.width &&
                       entry.first.height == area.height;
            });
            if (same == seen.end())
                seen.emplace_back(area, 1);
            else
                ++same->second;
        }
        std::vector<XRectangle> areas;
        for (const auto& [area, times] : seen) {
            if (times >= 2)
                areas.push_back(area);
        }
        return areas;
    }

    // A new program's windows: the server may give them the ids of an earlier program's.
    void forgetMain()
    {
        m_main = 0;
        m_pids.clear();
    }

private:
    long pidOf(Window window)
    {
        if (auto known = m_pids.find(window); known != m_pids.end() && known->second != 0)
            return known->second;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long pid = 0;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && count == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        if (data != nullptr)
            XFree(data);
        m_pids[window] = pid;
        return pid;
    }

    ::Display* m_display = nullptr;
    int m_damageEvent = 0;
    Atom m_pidAtom = None;
    Window m_main = 0;
    std::map<Window, long> m_pids;
};

bool inside(const XRectangle& inner, const XRectangle& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool isQuiet(const XRectangle& area, const std::vector<XRectangle>& quiet)
{
    return std::any_of(quiet.begin(), quiet.end(), [&](const XRectangle& q) { return inside(area, q); });
}

// Waits for the main window's first frame; false when none came within 30 s.
bool waitFirstPaint(XScreen& screen, Program& program, double* milliseconds)
{
    const auto deadline = program.started + 30s;
    while (auto frame = screen.nextFrame(program.pid(), deadline)) {
        if (frame->ofMain) {
            *milliseconds = millisecondsBetween(program.started, frame->at);
            return true;
        }
    }
    return false;
}

// Lets the frames of the past settle: everything until nothing came for the given time.
void drain(XScreen& screen, pid_t pid, std::chrono::milliseconds quietFor, const std::vector<XRectangle>& quiet)
{
    for (;;) {
        bool changed = false;
        const auto until = Clock::now() + quietFor;
        while (auto frame = screen.nextFrame(pid, until)) {
            if (frame->ofMain && !isQuiet(frame->area, quiet)) {
                changed = true;
                break;
            }
        }
        if (!changed)
            return;
    }
}

void makeFiles(const std::filesystem::path& folder, const std::string& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::string path = (folder / (prefix + std::to_string(i))).string();
        ::mknod(path.c_str(), S_IFREG | 0644, 0);
    }
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

struct RunFigures {
    double firstPaint = 0;
    double latencyP50 = 0;
    double latencyP95 = 0;
    double rssIdle = 0;
    double rssFull = 0;
};

// At "Real Time" with the log at 20,000: first paint, write latency, memory.
RunFigures measureLatencyAndMemory(const Options& options, XScreen& screen)
{
    Scene scene(options.parent, 1, 20000);
    screen.forgetMain();
    Program program(options, scene);
    RunFigures figures;
    if (!waitFirstPaint(screen, program, &figures.firstPaint)) {
        std::fprintf(stderr, "the window never painted:\n%s\n", program.stop().c_str());
        std::exit(1);
    }
    std::this_thread::sleep_for(1500ms);
    const std::vector<XRectangle> quiet = screen.quietAreas(program.pid(), 1500ms);
    drain(screen, program.pid(), 300ms, quiet);
    figures.rssIdle = residentMegabytes(program.pid());

    std::vector<double> latencies;
    for (int i = 0; i < options.writes; ++i) {
        const std::string path = (scene.watched / ("written-" + std::to_string(i) + ".txt")).string();
        const auto before = Clock::now();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, "0123456789", 10);
            ::close(fd);
        }
        const auto deadline = before + 5s;
        double latency = millisecondsBetween(before, deadline);
        while (auto frame = screen.nextFrame(program.pid(), deadline)) {
            if (frame->ofMain && !isQuiet(frame->area, quiet)) {
                latency = millisecondsBetween(before, frame->at);
                break;
            }
        }
        latencies.push_back(latency);
        drain(screen, program.pid(), 250ms, quiet);
    }
    figures.latencyP50 = percentile(latencies, 0.50);
    figures.latencyP95 = percentile(latencies, 0.95);

    makeFiles(scene.watched, "full-", 25000);
    drain(screen, program.pid(), 2000ms, quiet);
    figures.rssFull = residentMegabytes(program.pid());
    program.stop();
    return figures;
}

double measureIdleProcessor(const Options& options, XScreen& screen)
{
    Scene scene(options.parent, 1000, 2000);
    screen.forgetMain();
    Program program(options, scene);
    double firstPaint = 0;
    if (!waitFirstPaint(screen, program, &firstPaint))
        return -1;
    std::this_thread::sleep_for(5s);
    const double before = processorSeconds(program.pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
    const double used = processorSeconds(program.pid()) - before;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    program.stop();
    return 100.0 * used / elapsed;
}

struct BurstFigures {
    double accounted = 0;
    double sendMax = 0;
};

std::uint64_t summaryNumber(const std::string& summary, const char* name)
{
    const std::regex pattern(std::string(name) + " ([0-9]+)");
    std::smatch match;
    return std::regex_search(summary, match, pattern) ? std::stoull(match[1].str()) : 0;
}

BurstFigures measureBurst(const Options& options, XScreen& screen)
{
    Scene scene(options.parent, 1, 20000);
    screen.forgetMain();
    Program program(options, scene);
    double firstPaint = 0;
    if (!waitFirstPaint(screen, program, &firstPaint))
        return {};
    std::this_thread::sleep_for(1500ms);
    const std::vector<XRectangle> quiet = screen.quietAreas(program.pid(), 1000ms);
    makeFiles(scene.watched, "burst-", options.burst);
    drain(screen, program.pid(), 3000ms, quiet);
    const std::string errors = program.stop();
    const std::size_t at = errors.rfind("ostrel: logged");
    if (at == std::string::npos) {
        std::fprintf(stderr, "no summary from the program:\n%s\n", errors.c_str());
        return {};
    }
    const std::string summary = errors.substr(at);
    const std::uint64_t accounted = summaryNumber(summary, "logged") + summaryNumber(summary, "merged") +
                                    summaryNumber(summary, "dropped") + summaryNumber(summary, "lost");
    BurstFigures figures;
    figures.accounted = static_cast<double>(accounted) / options.burst;
    figures.sendMax = static_cast<double>(summaryNumber(summary, "longest send")) / 1000.0;
    return figures;
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (name == "--writes")
            options.writes = std::max(1, std::atoi(value.c_str()));
        else if (name == "--idle-seconds")
            options.idleSeconds = std::max(1, std::atoi(value.c_str()));
        else if (name == "--burst")
            options.burst = std::max(1, std::atoi(value.c_str()));
        else if (name == "--dir")
            options.parent = value;
        else if (name == "--ostrel")
            options.ostrel = value;
        else if (name == "--only")
            options.only = value;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    utsname machine{};
    ::uname(&machine);
    std::printf("# machine: %s %s, %ld processors, %s, watched folder in %s\n", machine.sysname, machine.release,
                sysconf(_SC_NPROCESSORS_ONLN), ::geteuid() == 0 ? "as root (fanotify)" : "unprivileged (inotify)",
                options.parent.c_str());
    XScreen screen;
    std::vector<double> firstPaint, p50, p95, rssIdle, rssFull, idle, accounted, sendMax;
    for (int run = 0; run < options.runs; ++run) {
        const RunFigures figures = options.measures("latency") ? measureLatencyAndMemory(options, screen) : RunFigures{};
        firstPaint.push_back(figures.firstPaint);
        p50.push_back(figures.latencyP50);
        p95.push_back(figures.latencyP95);
        rssIdle.push_back(figures.rssIdle);
        rssFull.push_back(figures.rssFull);
        const BurstFigures burst = options.measures("burst") ? measureBurst(options, screen) : BurstFigures{};
        accounted.push_back(burst.accounted);
        sendMax.push_back(burst.sendMax);
        idle.push_back(options.measures("idle") ? measureIdleProcessor(options, screen) : 0);
        std::printf("# run %d: first paint %.1f ms, latency p50 %.1f p95 %.1f ms, rss %.1f / %.1f MB, "
                    "burst %.4f accounted, send max %.1f ms, idle %.3f %%\n",
                    run + 1, figures.firstPaint, figures.latencyP50, figures.latencyP95, figures.rssIdle,
                    figures.rssFull, burst.accounted, burst.sendMax, idle.back());
        std::fflush(stdout);
    }
    std::printf("start_to_first_paint %.1f ms\n", bench::median(firstPaint));
    std::printf("latency_p50 %.1f ms\n", bench::median(p50));
    std::printf("latency_p95 %.1f ms\n", bench::median(p95));
    std::printf("rss_idle %.1f MB\n", bench::median(rssIdle));
    std::printf("rss_20000_rows %.1f MB\n", bench::median(rssFull));
    std::printf("cpu_idle_minute %.3f %%\n", bench::median(idle));
    std::printf("burst_accounted %.4f 1\n", bench::median(accounted));
    std::printf("burst_send_max %.1f ms\n", bench::median(sendMax));
    return 0;
}
