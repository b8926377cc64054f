/*
 * Holds one watch: its change source, its dispatcher, a buffer, and the backend name, note and run
 * state, which m_lock guards for readers on other threads. The constructor copies the backend name
 * and note from the source when there is one, and updateBackend refreshes them. The destructor
 * drains the dispatcher before it releases anything.
 */
#include "monitor/CDirWatchInfo.h"

#include "monitor/CDelayedDirectoryChangeHandler.h"

CDirWatchInfo::CDirWatchInfo(const std::string& directory, std::unique_ptr<s::platform::IChangeSource> source,
                             CDelayedDirectoryChangeHandler* dispatcher, std::size_t bufferCapacity)
    : m_dispatcher(dispatcher),
      m_source(std::move(source)),
      m_backendName(m_source ? m_source->backendName() : ""),
      m_backendNote(m_source ? m_source->backendNote() : s::platform::WatchNote()),
      m_directoryName(directory),
      m_buffer(bufferCapacity)
{
}

CDirWatchInfo::~CDirWatchInfo()
{
    // Queued records refer to the dispatcher; what is still on its way is delivered first.
    m_dispatcher->waitUntilDispatched();
    // The client is taken out and its reference released, so anything that reaches the dispatcher
    // later finds no client.
    if (CDirectoryChangeHandler* client = m_dispatcher->takeClientHandler())
        client->release();
    m_source.reset();
    m_dispatcher->release();
}

CDirectoryChangeHandler* CDirWatchInfo::getClientHandler() const
{
    return m_dispatcher->getClientHandler();
}

std::string CDirWatchInfo::getBackendName() const
{
    std::lock_guard lock(m_lock);
    return m_backendName;
}

s::platform::WatchNote CDirWatchInfo::getBackendNote() const
{
    std::lock_guard lock(m_lock);
    return m_backendNote;
}

void CDirWatchInfo::updateBackend()
{
    if (!m_source)
        return;
    // The name and note are read outside the lock and only stored under it, so readers wait just
    // for the two assignments.
    std::string name = m_source->backendName();
    s::platform::WatchNote note = m_source->backendNote();
    std::lock_guard lock(m_lock);
    m_backendName = std::move(name);
    m_backendNote = std::move(note);
}

int CDirWatchInfo::getRunState() const
{
    std::lock_guard lock(m_lock);
    return m_runState;
}

void CDirWatchInfo::setRunState(int state)
{
    std::lock_guard lock(m_lock);
    m_runState = state;
}
