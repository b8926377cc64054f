/*
 * Reads window properties with XGetWindowProperty and keeps a result only when its format and type
 * match the request, freeing Xlib's buffer whenever one comes back.
 */
#include "platform/x11/Properties.h"

namespace s::platform::x11 {

std::vector<long> cardinals(::Display* x, ::Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Reads at most 1024 32-bit units from offset 0; any remainder reported in after is ignored.
    if (XGetWindowProperty(x, window, property, 0, 1024, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (format == 32 && actualType == type) {
            // Xlib returns format-32 data as an array of C long, so count longs are copied, even
            // where long is 64 bits.
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

std::string windowTitle(::Display* x, ::Window window, Atom netWmName, Atom utf8String)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(x, window, netWmName, 0, 1024, False, utf8String, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8 && actualType == utf8String)
            title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    // Falls back to WM_NAME through XFetchName when _NET_WM_NAME is absent, of another type, or
    // empty.
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(x, window, &name) && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

}  // namespace s::platform::x11
