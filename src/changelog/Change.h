#pragma once

#include "changelog/ChangeKind.h"
#include "changelog/ChangePath.h"
#include "foundation/ClassPool.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"
#include "platform/ChangeProcess.h"

#include <cstdint>
#include <string_view>

namespace s::file::gui::dialogs::fileaccess {

struct PathParts;

// One observed change of one path. Made by makeChange, kept in the change log, given back to its
// pool when it leaves the log; its row (when it has one) goes back with it, which takes the row
// out of the list.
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

    // Milliseconds since 1970 UTC.
    std::int64_t getTime() const { return m_time; }
    void setTime(std::int64_t time) { m_time = time; }
    // Among the records stamped with the same millisecond, how many were stamped before this one.
    std::uint32_t getTie() const { return m_tie; }
    void setTie(std::uint32_t tie) { m_tie = tie; }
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

    bool isDirectory() const { return m_isDirectory; }
    void setDirectory(bool directory) { m_isDirectory = directory; }
    // Bytes; -1 when not known.
    std::int64_t getSize() const { return m_size; }
    void setSize(std::int64_t size) { m_size = size; }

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

    const char* getClassName() const override { return "s_file_gui_dialogs_fileaccess_Change"; }
    base::IObject* newInstance() const override { return thread::take<Change>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override;

private:
    std::int64_t m_time = 0;
    std::int64_t m_size = -1;
    base::Ref<const ChangePath> m_path;
    platform::ProcessRef m_process;
    thread::IPoolable* m_row = nullptr;
    std::uint32_t m_tie = 0;
    ChangeKind m_kind = ChangeKind::Created;
    bool m_isDirectory = false;
    bool m_shown = false;
};

}  // namespace s::file::gui::dialogs::fileaccess
