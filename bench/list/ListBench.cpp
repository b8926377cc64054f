// The list's costs for 100 and for 20,000 change rows, on the headless backend in an 800 x 600
// skinned window. Each figure is printed as "figure/rows value unit", the median of 9 runs:
//
//   sort                 the list's stable merge sort by the program's sort order, rows shuffled
//   stable_sort          std::stable_sort of the same rows by the same comparison, same run
//   repaint              the list's whole visible area painted again
//   append_1000_batched  1,000 rows added from another thread with redraw held (one send)
//   remove_half          every second row taken out from another thread with redraw held
//   scroll_page          a page down (or up) on the scroll bar, painted
//   rss_per_1000_rows    resident memory the change records and their rows add, per 1,000 (kB;
//                        1,000 rows more than the figure's are made, for the appending)
//
// Then the filter box over a full log of 20,000 changes (the view's change log and list view in
// the same window size), medians of 9 runs:
//
//   refilter/20000            ms   the word "report" set as the filter, until the list is painted
//                                  again (about one row in eighteen stays)
//   refilter_clear/20000      ms   the same word taken away again, every row back and painted
//   keystroke_to_paint/20000  ms   95th percentile over the letters of "report" typed one by one
//                                  and taken away one by one, each until the list is painted
//   exclude_cost              µs/change  what 100 exclusions (50 folders, 45 "*.ext", 5 other
//                                  wildcards) add to the check of one arriving change
//
// "Until the list is painted" is the paint that the cycle's release of the held redraw asks for,
// presented on the window's thread while it serves the cycle: counted once, and not followed by
// a repaint of its own (a step that changes no rows paints nothing). A step whose rows changed
// and that presented nothing stops the bench, as its figure would leave out the paint. The cycle
// runs on one thread kept for all of them and woken per step, as the refresh task's is (a thread
// started per step added its start-up, up to milliseconds on a busy machine).

#include "ListPage.h"
#include "changelog/Change.h"
#include "changelog/ChangeFilters.h"
#include "changelog/ChangeLog.h"
#include "changelog/CycleIntake.h"
#include "changelog/Exclusions.h"
#include "changelog/KindCaptions.h"
#include "changelog/PathParts.h"
#include "changelog/PendingChanges.h"
#include "gui/drawer/Skinner.h"
#include "gui/listbox/ScrollBar.h"
#include "gui/skin/ThinWindow.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "support/Statistics.h"
#include "view/ListChangeView.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace lb = s::gui::listbox2;
namespace hl = s::platform::headless;
using s::gui::gallery::ChangeSamples;
using s::gui::win::ListBox2;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;
constexpr int kAppended = 1000;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void print(const char* figure, int rows, double value, const char* unit)
{
    std::printf("%s/%d %.4g %s\n", figure, rows, value, unit);
    std::fflush(stdout);
}

// Resident memory in kB.
double residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

void sortFigures(int count)
{
    const ChangeSamples samples(count);
    s::thread::PooledPtr<ListBox2> list(s::thread::take<ListBox2>());
    s::gui::gallery::defineChangeColumns(*list);
    std::vector<lb::Record*> shuffled = samples.rows();
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    // Small lists are sorted many times per run, so a run is long enough to time.
    const int repeats = std::max(1, 200000 / count);
    std::vector<double> listSort, standardSort;
    for (int run = 0; run < kRuns; ++run) {
        double total = 0;
        for (int r = 0; r < repeats; ++r) {
            list->clear();
            for (lb::Record* row : shuffled)
                list->addRow(row);
            const Clock::time_point start = Clock::now();
            list->sort();
            total += millisecondsSince(start);
        }
        listSort.push_back(total / repeats);

        total = 0;
        const lb::List& model = list->model();
        for (int r = 0; r < repeats; ++r) {
            std::vector<lb::Record*> rows = shuffled;
            const Clock::time_point start = Clock::now();
            std::stable_sort(rows.begin(), rows.end(),
                             [&model](const lb::Record* a, const lb::Record* b) { return model.compareRows(*a, *b) < 0; });
            total += millisecondsSince(start);
        }
        standardSort.push_back(total / repeats);
    }
    list->clear();
    print("sort", count, bench::median(listSort), "ms");
    print("stable_sort", count, bench::median(standardSort), "ms");
}

// One headless display and skinner on this thread for the lists' windows.
struct Desk {
    Desk()
    {
        display = system.openDisplay(nullptr);
        skinner.reset(s::gui::drawer::skin::makeSkinner());
        skinner->selectSkin("Black Black II");
    }
    void pump() { hl::pump(*display); }

    hl::HeadlessWindowSystem system;
    std::unique_ptr<s::platform::Display> display;
    s::thread::PooledPtr<s::gui::drawer::Skinner> skinner;
};

// A list in a skinned 800 x 600 window of the desk.
class ListWindow {
public:
    explicit ListWindow(Desk& desk) : m_desk(desk)
    {
        m_window = s::thread::take<s::gui::win::Window>();
        m_window->setBounds(0, 0, 800, 600);
        m_window->setSkinner(desk.skinner.get());
        m_window->createIn(*desk.display);
        m_box = s::gui::win::makeListBoxEx(100, 100);
        list = m_box->getList();
        s::gui::gallery::defineChangeColumns(*list);
        list->setFullRowSelect(true);
        list->setAlternateRows(true);
        m_window->add(m_box);
        m_window->show(s::platform::SW_SHOW);
        desk.pump();
    }
    ~ListWindow()
    {
        list->clear();
        m_desk.pump();
        m_window->recycle();
    }
    void fill(const std::vector<lb::Record*>& rows)
    {
        list->setRedrawSuspended(true);
        for (lb::Record* row : rows)
            list->addRow(row);
        list->sort();
        list->setRedrawSuspended(false);
        // The icons load on the cache's worker: let them arrive before anything is timed.
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            repaint();
        }
    }
    void repaint()
    {
        list->redraw();
        m_desk.pump();
    }
    // Runs work on another thread while this one serves the list's window.
    void fromWorker(const std::function<void()>& work)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
            wake();
        });
        serveUntil(done);
        worker.join();
    }
    // Serves the list's window until done is set (its setter calls wake), then what is left.
    void serveUntil(const std::atomic<bool>& done)
    {
        while (!done)
            m_desk.display->serveOnce(10);
        m_desk.pump();
    }
    void wake() { m_desk.display->wake(); }
    s::platform::NativeWindow& native() const { return *m_window->getNativeWindow(); }
    s::gui::win::ScrollBar* verticalBar() const { return m_box->getVerticalBar(); }

    ListBox2* list = nullptr;

private:
    Desk& m_desk;
    s::gui::win::Window* m_window = nullptr;
    s::gui::win::ListBoxEx* m_box = nullptr;
};

// A list window with its records, and the figures measured on it.
struct Subject {
    Subject(Desk& desk, int rows) : count(rows), window(desk)
    {
        window.repaint();
        // What the records and their rows add, shown and painted, beside the window and its list.
        const double before = residentKilobytes();
        samples = std::make_unique<ChangeSamples>(count + kAppended);
        shown.assign(samples->rows().begin(), samples->rows().begin() + count);
        appended.assign(samples->rows().begin() + count, samples->rows().end());
        window.fill(shown);
        rss = (residentKilobytes() - before) * 1000.0 / (count + kAppended);
    }
    ~Subject()
    {
        // The records take their rows out of the list as they go.
        samples.reset();
    }

    void measureOnce()
    {
        ListBox2& list = *window.list;
        constexpr int kRepeats = 20;
        Clock::time_point start = Clock::now();
        for (int r = 0; r < kRepeats; ++r)
            window.repaint();
        repaint.push_back(millisecondsSince(start) / kRepeats);

        const int page = list.verticalScroll().getView();
        start = Clock::now();
        for (int r = 0; r < kRepeats; ++r) {
            window.verticalBar()->scrollBy(r % 2 == 0 ? page : -page);
            window.repaint();
        }
        scroll.push_back(millisecondsSince(start) / kRepeats);

        double took = 0;
        window.fromWorker([&] {
            const Clock::time_point begin = Clock::now();
            list.setRedrawSuspended(true);
            for (lb::Record* row : appended)
                list.addRow(row);
            list.setRedrawSuspended(false);
            took = millisecondsSince(begin);
        });
        append.push_back(took);
        // Back to the rows the figures are for.
        window.fromWorker([&] {
            list.setRedrawSuspended(true);
            for (lb::Record* row : appended)
                list.removeRow(row, row->getSerial());
            list.setRedrawSuspended(false);
        });

        window.fromWorker([&] {
            const Clock::time_point begin = Clock::now();
            list.setRedrawSuspended(true);
            for (std::size_t i = 0; i < shown.size(); i += 2)
                list.removeRow(shown[i], shown[i]->getSerial());
            list.setRedrawSuspended(false);
            took = millisecondsSince(begin);
        });
        removeHalf.push_back(took);
        window.fromWorker([&] {
            list.setRedrawSuspended(true);
            for (std::size_t i = 0; i < shown.size(); i += 2)
                list.addRow(shown[i]);
            list.sort();
            list.setRedrawSuspended(false);
        });
    }

    void report() const
    {
        print("repaint", count, bench::median(repaint), "ms");
        print("append_1000_batched", count, bench::median(append), "ms");
        print("remove_half", count, bench::median(removeHalf), "ms");
        print("scroll_page", count, bench::median(scroll), "ms");
        print("rss_per_1000_rows", count, rss, "kB");
    }

    int count;
    ListWindow window;
    std::unique_ptr<ChangeSamples> samples;
    std::vector<lb::Record*> shown;
    std::vector<lb::Record*> appended;
    double rss = 0;
    std::vector<double> repaint, scroll, append, removeHalf;
};

namespace fa = s::file::gui::dialogs::fileaccess;

double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 95 / 100)];
}

// A thread of its own that runs work each time it is asked, as the refresh task's thread runs a
// cycle when the filter changes: started once and woken, not started per cycle.
class CycleThread {
public:
    CycleThread(std::function<void()> work, ListWindow& window)
        : m_work(std::move(work)), m_window(window), m_thread([this] { loop(); })
    {
    }
    ~CycleThread()
    {
        {
            std::lock_guard hold(m_lock);
            m_stop = true;
        }
        m_asked.notify_one();
        m_thread.join();
    }
    // One run of the work while this thread serves the window, then what it left to paint.
    void runOnce()
    {
        m_done = false;
        {
            std::lock_guard hold(m_lock);
            m_pending = true;
        }
        m_asked.notify_one();
        m_window.serveUntil(m_done);
    }

private:
    void loop()
    {
        std::unique_lock hold(m_lock);
        for (;;) {
            m_asked.wait(hold, [this] { return m_pending || m_stop; });
            if (m_stop)
                return;
            m_pending = false;
            hold.unlock();
            m_work();
            m_done = true;
            m_window.wake();
            hold.lock();
        }
    }

    std::function<void()> m_work;
    ListWindow& m_window;
    std::mutex m_lock;
    std::condition_variable m_asked;
    bool m_pending = false;
    bool m_stop = false;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The view's change log and list view on a list window of the desk, the log full.
class FilterSubject {
public:
    FilterSubject(Desk& desk, int count)
        : m_window(desk),
          m_view(*m_window.list, fa::KindCaptions("Create +", "Delete -", "Rename")),
          m_filters({"/"}),
          m_log(m_filters, m_view)
    {
        static const char* const kFolders[] = {"/home/ann/Documents", "/var/log", "/srv/data/project/src",
                                               "/home/ann/.cache/thumbnails", "/home/ann/Downloads"};
        static const char* const kNames[] = {"report-2024.pdf", "IMG_0042.JPG", "notes.txt", "main.cpp",
                                             "song.mp3",        "archive.tar.gz", "Makefile", "data.json",
                                             "index.html",      "photo.png",      "movie.mkv", "slides.odp",
                                             "budget.ods",      "letter.odt",     "syslog",    "font.ttf",
                                             "script.py",       "todo.md"};
        m_log.setLimit(count + 1);
        m_pending.setBound(static_cast<std::size_t>(count) + 1);
        m_pending.withLocked([&](std::vector<fa::Change*>& queue) {
            for (int i = 0; i < count; ++i) {
                const std::string path = std::string(kFolders[i % 5]) + "/" + std::to_string(i) + "-" +
                                         kNames[(i / 5) % 18];
                fa::PathParts parts;
                fa::splitPath(path, parts);
                fa::Change* change = s::thread::take<fa::Change>();
                change->setPath(path, parts, {});
                change->setKind(fa::ChangeKind::Written);
                change->setTime(1700000000000 + i);
                queue.push_back(change);
            }
        });
        cycle();
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m_window.repaint();
        }
    }

    // The text set, the cycle that follows it, the list painted: milliseconds. The window's thread
    // paints the cycle's rows while it serves the cycle (and pumps until nothing is left).
    double filterBy(const std::string& text)
    {
        const std::size_t rowsBefore = rowsShown();
        hl::takePresentedRects(m_window.native());
        const Clock::time_point start = Clock::now();
        m_filters.setText(text);
        cycle();
        const double took = millisecondsSince(start);
        if (rowsShown() != rowsBefore && hl::takePresentedRects(m_window.native()).empty()) {
            std::fprintf(stderr, "refilter: the rows of \"%s\" changed and nothing was painted\n", text.c_str());
            std::exit(1);
        }
        return took;
    }
    std::size_t rowsShown() const { return static_cast<std::size_t>(m_window.list->getRowCount()); }

private:
    // As the change session does: on a thread of its own while the window's thread serves the list.
    void cycle() { m_cycles.runOnce(); }
    void runCycle()
    {
        fa::BatchCounts counts;
        m_log.takeChanges(m_intake.take(m_pending, counts));
        m_intake.release();
        m_log.cycleEnded();
    }

    ListWindow m_window;
    fa::ListChangeView m_view;
    fa::PendingChanges m_pending;
    fa::ChangeFilters m_filters;
    fa::ChangeLog m_log;
    fa::CycleIntake m_intake;
    // Last: it stops before the log and the list go.
    CycleThread m_cycles{[this] { runCycle(); }, m_window};
};

void filterFigures(Desk& desk)
{
    constexpr int kRows = 20000;
    FilterSubject subject(desk, kRows);
    std::vector<double> refilter, clear, keystrokes;
    const std::string word = "report";
    for (int run = 0; run < kRuns; ++run) {
        refilter.push_back(subject.filterBy(word));
        if (run == 0)
            std::fprintf(stderr, "refilter: %zu of %d rows shown\n", subject.rowsShown(), kRows);
        clear.push_back(subject.filterBy(""));
        for (std::size_t length = 1; length <= word.size(); ++length)
            keystrokes.push_back(subject.filterBy(word.substr(0, length)));
        for (std::size_t length = word.size() - 1; length + 1 > 0; --length)
            keystrokes.push_back(subject.filterBy(word.substr(0, length)));
    }
    print("refilter", kRows, bench::median(refilter), "ms");
    print("refilter_clear", kRows, bench::median(clear), "ms");
    print("keystroke_to_paint", kRows, percentile95(keystrokes), "ms");
}

// Microseconds per check of the paths against the exclusions.
double checkMicroseconds(const fa::Exclusions& exclusions, const std::vector<std::string>& paths, int* excluded)
{
    constexpr int kRounds = 50;
    int hits = 0;
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& path : paths)
            hits += exclusions.excludes(path, {}) ? 1 : 0;
    }
    *excluded = hits / kRounds;
    return millisecondsSince(start) * 1000.0 / (static_cast<double>(paths.size()) * kRounds);
}

void exclusionFigures()
{
    std::vector<fa::Exclusion> rules;
    for (int i = 0; i < 50; ++i)
        rules.push_back({fa::Exclusion::Kind::Folder, "/home/ann/excluded-" + std::to_string(i) + "/cache"});
    for (int i = 0; i < 45; ++i)
        rules.push_back({fa::Exclusion::Kind::Name, "*.x" + std::to_string(i)});
    for (int i = 0; i < 5; ++i)
        rules.push_back({fa::Exclusion::Kind::Name, "~$*" + std::to_string(i) + ".tmp?"});
    // Arriving changes: most are kept, as in a day's use; a few of each kind are left out.
    std::vector<std::string> paths;
    for (int i = 0; i < 10000; ++i) {
        if (i % 50 == 0)
            paths.push_back("/home/ann/excluded-" + std::to_string(i % 50) + "/cache/entry-" + std::to_string(i));
        else if (i % 50 == 1)
            paths.push_back("/srv/build/object-" + std::to_string(i) + ".x" + std::to_string(i % 45));
        else
            paths.push_back("/home/ann/Documents/project-" + std::to_string(i % 37) + "/src/file-" +
                            std::to_string(i) + ".cpp");
    }
    fa::Exclusions none;
    fa::Exclusions hundred;
    hundred.set(rules);
    std::vector<double> added;
    int excluded = 0;
    for (int run = 0; run < kRuns; ++run) {
        int kept = 0;
        const double without = checkMicroseconds(none, paths, &kept);
        const double with = checkMicroseconds(hundred, paths, &excluded);
        added.push_back(with - without);
    }
    std::fprintf(stderr, "exclude_cost: %d of %zu paths excluded\n", excluded, paths.size());
    std::printf("exclude_cost %.4g µs/change\n", bench::median(added));
    std::fflush(stdout);
}

}  // namespace

int main()
{
    // The lists first, so their memory is measured on a heap that has freed nothing yet; the large
    // one first, so what is loaded once (fonts, the type database, icons) is spread over its rows.
    Desk desk;
    Subject large(desk, 20000);
    Subject small(desk, 100);
    for (const int rows : {100, 20000})
        sortFigures(rows);
    // The two lists side by side, run after run, so the machine's load falls on both alike.
    for (int run = 0; run < kRuns; ++run) {
        small.measureOnce();
        large.measureOnce();
    }
    small.report();
    large.report();
    filterFigures(desk);
    exclusionFigures();
    return 0;
}
