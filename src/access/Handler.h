#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"
#include "changelog/ChangeKind.h"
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

    // Every change becomes records: an addition a created record (and, when nobody has looked at
    // the file, a written one with its size when it holds data: one question gives both), a
    // removal a deleted one, a modification a written one, a rename its two halves under one hold
    // of the queue's lock, so that they are adjacent.
    void onChange(const platform::ChangeValue& change) override;
    // Changes given by their paths alone, stamped now.
    void onCreated(const std::string& path) override;
    void onDeleted(const std::string& path) override;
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
    // Whether a change of path by process makes a record: not the program's own file, not
    // excluded (an exclusion is counted).
    bool wanted(std::string_view path, const platform::ProcessInfo* process) const;
    bool isOwnFile(std::string_view path) const;
    bool isExcluded(std::string_view path, const platform::ProcessInfo* process) const;
    void append(ChangeKind kind, const platform::ChangeValue& change);
    void found(const platform::ChangeValue& change);
    void renamed(const platform::ChangeValue& change);

    PendingChanges* m_pending = nullptr;
    const OwnFiles* m_ownFiles = nullptr;
    Exclusions* m_exclusions = nullptr;
};

}  // namespace s::file::gui::dialogs::fileaccess
