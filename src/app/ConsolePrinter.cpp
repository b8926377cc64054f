#include "app/ConsolePrinter.h"

#include "app/ConsoleText.h"
#include "platform/StopSignals.h"

#include <algorithm>

namespace s::app {

ConsolePrinter::ConsolePrinter(const file::gui::dialogs::fileaccess::KindCaptions& captions,
                               platform::StopSignals& output)
    : m_captions(captions), m_output(output)
{
    m_buffer.reserve(kWriteSize + 4096);
}

void ConsolePrinter::addRow(file::gui::dialogs::fileaccess::Change& change)
{
    appendChangeLine(m_buffer, change, m_captions);
    if (m_buffer.size() >= kWriteSize)
        flush();
}

void ConsolePrinter::addLine(std::string_view line)
{
    m_buffer.append(line);
    m_buffer.push_back('\n');
}

bool ConsolePrinter::flush()
{
    std::string_view rest = m_buffer;
    if (m_error == 0 && !m_cut && !rest.empty()) {
        const platform::StopSignals::Written written = m_output.writeOutput(rest);
        m_error = written.error;
        m_cut = m_error == 0 && written.bytes < rest.size();
        rest.remove_prefix(written.bytes);
    }
    if (m_cut)
        m_linesLeftOut += static_cast<std::uint64_t>(std::count(rest.begin(), rest.end(), '\n'));
    m_buffer.clear();
    return m_error == 0 && !m_cut;
}

}  // namespace s::app
