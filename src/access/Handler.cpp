/*
 * Turns each notification for one watched tree into change records in a shared pending queue.
 * onChange picks a record kind from the action, and the path-only callbacks stamp a change and go
 * through it. Each path first passes wanted, or the rename test, which drops the program's own
 * files and counts and drops excluded ones. Records are built and pushed inside the callback given
 * to PendingChanges::append. Ownership passes from a pooled pointer to the queue only after the
 * push succeeds.
 */
#include "access/Handler.h"

#include "changelog/Change.h"
#include "changelog/Exclusions.h"
#include "changelog/MakeChange.h"
#include "changelog/OwnFiles.h"
#include "changelog/PendingChanges.h"
#include "platform/FileStatus.h"

#include <algorithm>

namespace s::file::gui::dialogs::fileaccess {

bool Handler::isOwnFile(std::string_view path) const
{
    // Without an own-files set, nothing counts as the program's own.
    return m_ownFiles != nullptr && m_ownFiles->contains(path);
}

bool Handler::isExcluded(std::string_view path, const platform::ProcessInfo* process) const
{
    if (m_exclusions == nullptr)
        return false;
    // When the process is known, its name and executable are passed so that program rules can
    // match. Otherwise only the path is asked about.
    return process != nullptr ? m_exclusions->excludes(path, process->name, process->exe)
                              : m_exclusions->excludes(path, {});
}

bool Handler::wanted(std::string_view path, const platform::ProcessInfo* process) const
{
    // Own files are tested before exclusions, so a change to an own file that a rule also names is
    // not counted as excluded.
    if (m_pending == nullptr || isOwnFile(path))
        return false;
    if (isExcluded(path, process)) {
        m_exclusions->countExcluded(1);
        return false;
    }
    return true;
}

void Handler::onChange(const platform::ChangeValue& change)
{
    switch (change.facts.action) {
    case platform::kChangeAdded:
        // An addition whose content no one has read yet goes through found, which may add a
        // written record as well.
        if (change.facts.contentUnseen)
            found(change);
        else
            append(ChangeKind::Created, change);
        break;
    case platform::kChangeRemoved:
        append(ChangeKind::Deleted, change);
        break;
    case platform::kChangeModified:
        append(ChangeKind::Written, change);
        break;
    case platform::kChangeRenamedOldName:
        renamed(change);
        break;
    // Other actions make no record. A rename is handled whole from its old-name notification,
    // which also carries newPath.
    default:
        break;
    }
}

void Handler::onCreated(const std::string& path)
{
    onChange(stampedChange(platform::kChangeAdded, path));
}

void Handler::onDeleted(const std::string& path)
{
    onChange(stampedChange(platform::kChangeRemoved, path));
}

void Handler::onRenamed(const std::string& oldPath, const std::string& newPath)
{
    onChange(stampedChange(platform::kChangeRenamedOldName, oldPath, newPath));
}

void Handler::onModified(const std::string& path)
{
    onChange(stampedChange(platform::kChangeModified, path));
}

void Handler::append(ChangeKind kind, const platform::ChangeValue& change)
{
    if (!wanted(change.path, change.process))
        return;
    // The record is pushed while the pooled pointer still owns it and released only afterwards. If
    // push_back throws, the pointer frees the record instead of leaking it.
    m_pending->append(1, [&](std::vector<Change*>& queue) {
        thread::PooledPtr<Change> record(makeChange(kind, change, change.path));
        queue.push_back(record.get());
        record.release();
    });
}

void Handler::found(const platform::ChangeValue& change)
{
    // A directory has no content to report, so it gets a plain created record through append.
    if (change.facts.entryKind == platform::EntryKind::Directory) {
        append(ChangeKind::Created, change);
        return;
    }
    if (!wanted(change.path, change.process))
        return;
    // While paused the file is not looked at: nothing would be queued.
    if (m_pending->isPaused()) {
        // The count of one is still handed over, with a callback that queues nothing.
        m_pending->append(1, [](std::vector<Change*>&) {});
        return;
    }
    // One status query serves both records: it decides whether a written record is due and is
    // handed to makeChange for each.
    const platform::LinkStatus status = platform::linkStatus(change.path);
    // A new empty regular file yields only a created record and a count of 1. A 10-byte one yields
    // created, then written, and a count of 2.
    const bool written = status.result == platform::LinkStatus::Result::Found && status.isRegularFile && status.size > 0;
    m_pending->append(written ? 2 : 1, [&](std::vector<Change*>& queue) {
        thread::PooledPtr<Change> created(makeChange(ChangeKind::Created, change, change.path, &status));
        thread::PooledPtr<Change> write(written ? makeChange(ChangeKind::Written, change, change.path, &status) : nullptr);
        queue.push_back(created.get());
        created.release();
        if (write) {
            queue.push_back(write.get());
            write.release();
        }
    });
}

void Handler::renamed(const platform::ChangeValue& change)
{
    // A rename of the program's own files among themselves (a settings file replaced) is theirs
    // alone; one that involves another file is the user's. So with exclusions: a rename is left
    // out whole when both names are, else kept whole.
    if (m_pending == nullptr)
        return;
    // Exclusion is tested apart from the own-file test, so the count below knows whether a rule
    // was involved.
    const bool oldExcluded = isExcluded(change.path, change.process);
    const bool newExcluded = isExcluded(change.newPath, change.process);
    const bool oldKept = !isOwnFile(change.path) && !oldExcluded;
    const bool newKept = !isOwnFile(change.newPath) && !newExcluded;
    // The rename is dropped only when neither name is kept. An own file renamed over another own
    // file makes no record and counts nothing. A rename between an own file and an excluded one
    // counts two.
    if (!oldKept && !newKept) {
        if (oldExcluded || newExcluded)
            m_exclusions->countExcluded(2);
        return;
    }
    m_pending->append(2, [&](std::vector<Change*>& queue) {
        // Both halves and the room for them first, so that one can never be queued without the
        // other.
        thread::PooledPtr<Change> from(makeChange(ChangeKind::RenamedFrom, change, change.path));
        thread::PooledPtr<Change> to(makeChange(ChangeKind::RenamedTo, change, change.newPath));
        // Room is reserved before either pointer is released, so neither push_back can reallocate
        // between the two halves. For example, size 10 with capacity 11 reserves max(12, 22) = 22.
        if (queue.capacity() - queue.size() < 2)
            queue.reserve(std::max<std::size_t>(queue.size() + 2, queue.capacity() * 2));
        queue.push_back(from.release());
        queue.push_back(to.release());
    });
}

}  // namespace s::file::gui::dialogs::fileaccess
