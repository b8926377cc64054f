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
    while (!m_kept.empty()) {
        const Kept& kept = m_kept.front();
        if (!m_writer.put(kept.action, {}, kept.name, kept.kind, kept.flags))
            return;
        m_kept.pop_front();
    }
}

void ChangeOutput::emit(std::uint32_t action, std::string_view directory, std::string_view name, EntryKind kind,
                        std::uint8_t flags)
{
    if (m_kept.empty() && m_writer.put(action, directory, name, kind, flags))
        return;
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
    m_kept.push_back(Kept{action, kind, flags, joinedName(directory, name)});
}

bool ChangeOutput::fitsEver(std::string_view directory, std::string_view name) const
{
    return changeRecordSize(joinedNameLength(directory, name)) <= m_writer.capacity();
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
