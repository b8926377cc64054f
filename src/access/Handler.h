#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"
#include "monitor/CDirectoryChangeHandler.h"

namespace s::file::gui::dialogs::fileaccess {

class Exclusions;
class OwnFiles;
class PendingChanges;

// The access handler of one watched drive: every notification becomes change records appended to
// the pending queue, under its lock. Runs on the notification thread.
//
// Reference counted like every change handler: the watch holds a reference, and the last
// release destroys the handler. The pool keeps none, so recycle() is that release.
class Handler final : public CDirectoryChangeHandler, public base::IObject, public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 0;

    Handler() = default;

    // Where the records go; null (after reset) makes none.
    void setPending(PendingChanges* pending) { m_pending = pending; }
    // Changes of these files make no records (null: none such).
    void setOwnFiles(const OwnFiles* ownFiles) { m_ownFiles = ownFiles; }
    // The user's exclusions (null: none), asked before a record is made and counted there.
    void setExclusions(Exclusions* exclusions) { m_exclusions = exclusions; }

    // The entry kind spares makeChange the question to the file system where it knows enough.
    void onEntryCreated(const std::string& path, platform::EntryKind kind) override;
    void onCreated(const std::string& path) override;
    // One question gives both records: the creation, and the write with the file's size when it
    // holds data.
    void onEntryFound(const std::string& path, platform::EntryKind kind) override;
    void onDeleted(const std::string& path) override;
    // Two records under one hold of the lock, so that they are adjacent: renamed-from, renamed-to.
    void onEntryRenamed(const std::string& oldPath, const std::string& newPath, platform::EntryKind kind) override;
    void onRenamed(const std::string& oldPath, const std::string& newPath) override;
    void onModified(const std::string& path) override;

    const char* getClassName() const override { return "s_file_gui_dialogs_fileaccess_Handler"; }
    base::IObject* newInstance() const override { return thread::take<Handler>(); }
    void recycle() override { release(); }
    void reset() override
    {
        m_pending = nullptr;
        m_ownFiles = nullptr;
        m_exclusions = nullptr;
    }

private:
    // Whether a change of path makes a record: not the program's own file, not excluded (an
    // exclusion is counted).
    bool wanted(const std::string& path) const;
    bool isOwnFile(const std::string& path) const;
    bool isExcluded(const std::string& path) const;

    PendingChanges* m_pending = nullptr;
    const OwnFiles* m_ownFiles = nullptr;
    Exclusions* m_exclusions = nullptr;
};

}  // namespace s::file::gui::dialogs::fileaccess
