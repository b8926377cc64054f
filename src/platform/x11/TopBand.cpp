#include "platform/x11/TopBand.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace s::platform::x11::top_band {

namespace {

struct Entry {
    ::Window window;
    Band band;
};

struct List {
    std::mutex lock;
    std::vector<Entry> entries;  // oldest raise first
};

// Never destroyed: user-interface threads may still close windows at process end.
List& list()
{
    static List* instance = new List();
    return *instance;
}

void erase(std::vector<Entry>& entries, ::Window window)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.window == window; }),
                  entries.end());
}

}  // namespace

void raised(::Window window, Band band)
{
    List& l = list();
    std::lock_guard guard(l.lock);
    erase(l.entries, window);
    l.entries.push_back({window, band});
}

void remove(::Window window)
{
    List& l = list();
    std::lock_guard guard(l.lock);
    erase(l.entries, window);
}

void restack(::Display* x)
{
    List& l = list();
    // Held until the requests are sent: a window leaves the list before its thread destroys it,
    // so no raise is sent for a window already gone.
    std::lock_guard guard(l.lock);
    for (Band band : {Band::KeptOnTop, Band::Popup}) {
        for (const Entry& e : l.entries) {
            if (e.band == band)
                XRaiseWindow(x, e.window);
        }
    }
    XFlush(x);
}

}  // namespace s::platform::x11::top_band
