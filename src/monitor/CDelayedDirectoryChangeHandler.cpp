/*
 * Turns the watcher's callbacks into records posted to a shared notification carrier, then filters
 * each record on the carrier's thread and calls the client. The constructor makes the carrier; if
 * it cannot start, m_carrier stays null and every post returns false. Delivery comes back through
 * the static deliver, which dispatches and then sets m_flushed or m_stopDispatched. onWatchStopped
 * and waitUntilDispatched block on those two events. passesFilter combines the client's
 * acceptChange with the include and exclude wildcard patterns, in an order the flags choose.
 */
#include "monitor/CDelayedDirectoryChangeHandler.h"

#include "monitor/CDelayedNotificationThread.h"
#include "monitor/DelayedNotification.h"
#include "foundation/Wildcard.h"
#include "platform/ErrorCodes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

CDelayedDirectoryChangeHandler::CDelayedDirectoryChangeHandler(CDirectoryChangeHandler* client, bool /*appHasGui*/,
                                                               std::uint32_t filterFlags)
    : m_client(client), m_filterFlags(filterFlags)
{
    // The carrier is kept only when its start error is success; a bad_alloc from make_unique is
    // reported as out of memory instead.
    try {
        auto carrier = std::make_unique<CDelayedNotificationThread>(&CDelayedDirectoryChangeHandler::deliver);
        m_carrierError = carrier->getStartError();
        if (m_carrierError == s::platform::kErrorSuccess)
            m_carrier = std::move(carrier);
    } catch (const std::bad_alloc&) {
        m_carrierError = s::platform::kErrorOutOfMemory;
    }
}

CDelayedDirectoryChangeHandler::~CDelayedDirectoryChangeHandler() = default;

// Path-only callbacks build a ChangeValue through stampedChange and then take the same route as
// onChange.
void CDelayedDirectoryChangeHandler::onCreated(const std::string& path)
{
    postChange(stampedChange(s::platform::kChangeAdded, path));
}

void CDelayedDirectoryChangeHandler::onDeleted(const std::string& path)
{
    postChange(stampedChange(s::platform::kChangeRemoved, path));
}

void CDelayedDirectoryChangeHandler::onRenamed(const std::string& oldPath, const std::string& newPath)
{
    postChange(stampedChange(s::platform::kChangeRenamedOldName, oldPath, newPath));
}

void CDelayedDirectoryChangeHandler::onModified(const std::string& path)
{
    postChange(stampedChange(s::platform::kChangeModified, path));
}

void CDelayedDirectoryChangeHandler::onChange(const s::platform::ChangeValue& change)
{
    postChange(change);
}

void CDelayedDirectoryChangeHandler::onReadError(int errorCode, const std::string& directory)
{
    postNotice(DelayedNotification::kReadError, directory, errorCode);
}

void CDelayedDirectoryChangeHandler::onWatchStarted(int errorCode, const std::string& directory)
{
    if ((m_filterFlags & NoWatchStartedNotice) == 0)
        postNotice(DelayedNotification::kWatchStarted, directory, errorCode);
}

void CDelayedDirectoryChangeHandler::onWatchStopped(const std::string& directory)
{
    if ((m_filterFlags & NoWatchStoppedNotice) != 0)
        return;
    // The reset comes before the post, so a set left over from an earlier stop cannot release this
    // wait early. The wait happens only when the post succeeded; otherwise nothing would ever set
    // the event and the wait would loop forever.
    m_stopDispatched.reset();
    if (postNotice(DelayedNotification::kWatchStopped, directory, 0))
        waitForStopDispatched();
}

void CDelayedDirectoryChangeHandler::setPatterns(std::vector<std::string> include, std::vector<std::string> exclude)
{
    m_includePatterns = std::move(include);
    m_excludePatterns = std::move(exclude);
}

bool CDelayedDirectoryChangeHandler::waitForStopDispatched()
{
    // Waits in 5-second slices with no limit, so it returns only once the event is set, and then
    // always returns true. The reset leaves the event clear for the next stop.
    while (!m_stopDispatched.wait(5000)) {
    }
    m_stopDispatched.reset();
    return true;
}

void CDelayedDirectoryChangeHandler::waitUntilDispatched()
{
    if (!m_carrier)
        return;
    // The carrier delivers records oldest first, so once the flush record sets m_flushed, every
    // record posted before it has been handed to deliver.
    m_flushed.reset();
    // Given up, the wait would end while queued records still name this handler: a post that
    // found no memory is tried again.
    while (!postNotice(DelayedNotification::kFlush, std::string(), 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_flushed.waitServing();
}

void CDelayedDirectoryChangeHandler::holdWakeUps()
{
    if (m_carrier)
        m_carrier->holdWakeUps();
}

void CDelayedDirectoryChangeHandler::releaseWakeUps()
{
    if (m_carrier)
        m_carrier->releaseWakeUps();
}

bool CDelayedDirectoryChangeHandler::postNotice(int type, const std::string& directory, int errorCode)
{
    if (!m_carrier)
        return false;
    PostedNotification notification;
    notification.handler = this;
    notification.type = type;
    notification.path = directory;
    notification.errorCode = errorCode;
    // The offset is copied into each record when it is posted, so a later setRelativePathOffset
    // does not change records already queued.
    notification.relativePathOffset = m_relativePathOffset;
    return m_carrier->post(notification);
}

bool CDelayedDirectoryChangeHandler::postChange(const s::platform::ChangeValue& change)
{
    if (!m_carrier)
        return false;
    // Every field given once: a notification zeroed first and then partly overwritten is read
    // back across the pieces it was written in, which the processor has to wait for.
    const PostedNotification notification{this,
                                          DelayedNotification::kChange,
                                          change.path,
                                          change.newPath,
                                          0,
                                          m_relativePathOffset,
                                          change.facts,
                                          change.process};
    return m_carrier->post(notification);
}

bool CDelayedDirectoryChangeHandler::patternsAccept(const std::string& path, std::size_t offset) const
{
    // The offset is clamped to the path's length so that substr cannot throw; an offset past the
    // end tests an empty view.
    const std::string_view tested = std::string_view(path).substr(std::min(offset, path.size()));
    const auto matches = [tested](const std::string& pattern) { return s::base::matchesWildcard(pattern, tested); };
    // With includes, at least one must match; then no exclude may match, so a path that matches
    // both an include and an exclude is rejected.
    if (!m_includePatterns.empty() && std::none_of(m_includePatterns.begin(), m_includePatterns.end(), matches))
        return false;
    return std::none_of(m_excludePatterns.begin(), m_excludePatterns.end(), matches);
}

bool CDelayedDirectoryChangeHandler::passesFilter(const DelayedNotification& record) const
{
    const std::uint32_t flags = m_filterFlags;
    // With both skip flags set, every record passes without the client being consulted.
    if ((flags & SkipPatternTest) != 0 && (flags & SkipHandlerFilter) != 0)
        return true;
    // Notices bypass both the patterns and the client's filter; flush records never get here
    // because dispatch returns before calling this.
    if (record.type == DelayedNotification::kReadError || record.type == DelayedNotification::kWatchStarted ||
        record.type == DelayedNotification::kWatchStopped)
        return true;
    CDirectoryChangeHandler* client = m_client.load();
    // Once the client has been taken out, every change is rejected.
    if (client == nullptr)
        return false;
    // The client's filter runs first only when HandlerFilterFirst is set and SkipHandlerFilter is
    // not.
    const bool handlerFirst = (flags & HandlerFilterFirst) != 0 && (flags & SkipHandlerFilter) == 0;
    // The client's filter numbers a change as its action does: 1 added, 2 removed, 3 modified,
    // 4 renamed.
    const int action = static_cast<int>(record.facts.action);
    if (handlerFirst && !client->acceptChange(action, record.path, record.newPath))
        return false;
    // Without patterns every path passes: nothing to find in it.
    if ((flags & SkipPatternTest) == 0 && (!m_includePatterns.empty() || !m_excludePatterns.empty())) {
        // With MatchFileNameOnly each path is tested from its own last '/': the old and the new
        // name of a rename may lie in directories of different lengths.
        const auto offsetOf = [&](const std::string& path) -> std::size_t {
            // MatchFileNameOnly wins over MatchRelativePath. For example, "/w/sub/a.txt" has its
            // last '/' at index 6, giving offset 7 and the tested name "a.txt". Without either
            // flag, MatchFullPath included, the whole path is tested.
            if ((flags & MatchFileNameOnly) != 0) {
                const std::size_t slash = path.rfind('/');
                return slash == std::string::npos ? 0 : slash + 1;
            }
            if ((flags & MatchRelativePath) != 0)
                return record.relativePathOffset;
            return 0;
        };
        bool accepted = patternsAccept(record.path, offsetOf(record.path));
        // A rename passes when either its old or its new path is accepted.
        if (!accepted && record.facts.action == s::platform::kChangeRenamedOldName)
            accepted = patternsAccept(record.newPath, offsetOf(record.newPath));
        if (!accepted)
            return false;
    }
    // When HandlerFilterFirst is set, the client's filter has already run or is skipped, so
    // reaching the end means the record passes.
    if ((flags & HandlerFilterFirst) == 0 && (flags & SkipHandlerFilter) == 0)
        return client->acceptChange(action, record.path, record.newPath);
    return true;
}

void CDelayedDirectoryChangeHandler::deliver(DelayedNotification& record, bool complete)
{
    CDelayedDirectoryChangeHandler* handler = record.handler;
    // An incomplete record is not dispatched, but its waiters are still released, so flush and
    // stop waits end even when its texts could not be copied.
    if (complete)
        handler->dispatch(record);
    if (record.type == DelayedNotification::kFlush)
        handler->m_flushed.set();
    else if (record.type == DelayedNotification::kWatchStopped)
        handler->m_stopDispatched.set();
}

void CDelayedDirectoryChangeHandler::dispatch(const DelayedNotification& record)
{
    CDirectoryChangeHandler* client = m_client.load();
    // Flush records only serve waiters and never reach the client.
    if (client == nullptr || record.type == DelayedNotification::kFlush)
        return;
    try {
        if (!passesFilter(record))
            return;
        // Each record type becomes the client's callback of the same kind; unknown types are
        // dropped.
        switch (record.type) {
        case DelayedNotification::kChange:
            client->onChange(record.change());
            break;
        case DelayedNotification::kReadError:
            client->onReadError(record.errorCode, record.path);
            break;
        case DelayedNotification::kWatchStarted:
            client->onWatchStarted(record.errorCode, record.path);
            break;
        case DelayedNotification::kWatchStopped:
            client->onWatchStopped(record.path);
            break;
        default:
            break;
        }
    } catch (...) {
        // Client code may throw; the notification thread must go on either way.
        if (record.type == DelayedNotification::kWatchStopped)
            std::fprintf(stderr, "ostrel: the handler of the watch on %s failed while it was stopped\n",
                         record.path.c_str());
    }
}
