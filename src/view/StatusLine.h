#pragma once

#include "view/IStatusLine.h"
#include "view/LossReport.h"

#include <atomic>
#include <cstdint>
#include <functional>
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
// something: its click listeners explain). The refresh task refreshes it once per cycle; the
// busy figure and the losses travel to the window's thread with the window's event
// "UpdateStatusBarLabel" (the task waits until it is handled; the losses are worded there, in
// the localizer's language), the rates and the graph's samples are set from the task's thread.
class StatusLine final : public IStatusLine {
public:
    static constexpr std::string_view kUpdateEvent = "UpdateStatusBarLabel";

    struct Widgets {
        ::s::gui::win::Window* window = nullptr;
        // The first label and the box that holds it.
        ::s::gui::win::Label* busy = nullptr;
        ::s::gui::win::Box* busyBox = nullptr;
        ::s::gui::win::Label* read = nullptr;
        ::s::gui::win::Label* write = nullptr;
        ::s::gui::win::Counter* graph = nullptr;
        ::s::gui::win::Label* losses = nullptr;
        // Laid out again when the first label's text changed.
        ::s::gui::win::Box* bar = nullptr;
    };
    struct Sources {
        // Busy percent, read and write bytes per second; each left at 0 when it cannot be read.
        std::function<void(std::int64_t& busy, std::int64_t& read, std::int64_t& write)> diskFigures;
        std::function<std::vector<DriveLosses>()> losses;
        // Asked on the window's thread, once per cycle.
        std::function<bool()> iconizedToTray;
    };

    StatusLine(Widgets widgets, Sources sources, std::string diskBusyCaption, lang::Localizer& localizer);

    void refreshStatus() override;
    bool isIconizedToTray() const override;

    // On the window's thread, from the window's event listener: the event refreshStatus sent.
    // False for any other event.
    bool takeEvent();

    // The longest refreshStatus waited for the window, in microseconds.
    std::int64_t longestWaitMicroseconds() const { return m_longestWait; }

private:
    Widgets m_widgets;
    Sources m_sources;
    const std::string m_caption;
    lang::Localizer& m_localizer;
    std::string m_busyText;
    // Gathered by the task, read on the window's thread while the task waits for its event.
    std::vector<DriveLosses> m_losses;
    std::string m_readText;
    std::string m_writeText;
    std::atomic<std::int64_t> m_longestWait{0};
    std::atomic<bool> m_inTray{false};
};

}  // namespace s::file::gui::dialogs::fileaccess
