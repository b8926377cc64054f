#pragma once

#include "changelog/ChangeKind.h"
#include "changelog/ChangePath.h"
#include "foundation/ClassPool.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"
#include "platform/ChangeProcess.h"
#include "platform/ChangeValue.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

struct PathParts;

// One observed change of one path. Made by makeChange, handed by the change session to its
// subscribers; it goes back to its pool when its last holder lets it go (recycle: the maker holds
// it first, a subscriber that keeps it beyond the call that hands it over retains it). Its row
// (when it has one) goes back with it, which takes the row out of the list.
//
// Name and folder are parts of the full path, so a record holds one copy of the path, which its
// row shares (ChangePath).
class Change final : public base::IObject, public thread::IPoolable {
public:
    // Every record is freed when it leaves the log: a burst must not leave its records parked.
    static constexpr int kPoolCapacity = 0;

    Change() = default;
    ~Change() override { reset(); }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // What the change's value said, with the size and the entry's kind settled when the record
    // was made (makeChange).
    const platform::ChangeFacts& facts() const { return m_facts; }
    void setFacts(const platform::ChangeFacts& facts) { m_facts = facts; }

    // Milliseconds since 1970 UTC.
    std::int64_t getTime() const { return m_facts.time; }
    void setTime(std::int64_t time) { m_facts.time = time; }
    // Among the records stamped with the same millisecond, how many were stamped before this one.
    std::uint32_t getTie() const { return m_facts.tie; }
    void setTie(std::uint32_t tie) { m_facts.tie = tie; }
    ChangeKind getKind() const { return m_kind; }
    void setKind(ChangeKind kind) { m_kind = kind; }

    std::string_view getFullPath() const { return m_path ? m_path->fullPath() : std::string_view(); }
    // The last component with its extension; empty when the path could not be split.
    std::string_view getName() const { return m_path ? m_path->name() : std::string_view(); }
    // The containing folder without a trailing '/' ("/" for a file in the root); empty when the
    // path could not be split.
    std::string_view getFolder() const { return m_path ? m_path->folder() : std::string_view(); }
    // The extension with its dot, lower-cased; empty when there is none.
    std::string_view getExtension() const { return m_path ? m_path->extension() : std::string_view(); }
    // Null until setPath.
    const base::Ref<const ChangePath>& getPath() const { return m_path; }
    // Sets the full path and the parts of it that name and folder are.
    void setPath(std::string_view fullPath, const PathParts& parts, std::string_view extension);

    bool isDirectory() const { return m_facts.entryKind == platform::EntryKind::Directory; }
    void setDirectory(bool directory) { m_facts.entryKind = platform::entryKindOf(directory); }
    // Bytes; -1 when not known.
    std::int64_t getSize() const { return m_facts.size; }
    void setSize(std::int64_t size) { m_facts.size = size; }

    // The program that made the change; null where the backend names none (inotify, a record
    // found by reading a directory). Shared by every record of that process.
    const platform::ProcessRef& getProcess() const { return m_process; }
    // What names the program (programText): its name (comm, raw bytes), else its executable's
    // path; empty when neither is known.
    std::string_view getProcessName() const;
    void setProcess(platform::ProcessRef process) { m_process = std::move(process); }

    // Whether its row is in the list now.
    bool isShown() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }
    // The row made the first time the record was shown; the record gives it back with itself.
    thread::IPoolable* getRow() const { return m_row; }
    void setRow(thread::IPoolable* row) { m_row = row; }

    // One more holder; each holder lets go with recycle().
    void retain() { m_holders.fetch_add(1, std::memory_order_relaxed); }

    const char* getClassName() const override { return "s_file_gui_dialogs_fileaccess_Change"; }
    base::IObject* newInstance() const override { return thread::take<Change>(); }
    // A holder lets go; the last one gives the record back to its pool.
    void recycle() override
    {
        if (m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            thread::giveBack(this);
    }
    void reset() override;

private:
    platform::ChangeFacts m_facts;
    base::Ref<const ChangePath> m_path;
    platform::ProcessRef m_process;
    thread::IPoolable* m_row = nullptr;
    std::atomic<std::uint32_t> m_holders{1};
    ChangeKind m_kind = ChangeKind::Created;
    bool m_shown = false;
};

}  // namespace s::file::gui::dialogs::fileaccess
