/*
 * Builds Change records from platform change notices. setSplitPath stores a path with its parts
 * and locale-lowercased extension. makeChange fills a pooled record with facts, kind, process and
 * path, and asks the file system for directory and size only where the kind needs them.
 */
#include "changelog/MakeChange.h"

#include "changelog/Change.h"
#include "changelog/PathParts.h"
#include "platform/FileStatus.h"

namespace s::file::gui::dialogs::fileaccess {

bool setSplitPath(Change& change, std::string_view path)
{
    PathParts parts;
    if (!splitPath(path, parts)) {
        // Empty parts and extension, but the full path is still stored, so the record can show it.
        change.setPath(path, PathParts{}, {});
        return false;
    }
    const std::string_view name = path.substr(parts.nameOffset, parts.nameLength);
    // extensionOffset counts from the start of the name, not of the whole path.
    change.setPath(path, parts, lowerCaseInLocale(name.substr(parts.extensionOffset)));
    return true;
}

Change* makeChange(ChangeKind kind, const platform::ChangeValue& change, std::string_view path,
                   const platform::LinkStatus* known)
{
    thread::PooledPtr<Change> record(thread::take<Change>());
    platform::ChangeFacts facts = change.facts;
    const platform::EntryKind entryKind = facts.entryKind;
    // The stored facts get an unknown entry kind and size -1; the entry kind is kept locally only
    // to set a created record's directory flag, and the size is set below only when measured.
    facts.entryKind = platform::EntryKind::Unknown;
    facts.size = -1;
    record->setFacts(facts);
    record->setKind(kind);
    record->setProcess(platform::ProcessRef::share(change.process));

    if (!setSplitPath(*record, path))
        return record.release();

    if (kind == ChangeKind::Created && entryKind != platform::EntryKind::Unknown) {
        record->setDirectory(entryKind == platform::EntryKind::Directory);
        return record.release();
    }
    if (kind == ChangeKind::Created || kind == ChangeKind::Written || kind == ChangeKind::RenamedTo) {
        // A status the caller passes in is used as is, so the same path is not looked up twice.
        const platform::LinkStatus status = known != nullptr ? *known : platform::linkStatus(path);
        record->setDirectory(status.result == platform::LinkStatus::Result::Found && status.isDirectory);
        // A file that is gone (moved on or removed before it was looked at) has no size that can
        // be told: it stays unknown, as for a file that could not be examined.
        if (kind != ChangeKind::Created && !record->isDirectory() && status.result == platform::LinkStatus::Result::Found)
            record->setSize(status.size);
    }
    return record.release();
}

}  // namespace s::file::gui::dialogs::fileaccess
