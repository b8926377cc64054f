#pragma once

#include "changelog/IChangeListView.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {
class KindCaptions;
}

namespace s::platform {
class StopSignals;
}

namespace s::app {

// The console's list: a record shown is printed as one line; nothing is kept, so there is
// nothing to hide or sort. Lines are gathered and written in large pieces to the standard
// output, whose writes a stop signal ends.
class ConsolePrinter final : public file::gui::dialogs::fileaccess::IChangeListView {
public:
    ConsolePrinter(const file::gui::dialogs::fileaccess::KindCaptions& captions, platform::StopSignals& output);

    void setRedrawSuspended(bool) override {}
    thread::IPoolable* makeRow(file::gui::dialogs::fileaccess::Change&) override { return nullptr; }
    void addRow(file::gui::dialogs::fileaccess::Change& change) override;
    void removeRow(file::gui::dialogs::fileaccess::Change&) override {}
    void sort() override {}

    // A line of its own (with its newline).
    void addLine(std::string_view line);
    // Writes out what is gathered. False once a write has failed or a stop has cut the output
    // short; what follows is then dropped, so the output never has a gap.
    bool flush();
    // The error number of the failed write, else 0.
    int getError() const { return m_error; }
    // The lines that a stop kept from the reader: those it had not taken when the stop came,
    // and all after them.
    std::uint64_t getLinesLeftOut() const { return m_linesLeftOut; }

private:
    static constexpr std::size_t kWriteSize = 64 * 1024;

    const file::gui::dialogs::fileaccess::KindCaptions& m_captions;
    platform::StopSignals& m_output;
    std::string m_buffer;
    int m_error = 0;
    bool m_cut = false;
    std::uint64_t m_linesLeftOut = 0;
};

}  // namespace s::app
