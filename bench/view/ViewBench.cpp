// The window front-end on a watched folder, as a user runs it, under an X server (run it with
// tests/support/with-xvfb.sh). The program is watched from outside: its window's presented
// frames through the X DAMAGE extension, its memory and processor time through /proc, and what
// it did through the summary it writes at its end with --stats. Prints `name value unit` lines,
// medians over the runs:
//
//   start_to_first_paint      ms  from starting the program to its window's first presented frame
//   latency_realtime_p50, _p95
//                             ms  from a write to the first presented frame that changes the list
//                                 (at "Real Time"), over the writes of a run
//   rss_idle                  MB  resident memory with an empty list
//   rss_20000_rows            MB  the same with the log full at 20,000 (19,999 rows)
//   cpu_idle_minute           %   processor time of one core over a quiet minute at the 1 s period
//   cpu_idle_minute_realtime  %   the same at "Real Time"
//   wakeups_idle_per_s        1/s the voluntary context switches of all the program's threads per
//                                 second over the quiet minute at the 1 s period
//   burst_accounted           1   records logged, merged, dropped and lost over 100,000 creates
//   burst_send_max            ms  the longest the refresh task waited for the window during the burst
//   burst_cpu_per_change_realtime, _1s
//                             us  processor time of the program from the start of the burst until
//                                 it is idle again, per create, at "Real Time" and at 1 s (its
//                                 threads' nanosecond counts, not the 10 ms ticks)
//   burst_cpu_ratio_realtime_to_1s
//                             1   the two above, one over the other in each run
//   menu_open_idle_p95        ms  from a click on "View" in the menu bar to the menu's first
//                                 presented frame, at "Real Time" with nothing changing
//   menu_open_during_burst_p95
//                             ms  the same while a burst of creates runs
//   menu_clicks_unanswered    1   clicks on "View" that opened nothing within 500 ms (and were
//                                 given again), over both
//
// Usage: ostrel_view_bench [--runs N] [--writes N] [--idle-seconds S] [--burst N] [--dir PARENT]
//                          [--ostrel PATH] [--before PATH] [--only latency|burst|idle|menu]
// --only measures one part alone (the others print 0). --before PATH measures that program too, in
// the same runs, one after the other, and prints its figures with the suffix _before.
// The watched folder is made in PARENT (default /dev/shm: a file system no build writes to, so
// that only the benchmark's own changes reach a watch that sees the whole file system).
#include "../support/ProcessTimes.h"
#include "../support/Statistics.h"

#include "settings/RegMappedData.h"
#include "settings/RegistryStore.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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
    std::string before;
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

// The voluntary context switches of every thread of pid: each is a time a thread went to sleep.
double voluntarySwitches(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (folder == nullptr)
        return 0;
    double sum = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string status = readAll(tasks + "/" + entry->d_name + "/status");
        const std::size_t line = status.find("\nvoluntary_ctxt_switches:");
        if (line != std::string::npos)
            sum += std::atof(status.c_str() + line + 25);
    }
    ::closedir(folder);
    return sum;
}


// Processor time of every thread of pid, in nanoseconds (/proc/pid/task/*/schedstat), with the
// threads it was summed over: the ticks of /proc/pid/stat are 10 ms, and a burst's whole cost is
// a few tens of them, too coarse for a ratio of two bursts.
struct ThreadTimes {
    double seconds = 0;
    std::set<std::string> threads;
};

ThreadTimes threadTimes(pid_t pid)
{
    ThreadTimes times;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (folder == nullptr)
        return times;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string stat = readAll(tasks + "/" + entry->d_name + "/schedstat");
        if (stat.empty())
            continue;
        times.seconds += std::atof(stat.c_str()) / 1e9;
        times.threads.insert(entry->d_name);
    }
    ::closedir(folder);
    return times;
}

// The processor time pid used since before: summed per thread when every thread of then is still
// there (a thread that ended took its count with it), else the process's ticks.
double processorSecondsSince(pid_t pid, const ThreadTimes& before, double ticksBefore)
{
    const ThreadTimes now = threadTimes(pid);
    const bool allThere = !before.threads.empty() &&
                          std::includes(now.threads.begin(), now.threads.end(), before.threads.begin(), before.threads.end());
    return allThere ? now.seconds - before.seconds : bench::processorSeconds(pid) - ticksBefore;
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
    Program(const std::string& executable, const Scene& scene) : m_errors((scene.root / "stderr.txt").string())
    {
        std::vector<std::string> words = {executable, "--watch", scene.watched.string(), "--stats"};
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

    // The strip at the bottom of the main window that holds the status line: frames there never
    // show a change of the list.
    XRectangle statusStrip()
    {
        constexpr int kStripHeight = 28;
        XWindowAttributes attributes{};
        if (m_main == 0 || XGetWindowAttributes(m_display, m_main, &attributes) == 0)
            return {};
        return {0, static_cast<short>(std::max(attributes.height - kStripHeight, 0)),
                static_cast<unsigned short>(attributes.width), static_cast<unsigned short>(kStripHeight)};
    }

    // A point of the main window on the screen; false before its first frame.
    bool mainPoint(int windowX, int windowY, int* x, int* y)
    {
        Window child = 0;
        return m_main != 0 &&
               XTranslateCoordinates(m_display, m_main, DefaultRootWindow(m_display), windowX, windowY, x, y, &child);
    }
    // The pointer to (x, y), where the next click is given.
    void movePointer(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XFlush(m_display);
    }
    // A click of the button where the pointer is, through XTEST, the release a little after the
    // press as a hand gives it.
    void click(unsigned button)
    {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, 20);
        XFlush(m_display);
    }
    bool hasTest()
    {
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        return XTestQueryExtension(m_display, &event, &error, &major, &minor) != 0;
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
RunFigures measureLatencyAndMemory(const Options& options, const std::string& executable, XScreen& screen)
{
    Scene scene(options.parent, 1, 20000);
    screen.forgetMain();
    Program program(executable, scene);
    RunFigures figures;
    if (!waitFirstPaint(screen, program, &figures.firstPaint)) {
        std::fprintf(stderr, "the window never painted:\n%s\n", program.stop().c_str());
        std::exit(1);
    }
    std::this_thread::sleep_for(1500ms);
    std::vector<XRectangle> quiet = screen.quietAreas(program.pid(), 2500ms);
    // A status label that changed once is no change of the list either.
    quiet.push_back(screen.statusStrip());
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

struct IdleFigures {
    double processor = -1;
    double wakeups = -1;
};

// Processor time and wake-ups over a quiet stretch at the period.
IdleFigures measureIdle(const Options& options, const std::string& executable, XScreen& screen, int period)
{
    Scene scene(options.parent, period, 2000);
    screen.forgetMain();
    Program program(executable, scene);
    double firstPaint = 0;
    if (!waitFirstPaint(screen, program, &firstPaint))
        return {};
    std::this_thread::sleep_for(5s);
    const double before = bench::processorSeconds(program.pid());
    const double switchesBefore = voluntarySwitches(program.pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
    const double used = bench::processorSeconds(program.pid()) - before;
    const double switches = voluntarySwitches(program.pid()) - switchesBefore;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    program.stop();
    return {100.0 * used / elapsed, switches / elapsed};
}

// Waits until the program has been idle for two seconds in a row (under 20 ms of processor time
// in each, a tick or two); false after two minutes.
bool waitIdle(pid_t pid)
{
    const auto end = Clock::now() + 120s;
    int quietSeconds = 0;
    while (quietSeconds < 2 && Clock::now() < end) {
        const double before = bench::processorSeconds(pid);
        std::this_thread::sleep_for(1s);
        quietSeconds = bench::processorSeconds(pid) - before < 0.02 ? quietSeconds + 1 : 0;
    }
    return quietSeconds >= 2;
}

struct BurstFigures {
    double accounted = 0;
    double sendMax = 0;
    // Microseconds of processor time per create.
    double processorPerChange = 0;
};

std::uint64_t summaryNumber(const std::string& summary, const char* name)
{
    const std::regex pattern(std::string(name) + " ([0-9]+)");
    std::smatch match;
    return std::regex_search(summary, match, pattern) ? std::stoull(match[1].str()) : 0;
}

BurstFigures measureBurst(const Options& options, const std::string& executable, XScreen& screen, int period)
{
    Scene scene(options.parent, period, 20000);
    screen.forgetMain();
    Program program(executable, scene);
    double firstPaint = 0;
    if (!waitFirstPaint(screen, program, &firstPaint) || !waitIdle(program.pid()))
        return {};
    const double ticksBefore = bench::processorSeconds(program.pid());
    const ThreadTimes before = threadTimes(program.pid());
    makeFiles(scene.watched, "burst-", options.burst);
    const bool settled = waitIdle(program.pid());
    const double used = processorSecondsSince(program.pid(), before, ticksBefore);
    const std::string errors = program.stop();
    const std::size_t at = errors.rfind("ostrel: logged");
    if (!settled || at == std::string::npos) {
        std::fprintf(stderr, "the burst did not settle or no summary came from the program:\n%s\n", errors.c_str());
        return {};
    }
    const std::string summary = errors.substr(at);
    const std::uint64_t accounted = summaryNumber(summary, "logged") + summaryNumber(summary, "merged") +
                                    summaryNumber(summary, "dropped") + summaryNumber(summary, "lost");
    BurstFigures figures;
    figures.accounted = static_cast<double>(accounted) / options.burst;
    figures.sendMax = static_cast<double>(summaryNumber(summary, "longest send")) / 1000.0;
    figures.processorPerChange = 1e6 * used / options.burst;
    return figures;
}

// A click on "View" in the menu bar opens the View menu: the time from the click to the menu's
// first frame. A click that opens nothing within 500 ms is followed by another, and counted in
// unanswered; 3000 ms when no menu came after three clicks. The menu bar ignores a press within
// 500 ms of its popup closing (the click that closed a popup must not open it again), and the
// next menu's click comes about 250 ms after the closing click: so every menu but a sequence's
// first has one unanswered click, by the bar's design.
double openMenu(XScreen& screen, pid_t pid, int x, int y, int& unanswered)
{
    // The pointer rests on the caption before the click, as a hand's does.
    screen.movePointer(x, y);
    std::this_thread::sleep_for(50ms);
    double open = 3000;
    for (int attempt = 0; attempt < 3 && open >= 3000; ++attempt) {
        const auto clicked = Clock::now();
        screen.click(Button1);
        while (auto frame = screen.nextFrame(pid, clicked + 500ms)) {
            if (!frame->ofMain) {
                open = millisecondsBetween(clicked, frame->at);
                break;
            }
        }
        if (open >= 3000)
            ++unanswered;
    }
    if (open >= 3000)
        std::fprintf(stderr, "no menu opened after three clicks\n");
    else
        screen.click(Button1);  // a second click on the caption closes the menu again
    // The menu's closing and the list's frames meanwhile.
    const auto settle = Clock::now() + 200ms;
    while (screen.nextFrame(pid, settle)) {
    }
    return open;
}

struct MenuFigures {
    double idle = -1;
    double duringBurst = -1;
    int unanswered = 0;
};

// At "Real Time": 20 menus opened on a quiet program, then menus opened while bursts of creates
// run (up to three bursts, until 20 menus opened during them); the 95th percentiles.
MenuFigures measureMenus(const Options& options, const std::string& executable, XScreen& screen)
{
    Scene scene(options.parent, 1, 20000);
    screen.forgetMain();
    Program program(executable, scene);
    double firstPaint = 0;
    int x = 0;
    int y = 0;
    // "View", the menu bar's first caption, at the window's top left (96 DPI).
    if (!waitFirstPaint(screen, program, &firstPaint) || !waitIdle(program.pid()) || !screen.mainPoint(22, 16, &x, &y))
        return {};
    MenuFigures figures;
    std::vector<double> quiet;
    for (int i = 0; i < 20; ++i)
        quiet.push_back(openMenu(screen, program.pid(), x, y, figures.unanswered));
    std::vector<double> busy;
    for (int burst = 0; burst < 3 && busy.size() < 20; ++burst) {
        std::atomic<bool> done{false};
        std::thread creates([&] {
            makeFiles(scene.watched, "menu-" + std::to_string(burst) + "-", options.burst);
            done = true;
        });
        std::this_thread::sleep_for(100ms);
        while (!done)
            busy.push_back(openMenu(screen, program.pid(), x, y, figures.unanswered));
        creates.join();
        waitIdle(program.pid());
    }
    program.stop();
    figures.idle = percentile(quiet, 0.95);
    figures.duringBurst = percentile(busy, 0.95);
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
        else if (name == "--before")
            options.before = value;
        else if (name == "--only")
            options.only = value;
    }
    return options;
}

}  // namespace

// Every figure of one program over the runs.
struct Figures {
    std::vector<double> firstPaint, p50, p95, rssIdle, rssFull, idle, idleRealTime, wakeups, accounted, sendMax,
        burstRealTime, burst1s, burstRatio, menuIdle, menu, unanswered;

    void measure(const Options& options, const std::string& executable, XScreen& screen, int run, const char* name)
    {
        const RunFigures figures =
            options.measures("latency") ? measureLatencyAndMemory(options, executable, screen) : RunFigures{};
        firstPaint.push_back(figures.firstPaint);
        p50.push_back(figures.latencyP50);
        p95.push_back(figures.latencyP95);
        rssIdle.push_back(figures.rssIdle);
        rssFull.push_back(figures.rssFull);
        const BurstFigures realTime = options.measures("burst") ? measureBurst(options, executable, screen, 1) : BurstFigures{};
        const BurstFigures oneSecond =
            options.measures("burst") ? measureBurst(options, executable, screen, 1000) : BurstFigures{};
        accounted.push_back(realTime.accounted);
        sendMax.push_back(realTime.sendMax);
        burstRealTime.push_back(realTime.processorPerChange);
        burst1s.push_back(oneSecond.processorPerChange);
        burstRatio.push_back(oneSecond.processorPerChange > 0 ? realTime.processorPerChange / oneSecond.processorPerChange
                                                              : 0);
        const IdleFigures quiet = options.measures("idle") ? measureIdle(options, executable, screen, 1000) : IdleFigures{};
        const IdleFigures quietRealTime =
            options.measures("idle") ? measureIdle(options, executable, screen, 1) : IdleFigures{};
        idle.push_back(quiet.processor);
        wakeups.push_back(quiet.wakeups);
        idleRealTime.push_back(quietRealTime.processor);
        const MenuFigures menus = options.measures("menu") ? measureMenus(options, executable, screen) : MenuFigures{};
        menuIdle.push_back(menus.idle);
        menu.push_back(menus.duringBurst);
        unanswered.push_back(menus.unanswered);
        std::printf("# run %d, %s: first paint %.1f ms, latency p50 %.1f p95 %.1f ms, rss %.1f / %.1f MB, "
                    "burst %.4f accounted, send max %.1f ms, cpu per change %.2f us (real time) %.2f us (1 s), "
                    "idle %.3f %% (1 s) %.3f %% (real time), %.2f wake-ups/s, menu p95 %.1f ms (quiet) %.1f ms (burst)\n",
                    run + 1, name, figures.firstPaint, figures.latencyP50, figures.latencyP95, figures.rssIdle,
                    figures.rssFull, realTime.accounted, realTime.sendMax, realTime.processorPerChange,
                    oneSecond.processorPerChange, quiet.processor, quietRealTime.processor, quiet.wakeups, menus.idle,
                    menus.duringBurst);
        std::fflush(stdout);
    }

    void print(const char* suffix) const
    {
        const auto line = [suffix](const char* name, double value, const char* format, const char* unit) {
            std::printf("%s%s ", name, suffix);
            std::printf(format, value);
            std::printf(" %s\n", unit);
        };
        line("start_to_first_paint", bench::median(firstPaint), "%.1f", "ms");
        line("latency_realtime_p50", bench::median(p50), "%.1f", "ms");
        line("latency_realtime_p95", bench::median(p95), "%.1f", "ms");
        line("rss_idle", bench::median(rssIdle), "%.1f", "MB");
        line("rss_20000_rows", bench::median(rssFull), "%.1f", "MB");
        line("cpu_idle_minute", bench::median(idle), "%.3f", "%");
        line("cpu_idle_minute_realtime", bench::median(idleRealTime), "%.3f", "%");
        line("wakeups_idle_per_s", bench::median(wakeups), "%.2f", "1/s");
        line("burst_accounted", bench::median(accounted), "%.4f", "1");
        line("burst_send_max", bench::median(sendMax), "%.1f", "ms");
        line("burst_cpu_per_change_realtime", bench::median(burstRealTime), "%.2f", "us");
        line("burst_cpu_per_change_1s", bench::median(burst1s), "%.2f", "us");
        line("burst_cpu_ratio_realtime_to_1s", bench::median(burstRatio), "%.3f", "1");
        line("menu_open_idle_p95", bench::median(menuIdle), "%.1f", "ms");
        line("menu_open_during_burst_p95", bench::median(menu), "%.1f", "ms");
        line("menu_clicks_unanswered", bench::median(unanswered), "%.0f", "1");
    }
};

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    utsname machine{};
    ::uname(&machine);
    std::printf("# machine: %s %s, %ld processors, %s, watched folder in %s\n", machine.sysname, machine.release,
                sysconf(_SC_NPROCESSORS_ONLN), ::geteuid() == 0 ? "as root (fanotify)" : "unprivileged (inotify)",
                options.parent.c_str());
    XScreen screen;
    if (options.measures("menu") && !screen.hasTest()) {
        std::fprintf(stderr, "the X server has no XTEST extension\n");
        return 1;
    }
    Figures figures;
    Figures before;
    for (int run = 0; run < options.runs; ++run) {
        figures.measure(options, options.ostrel, screen, run, "this build");
        if (!options.before.empty())
            before.measure(options, options.before, screen, run, "before");
    }
    figures.print("");
    if (!options.before.empty())
        before.print("_before");
    return 0;
}
