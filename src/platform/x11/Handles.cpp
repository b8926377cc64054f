#include "platform/x11/Handles.h"

#include <mutex>
#include <unordered_map>

namespace s::platform::x11::handles {

namespace {

struct Map {
    std::mutex lock;
    std::unordered_map<WindowId, ::Window> handles;
};

// Never destroyed: windows of threads still running at process end may look it up.
Map& map()
{
    static Map* instance = new Map();
    return *instance;
}

}  // namespace

void note(WindowId id, ::Window handle)
{
    Map& m = map();
    std::lock_guard guard(m.lock);
    m.handles[id] = handle;
}

void forget(WindowId id)
{
    Map& m = map();
    std::lock_guard guard(m.lock);
    m.handles.erase(id);
}

::Window of(WindowId id)
{
    Map& m = map();
    std::lock_guard guard(m.lock);
    auto found = m.handles.find(id);
    return found == m.handles.end() ? 0 : found->second;
}

}  // namespace s::platform::x11::handles
