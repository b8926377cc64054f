#include "access/Handler.h"

#include "changelog/Change.h"
#include "changelog/Exclusions.h"
#include "changelog/MakeChange.h"
#include "changelog/OwnFiles.h"
#include "changelog/PendingChanges.h"
#include "platform/FileStatus.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

namespace {

// A record of kind for path, with the program that made the change.
Change* makeChangeOf(const platform::ProcessRef& process, ChangeKind kind, const std::string& path,
                     platform::EntryKind entryKind = platform::EntryKind::Unknown,
                     const platform::LinkStatus* known = nullptr)
{
    Change* change = makeChange(kind, path, entryKind, known);
    if (change != nullptr)
        change->setProcess(process);
    return change;
}

// Appends a record of kind for path to the queue.
void appendChange(PendingChanges& pending, const platform::ProcessRef& process, ChangeKind kind,
                  const std::string& path, platform::EntryKind entryKind = platform::EntryKind::Unknown)
{
    pending.append(1, [&](std::vector<Change*>& queue) {
        thread::PooledPtr<Change> change(makeChangeOf(process, kind, path, entryKind));
        queue.push_back(change.get());
        change.release();
    });
}

}  // namespace

bool Handler::isOwnFile(const std::string& path) const
{
    return m_ownFiles != nullptr && m_ownFiles->contains(path);
}

bool Handler::isExcluded(const std::string& path) const
{
    if (m_exclusions == nullptr)
        return false;
    const platform::ProcessRef& process = getChangeProcess();
    return process ? m_exclusions->excludes(path, process->name, process->exe) : m_exclusions->excludes(path, {});
}

bool Handler::wanted(const std::string& path) const
{
    if (m_pending == nullptr || isOwnFile(path))
        return false;
    if (isExcluded(path)) {
        m_exclusions->countExcluded(1);
        return false;
    }
    return true;
}

void Handler::onEntryCreated(const std::string& path, platform::EntryKind kind)
{
    if (wanted(path))
        appendChange(*m_pending, getChangeProcess(), ChangeKind::Created, path, kind);
}

void Handler::onCreated(const std::string& path)
{
    onEntryCreated(path, platform::EntryKind::Unknown);
}

void Handler::onEntryFound(const std::string& path, platform::EntryKind kind)
{
    if (!wanted(path))
        return;
    if (kind == platform::EntryKind::Directory) {
        onEntryCreated(path, kind);
        return;
    }
    // While paused the file is not looked at: nothing would be queued.
    if (m_pending->isPaused()) {
        m_pending->append(1, [](std::vector<Change*>&) {});
        return;
    }
    const platform::LinkStatus status = platform::linkStatus(path);
    const bool written = status.result == platform::LinkStatus::Result::Found && status.isRegularFile && status.size > 0;
    m_pending->append(written ? 2 : 1, [&](std::vector<Change*>& queue) {
        thread::PooledPtr<Change> created(makeChangeOf(getChangeProcess(), ChangeKind::Created, path, kind, &status));
        thread::PooledPtr<Change> write(
            written ? makeChangeOf(getChangeProcess(), ChangeKind::Written, path, kind, &status) : nullptr);
        queue.push_back(created.get());
        created.release();
        if (write) {
            queue.push_back(write.get());
            write.release();
        }
    });
}

void Handler::onDeleted(const std::string& path)
{
    if (wanted(path))
        appendChange(*m_pending, getChangeProcess(), ChangeKind::Deleted, path);
}

void Handler::onEntryRenamed(const std::string& oldPath, const std::string& newPath, platform::EntryKind kind)
{
    // A rename of the program's own files among themselves (a settings file replaced) is theirs
    // alone; one that involves another file is the user's. So with exclusions: a rename is left
    // out whole when both names are, else kept whole.
    if (m_pending == nullptr)
        return;
    const bool oldKept = !isOwnFile(oldPath) && !isExcluded(oldPath);
    const bool newKept = !isOwnFile(newPath) && !isExcluded(newPath);
    if (!oldKept && !newKept) {
        if (m_exclusions != nullptr && (isExcluded(oldPath) || isExcluded(newPath)))
            m_exclusions->countExcluded(2);
        return;
    }
    m_pending->append(2, [&](std::vector<Change*>& queue) {
        // Both halves and the room for them first, so that one can never be queued without the
        // other.
        thread::PooledPtr<Change> from(makeChangeOf(getChangeProcess(), ChangeKind::RenamedFrom, oldPath, kind));
        thread::PooledPtr<Change> to(makeChangeOf(getChangeProcess(), ChangeKind::RenamedTo, newPath, kind));
        if (queue.capacity() - queue.size() < 2)
            queue.reserve(std::max<std::size_t>(queue.size() + 2, queue.capacity() * 2));
        queue.push_back(from.release());
        queue.push_back(to.release());
    });
}

void Handler::onRenamed(const std::string& oldPath, const std::string& newPath)
{
    onEntryRenamed(oldPath, newPath, platform::EntryKind::Unknown);
}

void Handler::onModified(const std::string& path)
{
    if (wanted(path))
        appendChange(*m_pending, getChangeProcess(), ChangeKind::Written, path);
}

}  // namespace s::file::gui::dialogs::fileaccess
