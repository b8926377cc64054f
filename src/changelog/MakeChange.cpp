#include "changelog/MakeChange.h"

#include "changelog/Change.h"
#include "changelog/PathParts.h"
#include "changelog/TimeStamp.h"
#include "platform/FileStatus.h"

namespace s::file::gui::dialogs::fileaccess {

bool setSplitPath(Change& change, std::string_view path)
{
    PathParts parts;
    if (!splitPath(path, parts)) {
        change.setPath(path, PathParts{}, {});
        return false;
    }
    const std::string_view name = path.substr(parts.nameOffset, parts.nameLength);
    change.setPath(path, parts, lowerCaseInLocale(name.substr(parts.extensionOffset)));
    return true;
}

Change* makeChange(ChangeKind kind, const std::string& path, platform::EntryKind entryKind,
                   const platform::LinkStatus* known)
{
    thread::PooledPtr<Change> change(thread::take<Change>());
    const TimeStamp stamp = takeTimeStamp();
    change->setTime(stamp.milliseconds);
    change->setTie(stamp.tie);
    change->setKind(kind);

    if (!setSplitPath(*change, path))
        return change.release();

    if (kind == ChangeKind::Created && entryKind != platform::EntryKind::Unknown) {
        change->setDirectory(entryKind == platform::EntryKind::Directory);
        return change.release();
    }
    if (kind == ChangeKind::Created || kind == ChangeKind::Written || kind == ChangeKind::RenamedTo) {
        const platform::LinkStatus status = known != nullptr ? *known : platform::linkStatus(path);
        change->setDirectory(status.result == platform::LinkStatus::Result::Found && status.isDirectory);
        // A file that is gone (moved on or removed before it was looked at) has no size that can
        // be told: it stays unknown, as for a file that could not be examined.
        if (kind != ChangeKind::Created && !change->isDirectory() && status.result == platform::LinkStatus::Result::Found)
            change->setSize(status.size);
    }
    return change.release();
}

}  // namespace s::file::gui::dialogs::fileaccess
