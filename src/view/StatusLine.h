#pragma once

#include "view/IStatusLine.h"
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
// something: its click listeners explain). The refresh task refreshes it on its schedule: the
// figures and losses are read and the texts made on the task's thread, which posts the window's
// event "UpdateStatusBarLabel" and goes on without waiting; on the window's thread the event's
// handler shows the newest texts (the losses worded there, in the localizer's language) and
// every sample not shown yet. A label is set only
// when its text changed, and the strip is laid out again only when a label's size changed, so a
// refresh that changes nothing repaints nothing but the graph's new sample.
class StatusLine final : public IStatusLine {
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

    StatusLine(Widgets widgets, Sources sources, std::string diskBusyCaption, lang::Localizer& localizer);

    void refreshStatus() override;
    bool isIconizedToTray() const override;

    // On the window's thread, from the window's event listener: the event refreshStatus posted,
    // whose texts and samples it shows. False for any other event.
    bool takeEvent();

private:
    // What a refresh shows.
    struct Texts {
        std::string busy;
        std::string read;
        std::string write;
        std::vector<DriveLosses> losses;
    };
    // One sample of the graph: read and written bytes, and written bytes.
    struct Sample {
        std::int64_t total = 0;
        std::int64_t written = 0;
    };

    // Sets the label's text; lays out the boxes again when its size changed.
    static void show(::s::gui::win::Label* label, const std::string& text,
                     std::initializer_list<::s::gui::win::Box*> boxes);

    Widgets m_widgets;
    Sources m_sources;
    const std::string m_caption;
    lang::Localizer& m_localizer;
    // Made on the task's thread, taken on the window's.
    std::mutex m_lock;
    Texts m_texts;
    std::vector<Sample> m_samples;
    // An event is on its way and has not been taken yet.
    bool m_posted = false;
    // The window thread's copy, so that showing allocates nothing new.
    Texts m_shown;
    std::vector<Sample> m_taken;
    std::atomic<bool> m_inTray{false};
};

}  // namespace s::file::gui::dialogs::fileaccess
