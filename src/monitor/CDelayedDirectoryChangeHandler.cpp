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

void CDelayedDirectoryChangeHandler::onCreated(const std::string& path)
{
    post(DelayedNotification::kCreated, path, nullptr, 0);
}

void CDelayedDirectoryChangeHandler::onDeleted(const std::string& path)
{
    post(DelayedNotification::kDeleted, path, nullptr, 0);
}

void CDelayedDirectoryChangeHandler::onRenamed(const std::string& oldPath, const std::string& newPath)
{
    post(DelayedNotification::kRenamed, oldPath, &newPath, 0);
}

void CDelayedDirectoryChangeHandler::onModified(const std::string& path)
{
    post(DelayedNotification::kModified, path, nullptr, 0);
}

void CDelayedDirectoryChangeHandler::onEntryCreated(const std::string& path, s::platform::EntryKind kind)
{
    post(DelayedNotification::kCreated, path, nullptr, 0, kind);
}

void CDelayedDirectoryChangeHandler::onEntryFound(const std::string& path, s::platform::EntryKind kind)
{
    post(DelayedNotification::kFound, path, nullptr, 0, kind);
}

void CDelayedDirectoryChangeHandler::onEntryRenamed(const std::string& oldPath, const std::string& newPath,
                                                    s::platform::EntryKind kind)
{
    post(DelayedNotification::kRenamed, oldPath, &newPath, 0, kind);
}

void CDelayedDirectoryChangeHandler::onReadError(int errorCode, const std::string& directory)
{
    post(DelayedNotification::kReadError, directory, nullptr, errorCode);
}

void CDelayedDirectoryChangeHandler::onWatchStarted(int errorCode, const std::string& directory)
{
    if ((m_filterFlags & NoWatchStartedNotice) == 0)
        post(DelayedNotification::kWatchStarted, directory, nullptr, errorCode);
}

void CDelayedDirectoryChangeHandler::onWatchStopped(const std::string& directory)
{
    if ((m_filterFlags & NoWatchStoppedNotice) != 0)
        return;
    m_stopDispatched.reset();
    if (post(DelayedNotification::kWatchStopped, directory, nullptr, 0))
        waitForStopDispatched();
}

void CDelayedDirectoryChangeHandler::setPatterns(std::vector<std::string> include, std::vector<std::string> exclude)
{
    m_includePatterns = std::move(include);
    m_excludePatterns = std::move(exclude);
}

bool CDelayedDirectoryChangeHandler::waitForStopDispatched()
{
    while (!m_stopDispatched.wait(5000)) {
    }
    m_stopDispatched.reset();
    return true;
}

void CDelayedDirectoryChangeHandler::waitUntilDispatched()
{
    if (!m_carrier)
        return;
    m_flushed.reset();
    // Given up, the wait would end while queued records still name this handler: a post that
    // found no memory is tried again.
    while (!post(DelayedNotification::kFlush, std::string(), nullptr, 0))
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

namespace {

bool isChange(int type)
{
    return type == DelayedNotification::kCreated || type == DelayedNotification::kDeleted ||
           type == DelayedNotification::kModified || type == DelayedNotification::kRenamed ||
           type == DelayedNotification::kFound;
}

}  // namespace

bool CDelayedDirectoryChangeHandler::post(int type, const std::string& path, const std::string* newPath, int errorCode,
                                          s::platform::EntryKind entryKind)
{
    if (!m_carrier)
        return false;
    // Every field given once: a notification zeroed first and then partly overwritten is read
    // back across the pieces it was written in, which the processor has to wait for.
    const PostedNotification notification{this,
                                          type,
                                          path,
                                          newPath != nullptr ? std::string_view(*newPath) : std::string_view(),
                                          errorCode,
                                          m_relativePathOffset,
                                          entryKind,
                                          // Changes come from the worker's walk, which set the
                                          // process on this thread; notices from anywhere carry none.
                                          isChange(type) ? getChangeProcess().get() : nullptr};
    return m_carrier->post(notification);
}

bool CDelayedDirectoryChangeHandler::patternsAccept(const std::string& path, std::size_t offset) const
{
    const std::string_view tested = std::string_view(path).substr(std::min(offset, path.size()));
    const auto matches = [tested](const std::string& pattern) { return s::base::matchesWildcard(pattern, tested); };
    if (!m_includePatterns.empty() && std::none_of(m_includePatterns.begin(), m_includePatterns.end(), matches))
        return false;
    return std::none_of(m_excludePatterns.begin(), m_excludePatterns.end(), matches);
}

bool CDelayedDirectoryChangeHandler::passesFilter(const DelayedNotification& record) const
{
    const std::uint32_t flags = m_filterFlags;
    if ((flags & SkipPatternTest) != 0 && (flags & SkipHandlerFilter) != 0)
        return true;
    if (record.type == DelayedNotification::kReadError || record.type == DelayedNotification::kWatchStarted ||
        record.type == DelayedNotification::kWatchStopped)
        return true;
    CDirectoryChangeHandler* client = m_client.load();
    if (client == nullptr)
        return false;
    const bool handlerFirst = (flags & HandlerFilterFirst) != 0 && (flags & SkipHandlerFilter) == 0;
    // A creation found by a scan is a creation to the client's filter.
    const int action = record.type == DelayedNotification::kFound ? DelayedNotification::kCreated : record.type;
    if (handlerFirst && !client->acceptChange(action, record.path, record.newPath))
        return false;
    // Without patterns every path passes: nothing to find in it.
    if ((flags & SkipPatternTest) == 0 && (!m_includePatterns.empty() || !m_excludePatterns.empty())) {
        // With MatchFileNameOnly each path is tested from its own last '/': the old and the new
        // name of a rename may lie in directories of different lengths.
        const auto offsetOf = [&](const std::string& path) -> std::size_t {
            if ((flags & MatchFileNameOnly) != 0) {
                const std::size_t slash = path.rfind('/');
                return slash == std::string::npos ? 0 : slash + 1;
            }
            if ((flags & MatchRelativePath) != 0)
                return record.relativePathOffset;
            return 0;
        };
        bool accepted = patternsAccept(record.path, offsetOf(record.path));
        if (!accepted && record.type == DelayedNotification::kRenamed)
            accepted = patternsAccept(record.newPath, offsetOf(record.newPath));
        if (!accepted)
            return false;
    }
    if ((flags & HandlerFilterFirst) == 0 && (flags & SkipHandlerFilter) == 0)
        return client->acceptChange(action, record.path, record.newPath);
    return true;
}

void CDelayedDirectoryChangeHandler::deliver(DelayedNotification& record, bool complete)
{
    CDelayedDirectoryChangeHandler* handler = record.handler;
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
    if (client == nullptr || record.type == DelayedNotification::kFlush)
        return;
    try {
        if (!passesFilter(record))
            return;
        client->setChangeProcess(record.process);
        switch (record.type) {
        case DelayedNotification::kCreated:
            client->onEntryCreated(record.path, record.entryKind);
            break;
        case DelayedNotification::kFound:
            client->onEntryFound(record.path, record.entryKind);
            break;
        case DelayedNotification::kDeleted:
            client->onDeleted(record.path);
            break;
        case DelayedNotification::kModified:
            client->onModified(record.path);
            break;
        case DelayedNotification::kRenamed:
            client->onEntryRenamed(record.path, record.newPath, record.entryKind);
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
