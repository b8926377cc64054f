/*
 * Turns raw values into the texts of the log's cells: a millisecond timestamp into a local time, a
 * byte count into a size with a binary unit, and a process into its program's name with its pid.
 * formatTime converts milliseconds and then formats the converted fields, and formatProcess names
 * the program through programText.
 */
#include "changelog/ChangeTexts.h"

#include <array>
#include <cstdio>

namespace s::file::gui::dialogs::fileaccess {

std::string formatTime(std::int64_t milliseconds)
{
    platform::LocalTime time;
    // Integer division truncates toward zero, so 1999 ms and 1000 ms both give second 1.
    platform::toLocalTime(milliseconds / 1000, time);
    return formatTime(time);
}

std::string formatTime(const platform::LocalTime& time)
{
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[48];
    // A month outside 1 to 12 selects the form without a month, so kMonths is never indexed out of
    // range.
    const char* month = time.month >= 1 && time.month <= 12 ? kMonths[static_cast<std::size_t>(time.month - 1)] : nullptr;
    const int length = month != nullptr
                           ? std::snprintf(text, sizeof text, "%s %d  %02d:%02d %02d", month, time.day, time.hour,
                                           time.minute, time.second)
                           : std::snprintf(text, sizeof text, "%d  %02d:%02d %02d", time.day, time.hour, time.minute,
                                           time.second);
    // snprintf returns a negative value on an encoding error, which gives the empty text.
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

std::string_view programText(const platform::ProcessInfo& process)
{
    return process.name.empty() ? std::string_view(process.exe) : std::string_view(process.name);
}

std::string formatProcess(const platform::ProcessInfo* process)
{
    // A null process and one whose state is None both give the empty text.
    if (process == nullptr || process->state == platform::ProcessState::None)
        return {};
    std::string text(programText(*process));
    text += '[';
    text += std::to_string(process->pid);
    text += ']';
    return text;
}

std::string formatSize(std::int64_t bytes)
{
    // The value -2 is checked before the general negative case, so it gives the empty text rather
    // than "-".
    if (bytes == -2)
        return {};
    if (bytes < 0)
        return "-";
    static constexpr std::array<const char*, 5> kUnits = {" B", " KB", " MB", " GB", " TB"};
    // 10-bit groups from the bytes upwards: B, K, M, G, T.
    std::array<std::int64_t, 5> groups{};
    for (std::size_t i = 0; i < groups.size(); ++i)
        groups[i] = (bytes >> (10 * i)) & 1023;
    // The loop stops once unit reaches 0, so the bytes group is only reached through the fallback
    // return when every higher group is 0.
    for (std::size_t unit = groups.size() - 1; unit >= 1; --unit) {
        const std::int64_t whole = groups[unit];
        if (whole == 0)
            continue;
        // The next lower group is scaled from 0..1023 to 0..99 by truncation. For example, 1536
        // bytes give whole 1 and (512 * 100) >> 10 = 50, so the text is "1.50 KB".
        const std::int64_t hundredths = (groups[unit - 1] * 100) >> 10;
        std::string text = std::to_string(whole);
        if (whole < 10) {
            text += hundredths < 10 ? ".0" : ".";
            text += std::to_string(hundredths);
        } else if (whole < 100) {
            text += '.';
            text += std::to_string(hundredths / 10);
        }
        return text + kUnits[unit];
    }
    return std::to_string(groups[0]) + kUnits[0];
}

}  // namespace s::file::gui::dialogs::fileaccess
