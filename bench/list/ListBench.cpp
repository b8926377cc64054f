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

#include "ListPage.h"
#include "gui/drawer/Skinner.h"
#include "gui/listbox/ScrollBar.h"
#include "gui/skin/ThinWindow.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "support/Statistics.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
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
            m_desk.display->wake();
        });
        while (!done)
            m_desk.display->serveOnce(10);
        worker.join();
        m_desk.pump();
    }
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
    return 0;
}
