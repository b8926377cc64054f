#include "platform/linux/InotifyPathWait.h"

#include "platform/ErrorCodes.h"
#include "platform/linux/NearestAncestor.h"

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace s::platform::linux_impl {

namespace {

constexpr std::uint32_t kWaitMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Every round of a start finds a deeper ancestor or a new one after it went: a path that keeps
// changing under the look is looked at again with its next event.
constexpr int kStartRounds = 64;

bool isDirectoryAt(const std::string& path)
{
    struct stat attributes {};
    return ::stat(path.c_str(), &attributes) == 0 && S_ISDIR(attributes.st_mode);
}

std::string joined(const std::string& directory, std::string_view name)
{
    std::string path = directory;
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

}  // namespace

InotifyPathWait::State InotifyPathWait::start()
{
    for (int round = 0; round < kStartRounds; ++round) {
        std::string ancestor;
        std::string rest;
        if (!splitAtNearestAncestor(m_path, ancestor, rest)) {
            if (errno == EEXIST) {
                stop();
                m_lastArrivalMade = m_nextMade;
                m_nextMade = true;
                return State::Arrived;
            }
            m_error = errorFromErrno(errno);
            stop();
            return State::Failed;
        }
        const int key = ::inotify_add_watch(m_inotify, ancestor.c_str(), kWaitMask);
        if (key < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                continue;  // gone between the look and the watch
            m_error = errorFromErrno(errno);
            stop();
            return State::Failed;
        }
        if (m_key >= 0 && m_key != key)
            ::inotify_rm_watch(m_inotify, m_key);
        m_key = key;
        m_ancestor = std::move(ancestor);
        m_next = rest.substr(0, rest.find('/'));
        // Made between the look and the watch: its event came before the watch.
        if (!isDirectoryAt(joined(m_ancestor, m_next)))
            return State::Waiting;
    }
    return State::Waiting;
}

void InotifyPathWait::stop()
{
    if (m_key >= 0)
        ::inotify_rm_watch(m_inotify, m_key);
    m_key = -1;
}

InotifyPathWait::State InotifyPathWait::onEvent(std::uint32_t mask, std::string_view name)
{
    if ((mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0) {
        if ((mask & IN_IGNORED) != 0)
            m_key = -1;  // the kernel dropped the watch already
        return start();
    }
    if ((mask & (IN_CREATE | IN_MOVED_TO)) == 0 || name != m_next)
        return State::Waiting;
    m_nextMade = (mask & IN_CREATE) != 0;
    return start();
}

}  // namespace s::platform::linux_impl
