#include "platform/linux/InotifyArrivals.h"

#include "platform/linux/LossWindow.h"

#include <sys/inotify.h>

namespace s::platform::linux_impl {

void InotifyArrivals::noteRead(const InotifyEvent& event, std::uint64_t position)
{
    const bool directory = (event.mask & IN_ISDIR) != 0;
    if ((event.mask & (IN_MOVE_SELF | IN_DELETE_SELF)) != 0 ||
        (directory && (event.mask & (IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE)) != 0))
        m_lastDirectoryChange = position;
    if (directory && (event.mask & (IN_MOVED_FROM | IN_DELETE)) != 0)
        m_vacated[NamesSeen::keyOf(event.wd, event.name)] = position;
}

void InotifyArrivals::arrive(int parent, std::string_view name, Mode mode)
{
    // Reading ahead may move the buffer a name is viewed in.
    attach(parent, std::string(name), mode, 0);
}

void InotifyArrivals::attach(int parent, const std::string& name, Mode mode, int tries)
{
    // The events read after this one, and those the kernel queued by the time the watch is in
    // place, tell whether the directory there now is the one this event is about: not when they
    // move or remove the name.
    const Ahead ahead = lookAhead(parent, name, 0);
    if (ahead.nameChanges) {
        defer(parent, name, mode);
        return;
    }
    // Its path leads to the parent as long as no directory move waits to be handled.
    const Attempt attempt = m_kernel.watchArrival(parent, name, !ahead.directoriesChange);
    switch (attempt.opened) {
    case Opened::Watched:
        confirm(parent, name, mode, tries, attempt);
        return;
    case Opened::Gone:
        // The events that tell where it went come next.
        defer(parent, name, mode);
        return;
    case Opened::Unreachable:
        m_waiting.push_back(Waiting{parent, name, mode, tries});
        return;
    case Opened::Refused:
        return;
    }
}

void InotifyArrivals::confirm(int parent, const std::string& name, Mode mode, int tries, const Attempt& attempt)
{
    // The name may have changed hands between the look ahead and the watch, and a path may have
    // led elsewhere, to a new directory or to one already watched. The event that tells it may
    // lie behind many others.
    const std::size_t lookedAt = m_kernel.unreadEvents().size();
    const bool readAll = m_kernel.readQueue();
    const Ahead after = lookAhead(parent, name, lookedAt);
    if (readAll && !after.nameChanges && !(attempt.byPath && after.directoriesChange)) {
        m_kernel.placeArrival(parent, name, mode, attempt.watch);
        return;
    }
    if (attempt.watch.outcome == InotifyWatches::Outcome::New)
        m_kernel.unwatchArrival(attempt.watch.key);
    if (after.nameChanges)
        defer(parent, name, mode);
    else if (!readAll)
        // No room to read the rest: tried again once the events read are handled.
        m_waiting.push_back(Waiting{parent, name, mode, tries});
    else
        // A directory moved meanwhile: opened again, through its parent.
        attach(parent, name, mode, tries);
}

InotifyArrivals::Ahead InotifyArrivals::lookAhead(int parent, std::string_view name, std::size_t from) const
{
    Ahead ahead;
    const std::uint64_t first = m_kernel.streamPosition() + from;
    ahead.directoriesChange = m_lastDirectoryChange != kNowhere && m_lastDirectoryChange >= first;
    const auto vacated = m_vacated.find(NamesSeen::keyOf(parent, name));
    if (vacated == m_vacated.end() || vacated->second < first)
        return ahead;
    // Made sure of: a hash shared by another name must not keep a directory unwatched.
    const std::span<const std::byte> bytes = m_kernel.unreadEvents();
    InotifyEvent event;
    for (std::size_t at = from, size = 0; at < bytes.size(); at += size) {
        size = parseInotifyEvent(bytes.subspan(at), event);
        if (size == 0 || (event.mask & IN_Q_OVERFLOW) != 0)
            break;
        if (event.wd == parent && (event.mask & (IN_MOVED_FROM | IN_DELETE)) != 0 && (event.mask & IN_ISDIR) != 0 &&
            event.name == name) {
            ahead.nameChanges = true;
            break;
        }
    }
    return ahead;
}

void InotifyArrivals::nameReplaced(int parent, std::string_view name)
{
    Mode over = Mode::Silent;
    takeDeferred(parent, name, over);
}

void InotifyArrivals::nameGone(int parent, std::string_view name)
{
    Mode mode = Mode::Silent;
    if (takeDeferred(parent, name, mode) && mode == Mode::ReportAll)
        m_kernel.lostUnread(parent, name);
}

bool InotifyArrivals::followRename(int fromParent, std::string_view oldName, int toParent, std::string_view newName)
{
    Mode mode = Mode::Silent;
    if (!takeDeferred(fromParent, oldName, mode))
        return false;
    // Renamed before it could be watched: it is watched and read under its new name.
    arrive(toParent, newName, mode);
    return true;
}

void InotifyArrivals::eventsHandled()
{
    m_vacated.clear();
    if (m_waiting.empty())
        return;
    std::vector<Waiting> waiting;
    waiting.swap(m_waiting);
    for (Waiting& arrival : waiting) {
        if (!m_kernel.inTree(arrival.parent))
            continue;
        if (++arrival.tries > kRetries) {
            if (arrival.mode == Mode::ReportAll)
                m_kernel.lostUnread(arrival.parent, arrival.name);
            continue;
        }
        attach(arrival.parent, arrival.name, arrival.mode, arrival.tries);
    }
}

void InotifyArrivals::forgetParent(int key)
{
    m_deferred.erase(key);
}

void InotifyArrivals::clear()
{
    m_vacated.clear();
    m_deferred.clear();
    m_waiting.clear();
}

void InotifyArrivals::defer(int parent, std::string_view name, Mode mode)
{
    m_deferred[parent].insert_or_assign(std::string(name), mode);
}

bool InotifyArrivals::takeDeferred(int parent, std::string_view name, Mode& mode)
{
    if (m_deferred.empty())
        return false;
    const auto names = m_deferred.find(parent);
    if (names == m_deferred.end())
        return false;
    const auto found = names->second.find(std::string(name));
    if (found == names->second.end())
        return false;
    mode = found->second;
    names->second.erase(found);
    if (names->second.empty())
        m_deferred.erase(names);
    return true;
}

}  // namespace s::platform::linux_impl
