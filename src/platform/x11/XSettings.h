#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace s::platform::x11 {

// The integer and text settings of an XSETTINGS property (the desktop's shared settings:
// double-click time and distance, drag threshold, DPI, the icon theme). Colours are skipped.
// Malformed or truncated data gives what was read before the fault; it never reads past the end.
struct XSettings {
    std::map<std::string, int> integers;
    std::map<std::string, std::string> texts;

    std::size_t size() const { return integers.size() + texts.size(); }
};

XSettings parseXSettings(const unsigned char* data, std::size_t size);

}  // namespace s::platform::x11
