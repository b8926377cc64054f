#include "platform/linux/ChangeOutput.h"

#include "platform/ErrorCodes.h"

namespace s::platform::linux_impl {

namespace {

std::string joinedName(std::string_view directory, std::string_view name)
{
    std::string joined;
    joined.reserve(joinedNameLength(directory, name));
    joined.append(directory);
    if (!directory.empty() && !name.empty())
        joined.push_back('/');
    joined.append(name);
    return joined;
}

}  // namespace

void ChangeOutput::begin(std::byte* buffer, std::size_t capacity)
{
    m_writer = ChangeRecordWriter(buffer, capacity);
    m_noticeGiven = false;
    m_writtenSerial = 0;
    // A new name kept from the last fill pairs with the old name that ended it: nothing may come
    // between them, and the reader still knows the old name's process.
    bool leading = true;
    while (!m_kept.empty()) {
        const Kept& kept = m_kept.front();
        const bool paired = leading && kept.action == kChangeRenamedNewName;
        leading = false;
        const std::size_t process = paired ? 0 : processRecordSize(kept.processSerial, kept.processPayload);
        // The process record alone would name nothing: both fit, or neither is written.
        if (process + changeRecordSize(kept.name.size()) > m_writer.room())
            return;
        if (!paired)
            putProcess(kept.processSerial, kept.processPayload);
        m_writer.put(kept.action, {}, kept.name, kept.kind, kept.flags);
        m_kept.pop_front();
    }
}

void ChangeOutput::setProcess(const ProcessView& process)
{
    if (process == m_process)
        return;
    m_process = process;
    m_processSerial = process.state == ProcessState::None ? 0 : ++m_lastSerial;
    m_processPayload.resize(process.state == ProcessState::None ? 0 : processPayloadLength(process));
    if (!m_processPayload.empty())
        writeProcessPayload(process, reinterpret_cast<std::byte*>(m_processPayload.data()));
    // The views of m_process point at the caller's bytes: keep them on the payload's copy.
    const std::string_view text = std::string_view(m_processPayload).substr(
        m_processPayload.empty() ? 0 : sizeof(ProcessRecordFields));
    m_process.name = text.substr(0, process.name.size());
    m_process.exe = text.substr(text.empty() ? 0 : process.name.size());
}

std::size_t ChangeOutput::processRecordSize(std::uint64_t serial, std::string_view payload) const
{
    if (serial == m_writtenSerial)
        return 0;
    return changeRecordSize(serial == 0 ? sizeof(ProcessRecordFields) : payload.size());
}

void ChangeOutput::putProcess(std::uint64_t serial, std::string_view payload)
{
    if (serial == m_writtenSerial)
        return;
    static constexpr ProcessRecordFields kNone{};
    const std::string_view none(reinterpret_cast<const char*>(&kNone), sizeof kNone);
    m_writer.put(kChangeProcess, {}, serial == 0 ? none : payload);
    m_writtenSerial = serial;
}

void ChangeOutput::emit(std::uint32_t action, std::string_view directory, std::string_view name, EntryKind kind,
                        std::uint8_t flags)
{
    if (m_kept.empty() && processRecordSize(m_processSerial, m_processPayload) +
                                  changeRecordSize(joinedNameLength(directory, name)) <=
                              m_writer.room()) {
        putProcess(m_processSerial, m_processPayload);
        m_writer.put(action, directory, name, kind, flags);
        return;
    }
    keep(action, directory, name, kind, flags);
}

void ChangeOutput::emitRename(std::string_view oldDirectory, std::string_view oldName, std::string_view newDirectory,
                              std::string_view newName, EntryKind kind)
{
    // The pair may be split across two fills when the old name is the last record that fits,
    // which the watcher's walk handles. A half that could never fit is dropped with a notice, and
    // the other half must not be left to pair with an unrelated record: it becomes a removal or
    // an addition.
    const bool oldFits = fitsEver(oldDirectory, oldName);
    const bool newFits = fitsEver(newDirectory, newName);
    if (oldFits && newFits) {
        emit(kChangeRenamedOldName, oldDirectory, oldName, kind);
        emit(kChangeRenamedNewName, newDirectory, newName, kind);
        return;
    }
    emit(kChangeRemoved, oldDirectory, oldName);
    emit(kChangeAdded, newDirectory, newName, kind);
}

void ChangeOutput::notice(int error, bool lost, std::string_view directory, std::string_view name)
{
    notice(ChangeNotice{error, lost, joinedName(directory, name), 0, false});
}

void ChangeOutput::notice(ChangeNotice notice)
{
    m_notices.push_back(std::move(notice));
    m_noticeGiven = true;
}

void ChangeOutput::keep(std::uint32_t action, std::string_view directory, std::string_view name, EntryKind kind,
                        std::uint8_t flags)
{
    // A record that could never fit into an empty buffer would block every later one.
    if (!fitsEver(directory, name)) {
        notice(kErrorNameTooLong, true, directory, name);
        return;
    }
    m_kept.push_back(Kept{action, kind, flags, joinedName(directory, name), m_processSerial, m_processPayload});
}

bool ChangeOutput::fitsEver(std::string_view directory, std::string_view name) const
{
    // With room for its process's record in front of it.
    const std::size_t process = m_processPayload.empty() ? 0 : changeRecordSize(m_processPayload.size());
    return changeRecordSize(joinedNameLength(directory, name)) + process <= m_writer.capacity();
}

bool ChangeOutput::takeNotice(ChangeNotice& notice)
{
    if (m_notices.empty())
        return false;
    notice = std::move(m_notices.front());
    m_notices.pop_front();
    return true;
}

}  // namespace s::platform::linux_impl
