// The status bar's disk graph and the menus: how long repainting a counter with 1,000 samples
// per series takes, and how long a popup menu takes from being asked for to its first paint.
// Headless; prints the medians as "name value unit" lines.
#include "../support/Statistics.h"
#include "gui/component/Window.h"
#include "gui/menu/MenuItem.h"
#include "gui/menu/MenuSession.h"
#include "gui/menu/PopupMenu.h"
#include "gui/skin/ThinWindow.h"
#include "gui/status/Counter.h"
#include "gui/status/StatusBar.h"
#include "platform/Messages.h"
#include "platform/headless/HeadlessWindowSystem.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace s::gui;
using namespace s::gui::win;
namespace hl = s::platform::headless;
using Clock = std::chrono::steady_clock;

// Wall-clock time from start until now, in microseconds as a double, so a median keeps its
// fractions.
double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A skinned window of the program's width with the status bar and its graph 1,000 pixels wide:
// every one of the 999 complete samples of both series is drawn.
double counterPaint(hl::HeadlessWindowSystem& system, drawer::Skinner& skinner, int runs)
{
    // The window is 1100 pixels wide, leaving room for the 1000-pixel graph inside the status bar.
    std::unique_ptr<s::platform::Display> display = system.openDisplay(nullptr);
    Window* window = s::thread::take<Window>();
    window->setBounds(0, 0, 1100, 120);
    window->setSkinner(&skinner);
    window->createIn(*display);
    StatusBar* bar = makeStatusBar();
    bar->setFixedHeight(16, false);
    Counter* graph = makeCounter(-1, 90);
    graph->setFixedWidth(1000, false);
    graph->setShowSecondSeries(true);
    // Each series holds up to 1000 values and scales itself automatically, with a top of at least
    // 1024.
    for (counter::CounterData* series : {graph->getFirstSeries(), graph->getSecondSeries()}) {
        series->setCapacity(1000);
        series->setAutoScale(true);
        series->setMinimumTop(1024);
    }
    // The values are deterministic but spread out. For example, i = 3 gives 3 × 7919 = 23757 in
    // the first series, and i = 1 gives 104729 mod 20000 = 4729 in the second.
    for (int i = 0; i < 1000; ++i) {
        graph->getFirstSeries()->addValue((i * 7919) % 50000);
        graph->getSecondSeries()->addValue((i * 104729) % 20000);
    }
    bar->add(graph);
    window->setStatusBar(bar);
    window->show(s::platform::SW_SHOW);
    // The display is pumped once before timing starts, so painting caused by show() is not counted
    // in the first run.
    hl::pump(*display);
    std::vector<double> times;
    // Each run asks for a redraw of the graph alone and pumps the display inside the timed span,
    // so one sample covers the repaint of both 1000-value series.
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        graph->redraw();
        hl::pump(*display);
        times.push_back(microsecondsSince(start));
    }
    window->recycle();
    return bench::median(times);
}

// The program's View menu (ten entries, two submenus) opened on a skinned window: from the call
// to the moment its popup has presented its first paint, seen from another thread.
double menuOpenToFirstPaint(hl::HeadlessWindowSystem& system, drawer::Skinner& skinner, int runs)
{
    std::unique_ptr<s::platform::Display> display = system.openDisplay(nullptr);
    Window* owner = s::thread::take<Window>();
    owner->setBounds(100, 100, 800, 600);
    owner->setSkinner(&skinner);
    owner->createIn(*display);
    owner->show(s::platform::SW_SHOW);
    hl::pump(*display);

    using menuitem::makeMenuItem;
    s::thread::PooledPtr<PopupMenu> view(makePopupMenu("View", nullptr));
    PopupMenu* refresh = makePopupMenu("Refresh Frequency", nullptr);
    for (const char* text : {"Real Time", "0.5 Second", "1 Second", "2 Seconds", "3 Seconds", "5 Seconds", "10 Seconds",
                             "30 Seconds", "1 Minute", "5 Minutes"})
        refresh->addItem(makeMenuItem(text, 501));
    PopupMenu* logs = makePopupMenu("Keep Logs Up To", nullptr);
    logs->addItem(makeMenuItem("Clear Log", 600));
    view->addSubmenu(refresh);
    view->addSubmenu(logs);
    view->addItem(menuitem::makeSeparator());
    for (const char* text : {"Keep on Top", "Iconize on Mouse-Wheel Click", "Start on System Boot"})
        view->addItem(makeMenuItem(text, 100));
    view->addItem(menuitem::makeSeparator());
    view->addItem(makeMenuItem("Skin", 200));
    view->addItem(makeMenuItem("Language", 300));
    view->addItem(menuitem::makeSeparator());
    view->addItem(makeMenuItem("Exit", 999));

    // The id lets the watcher thread run its checks on the owner's side through invoke, rather
    // than touching menu objects from its own thread.
    const s::platform::WindowId ownerId = owner->getWindowId();
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        // The flag is reset for every run. The watcher keeps polling until one check finds that
        // the active session's first popup has presented rectangles.
        std::atomic<bool> painted{false};
        Clock::time_point start;
        // Each check goes through invoke. A paint counts once the popup's native window reports
        // presented rectangles. After that the watcher presses and releases Escape to close the
        // menu, and returns the elapsed microseconds.
        auto watcher = std::async(std::launch::async, [&] {
            double elapsed = 0;
            while (!painted) {
                s::platform::invoke(ownerId, [&] {
                    MenuSession* session = MenuSession::active();
                    Window* popup = session != nullptr ? session->popupAt(0) : nullptr;
                    if (popup != nullptr && popup->getNativeWindow() != nullptr &&
                        !hl::takePresentedRects(*popup->getNativeWindow()).empty()) {
                        elapsed = microsecondsSince(start);
                        painted = true;
                    }
                });
            }
            hl::pressKey(*display, s::platform::VK_ESCAPE);
            hl::releaseKey(*display, s::platform::VK_ESCAPE);
            return elapsed;
        });
        // start is set after the watcher thread has been launched, so thread start-up is not part
        // of the measured time.
        start = Clock::now();
        view->showBelow(300, 200, owner);
        // The watcher reports microseconds; dividing by 1000 gives the milliseconds that main
        // prints for this figure.
        times.push_back(watcher.get() / 1000.0);
        // Pumping after each run handles the Escape key events before the next run opens the menu
        // again.
        hl::pump(*display);
    }
    owner->recycle();
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    // Defaults to 101 runs. A non-numeric argument parses as 0 and is rejected by the check that
    // follows.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 101;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: %s [runs]\n", argv[0]);
        return 2;
    }
    hl::HeadlessWindowSystem system;
    s::thread::PooledPtr<drawer::Skinner> skinner(drawer::skin::makeSkinner());
    // Both measurements use this same skinner and skin.
    skinner->selectSkin("Black Black II");
    std::printf("counter_paint_1000_samples_per_series %.1f us\n", counterPaint(system, *skinner, runs));
    std::printf("menu_open_to_first_paint %.3f ms\n", menuOpenToFirstPaint(system, *skinner, runs));
    return 0;
}
