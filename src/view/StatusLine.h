#pragma once

#include "view/LossReport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace s::gui::win {
class Box;
class Counter;
class Label;
class Window;
}  // namespace s::gui::win

namespace s::lang {
class Localizer;
}

namespace s::file::gui::dialogs::fileaccess {

// The status line below the list: the busy figure in the first label, the disk graph, the read
// and write rates, and the label that tells what changes were lost (a link while it tells
// something: its click listeners explain). It refreshes in two ways:
// - the view refreshes it when it starts and with each cycle at periods other than real time:
//   the figures and losses are read and the texts made on the session's cycle thread, which posts
//   the window's event "UpdateStatusBarLabel" and goes on without waiting; on the window's thread
//   the event's handler shows the newest texts (the busy figure and the losses worded there, in
//   the localizer's language) and every sample not shown yet;
// - in between it refreshes itself on the window's timer, once a second at real time and with the
//   period otherwise (3 s at least in the tray from a second on: statusSpacingMilliseconds),
//   reading and showing on the window's thread, which wakes for it anyway: so an idle view wakes
//   no other thread for its figures. A refresh with a cycle starts the timer's spacing anew.
// A label is set only when its text changed, and the strip is laid out again only when a label's
// size changed, so a refresh that changes nothing repaints nothing but the graph's new sample.
class StatusLine final {
public:
    static constexpr std::string_view kUpdateEvent = "UpdateStatusBarLabel";
    // Samples kept for a window that does not take its events: the graph's ring.
    static constexpr std::size_t kMostWaitingSamples = 1000;

    struct Widgets {
        ::s::gui::win::Window* window = nullptr;
        // The first label and the box that holds it.
        ::s::gui::win::Label* busy = nullptr;
        ::s::gui::win::Box* busyBox = nullptr;
        ::s::gui::win::Label* read = nullptr;
        ::s::gui::win::Label* write = nullptr;
        ::s::gui::win::Counter* graph = nullptr;
        ::s::gui::win::Label* losses = nullptr;
        // Laid out again when the first label's size changed.
        ::s::gui::win::Box* bar = nullptr;
    };
    struct Sources {
        // Busy percent, read and write bytes per second; each left at 0 when it cannot be read.
        std::function<void(std::int64_t& busy, std::int64_t& read, std::int64_t& write)> diskFigures;
        std::function<std::vector<DriveLosses>()> losses;
        // Asked on the window's thread, once per refresh.
        std::function<bool()> iconizedToTray;
    };

    // The window's timer that refreshes the status line (an id of the window's timer listeners).
    static constexpr int kTimerId = 1;

    // The texts are worded in the localizer's language on the window's thread, so that they follow
    // a change of language.
    StatusLine(Widgets widgets, Sources sources, lang::Localizer& localizer);

    // The disk figures and what was lost, from any thread: read now, shown by the window's thread.
    void refreshStatus();
    // Whether the window is hidden in the tray, as the window's thread read it last.
    bool isIconizedToTray() const;

    // The refresh period (1 is real time): before startRefreshing from any thread, afterwards on
    // the window's thread, where the timer takes the period's spacing at once.
    void setPeriod(int period);
    // The timed refreshes start, from any thread.
    void startRefreshing();
    // From any thread: no timed refresh runs once it returned (a later event starts none).
    void stopRefreshing();

    // On the window's thread, from the window's event listener: the event refreshStatus posted,
    // whose texts and samples it shows. False for any other event.
    bool takeEvent();
    // On the window's thread, from the window's timer listener: the timed refresh. False for any
    // other timer.
    bool takeTimer();
    // On the window's thread, when the window's state changed: into or out of the tray, the timer
    // takes the new spacing.
    void followWindowState();

private:
    // What a refresh shows.
    struct Texts {
        // Worded on the window's thread, with the caption of the language in force.
        std::int64_t busy = 0;
        std::string read;
        std::string write;
        std::vector<DriveLosses> losses;
    };
    // One sample of the graph: read and written bytes, and written bytes.
    struct Sample {
        std::int64_t total = 0;
        std::int64_t written = 0;
    };

    // Reads the figures and losses and keeps their texts and sample for the window's thread;
    // with forEvent, tells whether the caller is to post the event (none is under way).
    bool collect(bool forEvent);
    // On the window's thread: shows the newest texts and every sample not shown yet.
    void showCollected(bool eventTaken);
    // On the window's thread: the tray state, for the session and the timer.
    void readTrayState();
    // Starts the timer at the spacing of the period and the tray state; with restart also when
    // it runs at that spacing already.
    void armTimer(bool restart);
    // Sets the label's text; lays out the boxes again when its size changed.
    static void show(::s::gui::win::Label* label, const std::string& text,
                     std::initializer_list<::s::gui::win::Box*> boxes);

    Widgets m_widgets;
    Sources m_sources;
    lang::Localizer& m_localizer;
    // Made on the cycle thread, taken on the window's.
    std::mutex m_lock;
    Texts m_texts;
    std::vector<Sample> m_samples;
    // An event is on its way and has not been taken yet.
    bool m_posted = false;
    // The window thread's copy, so that showing allocates nothing new.
    Texts m_shown;
    std::vector<Sample> m_taken;
    std::atomic<bool> m_inTray{false};
    std::atomic<int> m_period;
    std::atomic<bool> m_refreshing{false};
    // The spacing the timer runs at, in milliseconds; 0 while it does not run.
    std::atomic<int> m_timerSpacing{0};
};

}  // namespace s::file::gui::dialogs::fileaccess
