#pragma once

#include "platform/ChangeProcess.h"
#include "platform/ChangeRecords.h"
#include "platform/ChangeSource.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace s::platform::linux_impl {

// Where a backend puts what it made of the kernel's events during one fill: records into the
// fill buffer, the ones that did not fit kept in order for the next fill, and notices.
// A producer stops when stopped() turns true, so that what is kept stays small.
class ChangeOutput {
public:
    // Starts a fill into buffer; records kept from the last fill go first.
    void begin(std::byte* buffer, std::size_t capacity);

    // kind: what the event said about the entry; flags: see ChangeRecordHeader.
    void emit(std::uint32_t action, std::string_view directory, std::string_view name,
              EntryKind kind = EntryKind::Unknown, std::uint8_t flags = 0);
    // An old name and its new name of an entry of that kind, kept together; when one of them can
    // never fit, the other is given as a removal or an addition.
    void emitRename(std::string_view oldDirectory, std::string_view oldName, std::string_view newDirectory,
                    std::string_view newName, EntryKind kind);
    // The process of the records emitted from now on (state None: no process). A fill's records
    // of a process are preceded by one process record (ChangeProcess.h), written when the process
    // changes and again at the start of every fill, so that each buffer can be read on its own; a
    // new name that is the first record of a fill belongs to the old name that ended the fill
    // before, and so does its process. Backends that never call this write no process records.
    void setProcess(const ProcessView& process);
    const ProcessView& process() const { return m_process; }
    void notice(int error, bool lost, std::string_view directory, std::string_view name);
    void notice(ChangeNotice notice);

    // Records are waiting or a notice was given: the fill should end.
    bool stopped() const { return !m_kept.empty() || m_noticeGiven; }
    std::size_t bytes() const { return m_writer.size(); }

    bool takeNotice(ChangeNotice& notice);

private:
    struct Kept {
        std::uint32_t action;
        EntryKind kind;
        std::uint8_t flags;
        std::string name;
        std::uint64_t processSerial;
        std::string processPayload;
    };

    // Bytes the process record of a record of that process takes in front of it: 0 when the fill's
    // last process record was its own.
    std::size_t processRecordSize(std::uint64_t serial, std::string_view payload) const;
    // Writes that record (whose room was checked).
    void putProcess(std::uint64_t serial, std::string_view payload);

    void keep(std::uint32_t action, std::string_view directory, std::string_view name, EntryKind kind,
              std::uint8_t flags);
    // The record fits into an empty buffer of this fill's capacity.
    bool fitsEver(std::string_view directory, std::string_view name) const;

    ChangeRecordWriter m_writer{nullptr, 0};
    std::deque<Kept> m_kept;
    std::deque<ChangeNotice> m_notices;
    bool m_noticeGiven = false;
    // 0 stands for no process; every other process gets the next number.
    std::uint64_t m_processSerial = 0;
    std::uint64_t m_lastSerial = 0;
    std::uint64_t m_writtenSerial = 0;
    std::string m_processPayload;
    ProcessView m_process;
};

}  // namespace s::platform::linux_impl
