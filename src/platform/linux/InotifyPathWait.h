#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace s::platform::linux_impl {

// Waits, with one watch in an inotify instance, for a directory path to exist: the nearest
// existing ancestor is watched for the next name being made or moved there, and when that
// ancestor goes the wait climbs to the next one. Renames further up than the ancestor watched are
// not seen; the ancestor's own going is.
class InotifyPathWait {
public:
    enum class State {
        // The path does not lead to a directory yet.
        Waiting,
        // The path is a directory now.
        Arrived,
        // Nothing can be waited on (no ancestor can be watched); error() says why.
        Failed,
    };

    InotifyPathWait(int inotify, std::string path) : m_inotify(inotify), m_path(std::move(path)) {}
    ~InotifyPathWait() { stop(); }
    InotifyPathWait(const InotifyPathWait&) = delete;
    InotifyPathWait& operator=(const InotifyPathWait&) = delete;

    // Looks at the path again and watches the nearest existing ancestor.
    State start();
    // Removes the watch.
    void stop();
    bool waiting() const { return m_key >= 0; }
    bool owns(int key) const { return key >= 0 && key == m_key; }
    // An event of the watch: the ancestor went, or name appeared in it.
    State onEvent(std::uint32_t mask, std::string_view name);
    // Arrived by a directory made at the path (its contents are new), not moved there.
    bool arrivedMade() const { return m_lastArrivalMade; }
    int error() const { return m_error; }

private:
    int m_inotify;
    std::string m_path;
    int m_key = -1;
    // The ancestor watched, and the name below it that leads on towards the path.
    std::string m_ancestor;
    std::string m_next;
    bool m_nextMade = true;
    bool m_lastArrivalMade = true;
    int m_error = 0;
};

}  // namespace s::platform::linux_impl
