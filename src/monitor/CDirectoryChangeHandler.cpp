/*
 * Implements the reference-counted client handler: callbacks that do nothing by default, the
 * dispatch of one change value to them, and the record of which watcher uses the handler and for
 * how many watches. The watcher link and the watch count are kept under m_lock, and the
 * changed-directory name under m_nameLock. Calls into another watcher are made with neither lock
 * held.
 */
#include "monitor/CDirectoryChangeHandler.h"

#include "monitor/TimeStamp.h"
#include "platform/FileStatus.h"

s::platform::ChangeValue stampedChange(s::platform::ChangeAction action, std::string_view path,
                                       std::string_view newPath)
{
    s::platform::ChangeValue change;
    // One time stamp supplies both the milliseconds and the tie value, so two changes stamped in
    // the same millisecond can still be ordered. The returned value only views path and newPath,
    // so those strings must outlive it.
    const s::monitor::TimeStamp stamp = s::monitor::takeTimeStamp();
    change.facts.time = stamp.milliseconds;
    change.facts.tie = stamp.tie;
    change.facts.action = action;
    change.path = path;
    change.newPath = newPath;
    return change;
}

CDirectoryChangeHandler::~CDirectoryChangeHandler()
{
    stopAllWatches();
}

long CDirectoryChangeHandler::addRef()
{
    return ++m_refCount;
}

long CDirectoryChangeHandler::release()
{
    // The atomic decrement lets only the caller that brings the count to 0 delete the handler. The
    // count is then returned from the local copy, not from the deleted member.
    const long count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void CDirectoryChangeHandler::onCreated(const std::string&) {}
void CDirectoryChangeHandler::onDeleted(const std::string&) {}
void CDirectoryChangeHandler::onRenamed(const std::string&, const std::string&) {}
void CDirectoryChangeHandler::onModified(const std::string&) {}
void CDirectoryChangeHandler::onReadError(int, const std::string&) {}
void CDirectoryChangeHandler::onWatchStarted(int, const std::string&) {}
void CDirectoryChangeHandler::onWatchStopped(const std::string&) {}

void CDirectoryChangeHandler::onChange(const s::platform::ChangeValue& change)
{
    const std::string path(change.path);
    switch (change.facts.action) {
    case s::platform::kChangeAdded:
        onCreated(path);
        // An addition whose content nobody saw, and which is not a directory, is checked on disk.
        // Only a regular file that is found with a size above 0 also gets onModified. An empty
        // file, or a path already gone, gets onCreated alone.
        if (change.facts.contentUnseen && change.facts.entryKind != s::platform::EntryKind::Directory) {
            const s::platform::LinkStatus status = s::platform::linkStatus(path);
            if (status.result == s::platform::LinkStatus::Result::Found && status.isRegularFile && status.size > 0)
                onModified(path);
        }
        break;
    case s::platform::kChangeRemoved:
        onDeleted(path);
        break;
    case s::platform::kChangeModified:
        onModified(path);
        break;
    // Only the old-name half of a rename is dispatched, with both paths. Any other action falls to
    // default and is dropped.
    case s::platform::kChangeRenamedOldName:
        onRenamed(path, std::string(change.newPath));
        break;
    default:
        break;
    }
}

bool CDirectoryChangeHandler::acceptChange(int, const std::string&, const std::string&)
{
    return true;
}

std::string CDirectoryChangeHandler::getChangedDirectoryName() const
{
    std::lock_guard lock(m_nameLock);
    return m_changedDirectoryName;
}

void CDirectoryChangeHandler::setChangedDirectoryName(const std::string& directory)
{
    std::lock_guard lock(m_nameLock);
    if (m_changedDirectoryName != directory)
        m_changedDirectoryName = directory;
}

IHandlerWatcher* CDirectoryChangeHandler::getWatcher() const
{
    std::lock_guard lock(m_lock);
    return m_watcher;
}

int CDirectoryChangeHandler::getWatchCount() const
{
    std::lock_guard lock(m_lock);
    return m_watchCount;
}

void CDirectoryChangeHandler::attachWatcher(IHandlerWatcher* watcher)
{
    IHandlerWatcher* previous = getWatcher();
    // When another watcher holds this handler, the handler moves only if removeWatchesOf removed
    // something. Its detachWatch calls may clear the link, and the count restarts at 1 for the
    // watch being added. If nothing was removed, the previous watcher and the count stay as they
    // were.
    if (previous != nullptr && previous != watcher) {
        // Not under m_lock: the other watcher takes its own lock and then this one (detachWatch).
        if (previous->removeWatchesOf(this)) {
            std::lock_guard lock(m_lock);
            m_watcher = watcher;
            m_watchCount = 1;
        }
        return;
    }
    std::lock_guard lock(m_lock);
    m_watcher = watcher;
    // With the same watcher or no previous one, the count grows by one. A null watcher only clears
    // the link.
    if (watcher != nullptr)
        ++m_watchCount;
}

void CDirectoryChangeHandler::detachWatch()
{
    std::lock_guard lock(m_lock);
    // The count never stays below 0. At 0 the link is cleared, so the next attachWatcher takes the
    // no-previous path.
    if (--m_watchCount <= 0) {
        m_watcher = nullptr;
        m_watchCount = 0;
    }
}

bool CDirectoryChangeHandler::stopAllWatches()
{
    // The watcher is asked without holding m_lock, for the same lock order as attachWatcher.
    IHandlerWatcher* watcher = getWatcher();
    // With no watcher there is nothing to remove, so the result is true.
    return watcher == nullptr || watcher->removeWatchesOf(this);
}
